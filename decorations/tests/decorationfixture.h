#pragma once

// What the decoration form tests share: the logged-in client on the demo database, the contract of
// the test loaded into the data module, scripted boxes and reading the database back.

#include "contracts/xsht.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "testing/loggedinclient.h"
#include "testing/loggedintransport.h"
#include "testing/otherworkstation.h"

#include <QLineEdit>
#include <QTemporaryDir>

namespace tarvik::testing {

class DecorationTest : public LoggedInTest {
  protected:
    void SetUp() override {
        LoggedInTest::SetUp();
        DesktopDir = desktop_.path();
    }
    void TearDown() override {
        SiteCompanyName = siteBefore_;
        LoggedInTest::TearDown();
    }
    void setSite(const QString& site) { SiteCompanyName = site; }
    void expectBox(const char* caption, const char* text, MsgButton answer = mbNone) {
        dialogs().expect(S(caption), S(text), answer);
    }
    QString value(const QString& sql) { return client().server().scalar(sql).toString(); }
    int count(const QString& sql) { return client().server().scalar(sql).toInt(); }
    double number(const QString& sql) { return client().server().scalar(sql).toDouble(); }
    void exec(const QString& sql) { client().server().exec(sql); }
    // The contract and its lines in the data module, as the contract editor holds them.
    void loadContract(const char* htbh) {
        ASSERT_TRUE(LoadContract(QLatin1String(htbh)));
        LoadContractLines(QLatin1String(htbh));
    }
    static void moveTo(ClientDataSet* ds, const char* field, const QString& v) {
        ASSERT_TRUE(ds->Locate(QString::fromUtf8(field), v)) << v.toStdString();
    }
    static QStringList column(ClientDataSet* ds, const char* field) {
        QStringList values;
        if (!ds->Active()) return values;
        for (ds->First(); !ds->Eof(); ds->Next())
            values << ds->FieldByName(QString::fromUtf8(field)).AsString().trimmed();
        return values;
    }
    // Types the text into an edit as the operator does (a bound edit writes its field).
    static void type(QLineEdit* edit, const QString& text) {
        edit->setText(text);
        emit edit->textEdited(text);
    }
    QTemporaryDir desktop_;
    QString siteBefore_ = SiteCompanyName;
};

} // namespace tarvik::testing
