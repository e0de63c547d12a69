/*
 * Builds the small dataset of people that the grid and form tests share. One function fills it
 * from a list of Person rows and hands ownership to the caller; the other calls it with five fixed
 * people.
 */
#pragma once

#include "platform/data/clientdataset.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

namespace tarvik::uitest {

struct Person {
    int id;
    // UTF-8 text; it is copied into the dataset, so it need only live through the call.
    const char* xm;
    double je;
    const char* zt;
};

// An in-memory dataset: id, xm "姓名", je "金额", zt "状态", rq "日期" (yyyymmdd text).
inline std::unique_ptr<ClientDataSet> makePeople(const QVector<Person>& rows) {
    auto ds = std::make_unique<ClientDataSet>(QStringLiteral("cds_people"));
    ds->AddFieldDef(QStringLiteral("id"), FieldType::Integer);
    ds->AddFieldDef(QStringLiteral("xm"), FieldType::String, 20);
    ds->AddFieldDef(QStringLiteral("je"), FieldType::Bcd, 18);
    ds->AddFieldDef(QStringLiteral("zt"), FieldType::String, 1);
    ds->AddFieldDef(QStringLiteral("rq"), FieldType::String, 8);
    // The field definitions must be complete before this call; the labels are set on the fields it
    // creates.
    ds->CreateDataSet();
    ds->FieldByName(QStringLiteral("xm")).SetDisplayLabel(QStringLiteral("姓名"));
    ds->FieldByName(QStringLiteral("je")).SetDisplayLabel(QStringLiteral("金额"));
    ds->FieldByName(QStringLiteral("zt")).SetDisplayLabel(QStringLiteral("状态"));
    ds->FieldByName(QStringLiteral("rq")).SetDisplayLabel(QStringLiteral("日期"));
    for (const Person& p : rows) {
        ds->Append();
        ds->FieldByName(QStringLiteral("id")).SetAsInteger(p.id);
        ds->FieldByName(QStringLiteral("xm")).SetAsString(QString::fromUtf8(p.xm));
        ds->FieldByName(QStringLiteral("je")).SetAsFloat(p.je);
        ds->FieldByName(QStringLiteral("zt")).SetAsString(QString::fromUtf8(p.zt));
        ds->FieldByName(QStringLiteral("rq")).SetAsString(QStringLiteral("20240101"));
        ds->Post();
    }
    // Folds the appended rows into the base data, so a test starts without pending changes.
    ds->MergeChangeLog();
    // Appending leaves the cursor on the last record, while tests start from the first.
    ds->First();
    return ds;
}

inline std::unique_ptr<ClientDataSet> makePeople() {
    return makePeople({{1, "王五", 100, "1"},
                       {2, "李四", 250.5, "0"},
                       {3, "赵六", 30, "1"},
                       {4, "钱七", 80, "2"},
                       {5, "孙八", 20, "1"}});
}

} // namespace tarvik::uitest
