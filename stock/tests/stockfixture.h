#pragma once

// What the stock form tests share: the logged-in client on the demo database, scripted boxes, and
// reading and writing the database directly.

#include "core/datam.h"
#include "core/pub.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "testing/loggedinclient.h"

namespace tarvik::testing {


class StockFormTest : public LoggedInTest {
  protected:
    void expectBox(const char* text, const char* caption = "提示") { dialogs().expect(S(caption), S(text)); }
    QString value(const QString& sql) { return client().server().scalar(sql).toString(); }
    QString rows(const QString& sql, const QString& columnSeparator = QStringLiteral("|"),
                 const QString& rowSeparator = QStringLiteral(",")) {
        return client().server().rows(sql, columnSeparator, rowSeparator);
    }
    int count(const QString& sql) { return client().server().scalar(sql).toInt(); }
    void exec(const QString& sql) { client().server().exec(sql); }
    // The trimmed values of one field over every row of a dataset, in order.
    static QStringList column(ClientDataSet* ds, const char* field) {
        QStringList values;
        if (!ds->Active()) return values;
        for (ds->First(); !ds->Eof(); ds->Next())
            values << ds->FieldByName(QLatin1String(field)).AsString().trimmed();
        return values;
    }
    static void moveTo(ClientDataSet* ds, const char* field, const QString& v) {
        ASSERT_TRUE(ds->Locate(QLatin1String(field), v)) << v.toStdString();
    }
};

} // namespace tarvik::testing
