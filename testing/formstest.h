#pragma once

// A logged-in test whose forms open through a registry of the test's own, with the server's clock
// on 2026-12-17 (or another day) and the main window holding the salespeople the server makes
// visible to the operator; and the same logged in as the salesperson 张伟.
//
//   class ProspectsTest : public FormsTest {
//     protected:
//       void registerForms(FormRegistry& r) override { r.add("Tgkjdf", [] { return new Tgkjdf; }); }
//   };

#include "core/dispatch.h"
#include "core/mainf.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "testing/loggedinclient.h"

#include <QDateTime>

namespace tarvik::testing {

class FormsTest : public LoggedInTest {
  protected:
    void SetUp() override {
        LoggedInTest::SetUp();
        SetFormRegistry(&registry_);
        registerForms(registry_);
        setToday(QStringLiteral("20261217"));
        // The salespeople visible to the operator, as the main window reads them after login.
        auto* frame = new Tmainf;
        QueryString(QStringLiteral("exec xszy :czymc"), QStringLiteral("s"), frame->VisibleSalespeople,
                    {{QStringLiteral("czymc"), OperatorName}});
    }

    void TearDown() override {
        if (mainf) {
            mainf->UpgradeStarted = QStringLiteral("1");
            delete mainf;
        }
        SetFormRegistry(nullptr);
        LoggedInTest::TearDown();
    }

    // The forms of the test, before the main window is made.
    virtual void registerForms(FormRegistry& registry) { (void)registry; }

    // The server's day for every form of the test.
    void setToday(const QString& yyyymmdd) {
        client().server().clock().set(
            QDateTime(QDate::fromString(yyyymmdd, QStringLiteral("yyyyMMdd")), QTime(10, 0)));
        QString date, time;
        GetServerDate(&date, &time, true);
        ServerDate = date.left(4) + QLatin1Char('-') + date.mid(4, 2) + QLatin1Char('-') + date.mid(6, 2);
    }

    int count(const QString& sql) { return client().server().scalar(sql).toInt(); }
    QString text(const QString& sql) { return client().server().scalar(sql).toString().trimmed(); }
    void exec(const QString& sql) { client().server().exec(sql); }
    // A query's rows as one text, the same on both backends (see TestServer::rows).
    QString rows(const QString& sql, const QString& columnSeparator = QStringLiteral("|"),
                 const QString& rowSeparator = QStringLiteral(",")) {
        return client().server().rows(sql, columnSeparator, rowSeparator);
    }

    FormRegistry registry_;
};

// The fixture logged in as the salesperson 张伟 (with the salespeople the server names visible to him).
template <class Fixture> class AsSalesperson : public Fixture {
  protected:
    LoginAs loginAs() const override { return DemoOperator(QStringLiteral("张伟"), QStringLiteral("123456")); }
};

} // namespace tarvik::testing
