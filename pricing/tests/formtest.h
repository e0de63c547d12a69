#pragma once

// What the pricing form tests share: the logged-in client on the demo database, the scripted boxes
// of these forms, and reading the database back.

#include "core/datam.h"
#include "core/pub.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "testing/loggedinclient.h"

#include <QTemporaryDir>

namespace tarvik::testing {


class PricingFormTest : public LoggedInTest {
  protected:
    void SetUp() override {
        LoggedInTest::SetUp();
        DesktopDir = desktop_.path();
    }
    // The next box: the text under the caption, answered Yes (questions) or OK.
    void expectBox(const char* caption, const char* text, MsgButton answer = mbNone) {
        dialogs().expect(S(caption), S(text), answer);
    }
    QString value(const QString& sql) { return client().server().scalar(sql).toString(); }
    int count(const QString& sql) { return client().server().scalar(sql).toInt(); }
    void exec(const QString& sql) { client().server().exec(sql); }
    // Moves a dataset's cursor to the row whose field holds value.
    static void moveTo(ClientDataSet* ds, const char* field, const QString& v) {
        ASSERT_TRUE(ds->Locate(QLatin1String(field), v)) << v.toStdString();
    }
    QTemporaryDir desktop_;
};

} // namespace tarvik::testing
