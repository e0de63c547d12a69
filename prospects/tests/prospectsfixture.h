#pragma once

// The logged-in client on the demo database with the server's clock on 2026-12-17, and the forms
// other units build (the prospect editor, the follow-up entry, the text-message dialog, ...) stood
// in for by a dialog that records what it was handed.

#include "core/dispatch.h"
#include "core/testing/loggedinclient.h"

#include <QDialog>
#include <QVariantMap>

namespace tarvik::testing {

// A stand-in with the buttons and the level box the lists switch.
class FakeForm : public QDialog {
    Q_OBJECT
  public:
    explicit FakeForm(const QString& className);
    bool buttonEnabled(const QString& caption) const;
    bool levelReadOnly() const;
    QStringList pressed; // captions pressed on the form
};

class ProspectsTest : public LoggedInTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The server's day for every form of the test.
    void setToday(const QString& yyyymmdd);
    int count(const QString& sql);
    QString text(const QString& sql);
    void exec(const QString& sql);

    FormRegistry registry_;
};

// Logged in as the salesperson 张伟 with the salespeople the server names visible to him.
class SalespersonTest : public ProspectsTest {
  protected:
    LoginAs loginAs() const override {
        LoginAs who;
        who.op = QStringLiteral("张伟");
        who.password = QStringLiteral("123456");
        return who;
    }
};

} // namespace tarvik::testing
