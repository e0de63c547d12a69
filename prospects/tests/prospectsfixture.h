#pragma once

// The logged-in client on the demo database with the server's clock on 2026-12-17, and the forms
// other units build (the prospect editor, the follow-up entry, the text-message dialog, ...) stood
// in for by a dialog that records what it was handed.

#include "testing/formstest.h"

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

class ProspectsTest : public FormsTest {
  protected:
    void registerForms(FormRegistry& registry) override;
};

// Logged in as the salesperson 张伟 with the salespeople the server names visible to him.
using SalespersonTest = AsSalesperson<ProspectsTest>;

} // namespace tarvik::testing
