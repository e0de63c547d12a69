/*
 * Describes the staff workbook to the keyed import and supplies the step that stores the new
 * staff. ImportStaffWorkbook passes the layout, paths and dealer to ImportKeyedRows; the layout
 * carries two callbacks, one checking a line's salary and one sending the collected new rows. That
 * sending step packs the rows into one JSON document, runs the staff_import statement and matches
 * its answers to the rows by position. The template is written from the same title list as the
 * layout, so the two cannot drift apart.
 */
#include "organisation/staffimport.h"

#include "core/datam.h"
#include "core/importtemplate.h"
#include "core/keyedimport.h"
#include "core/pub.h"
#include "core/queries.h"
#include "organisation/orgsql.h"
#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/ui/dialogs.h"
#include "platform/win/system.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tarvik {

namespace {

// The staff procedure's document of the new rows of the list, in their order.
QString newStaffDocument(ClientDataSet& staff) {
    // Null fields are left out of a row's object, giving for example
    // {"rows":[{"ZYGH":"A1","zymc":"B"}]}. The order matters because sendNewStaff pairs the
    // answers with the rows by position. The walk leaves the cursor at the end.
    QJsonArray rows;
    for (staff.First(); !staff.Eof(); staff.Next()) {
        QJsonObject row;
        for (int i = 0; i < staff.FieldCount(); ++i) {
            const Field& f = staff.Fields(i);
            if (!f.IsNull()) row.insert(f.FieldName(), QJsonValue::fromVariant(f.Value()));
        }
        rows.append(row);
    }
    QJsonObject doc;
    doc.insert(QStringLiteral("rows"), rows);
    return QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact));
}

// Sends the new staff in one server call: each stored row takes its code, a refused one leaves the
// list, and the server's refusals are told together.
QSet<QStringList> sendNewStaff(ClientDataSet& staff) {
    // Each entry is a list of one value because the layout has a single key field, ZYGH.
    QSet<QStringList> refused;
    if (staff.IsEmpty()) return refused;
    QStringList messages;
    try {
        // On the list's own connection, through the scratch provider.
        ClientDataSet saved(QStringLiteral("staff_import"));
        saved.SetRemoteServer(staff.RemoteServer());
        saved.SetProviderName(QStringLiteral("dsp_tmp"));
        OpenWith(saved, OrgSql("staff_import"), {{QStringLiteral("doc"), newStaffDocument(staff)}});
        const auto text = [&](const char* field) {
            return saved.FieldByName(QString::fromLatin1(field)).AsString().trimmed();
        };
        // Two cursors move in step, answer n belonging to row n. A stored row is passed with Next;
        // a refused one is deleted, which brings the following row under the cursor, so Next must
        // not be called as well. With rows A, B, C and B refused, the third answer still meets C.
        staff.First();
        for (saved.First(); !saved.Eof() && !staff.Eof(); saved.Next()) {
            const QString code = text("zydm");
            // An empty code is how the server marks a refusal; the answer then supplies both the
            // staff number and the reason.
            if (code.isEmpty()) {
                refused.insert({text("zygh")});
                messages << text("message");
                staff.Delete();
                continue;
            }
            staff.Edit();
            staff.FieldByName(QStringLiteral("zydm")).SetAsString(code);
            staff.FieldByName(QStringLiteral("zt")).SetAsString(text("zt"));
            staff.Post();
            staff.Next();
        }
        // The server has already stored these rows, so their inserts must not stay in the change
        // log as pending updates.
        staff.MergeChangeLog();
    } catch (const Error& e) {
        LogCaught();
        // Nothing of the new rows was stored.
        for (staff.First(); !staff.Eof(); staff.Next())
            refused.insert({staff.FieldByName(QStringLiteral("ZYGH")).AsString().trimmed()});
        staff.CancelUpdates();
        if (!RefusalTold(e)) messages << e.message(); // a refusal: told as received
    }
    if (!messages.isEmpty()) ShowError(messages.join(QLatin1Char('\n')));
    return refused;
}

} // namespace

QStringList StaffImportTitles() {
    return {QStringLiteral("职员工号"), QStringLiteral("职员名称"), QStringLiteral("职务"),
            QStringLiteral("联系电话"), QStringLiteral("手机"),     QStringLiteral("性别"),
            QStringLiteral("生日"),     QStringLiteral("民族"),     QStringLiteral("文化程度"),
            QStringLiteral("身份证号"), QStringLiteral("部门"),     QStringLiteral("到职日期"),
            QStringLiteral("离职日期"), QStringLiteral("所属领导"), QStringLiteral("基本工资"),
            QStringLiteral("网点编号"), QStringLiteral("网点简称")};
}

// Titles and columns are paired by position: title 0, "职员工号", fills ZYGH and title 14, "基本工资",
// fills jbgz. A column added or moved in one list must be added or moved in the other.
KeyedImportLayout StaffImportLayout() {
    KeyedImportLayout layout;
    layout.table = QStringLiteral("zyxx");
    layout.titles = StaffImportTitles();
    layout.dealerField = QStringLiteral("fwzh");
    layout.keyFields = {QStringLiteral("ZYGH")};
    // The same zbbz value is put on new rows through `appended` below. The two must agree, or
    // staff imported once would fall outside the scope of the next import.
    layout.scope = QStringLiteral("zbbz = '2'");
    using K = ImportCellKind;
    layout.columns = {{"ZYGH"},
                      {"zymc", K::Untrimmed},
                      {"zw"},
                      {"lxdh"},
                      {"sj"},
                      {"xb"},
                      {"csrq", K::Date},
                      {"mz"},
                      {"whcd", K::Untrimmed},
                      {"sfzh", K::Untrimmed},
                      {"szbm", K::Untrimmed},
                      {"dzrq", K::Date},
                      {"lzrq", K::Date},
                      {"ssld", K::Untrimmed},
                      {"jbgz", K::Amount},
                      {"fgsh", K::Untrimmed},
                      {"fgsjc", K::Untrimmed}};
    // Fifteen of the seventeen columns: ZYGH is the key and mz is read for new rows only.
    layout.overwritten = {QStringLiteral("szbm"),  QStringLiteral("zymc"), QStringLiteral("xb"),
                          QStringLiteral("csrq"),  QStringLiteral("whcd"), QStringLiteral("sfzh"),
                          QStringLiteral("dzrq"),  QStringLiteral("lzrq"), QStringLiteral("zw"),
                          QStringLiteral("lxdh"),  QStringLiteral("sj"),   QStringLiteral("fgsh"),
                          QStringLiteral("fgsjc"), QStringLiteral("ssld"), QStringLiteral("jbgz")};
    // Counted from zero, as the titles fill columns 0 to 16; this one lies clear of them.
    layout.verdictColumn = 19;
    layout.appended = {{QStringLiteral("zbbz"), QStringLiteral("2")}};
    // A salary that is no number fails its line.
    layout.prepare = [](ImportLine& line) {
        // The returned text is the line's failure and an empty string lets it pass. A missing
        // salary passes, since its variant is invalid; a value that arrived as anything but a
        // double, such as a text, is quoted in the message.
        const QVariant pay = line.value(QStringLiteral("jbgz"));
        return pay.isValid() && pay.typeId() != QMetaType::Double
                   ? QStringLiteral("“基本工资”不是数字：%1").arg(pay.toString())
                   : QString();
    };
    layout.sendNew = sendNewStaff;
    return layout;
}

QString WriteStaffImportTemplate() {
    return WriteImportTemplate(DesktopDir.isEmpty() ? GetDesktopDir() : DesktopDir,
                               QStringLiteral("员工导入模板"), QStringLiteral("Sheet1"), StaffImportTitles());
}

QString ImportStaffWorkbook(const QString& path, bool overwrite, ClientDataSet& staff,
                            ClientDataSet& scratch) {
    // Worked out once, so the path the import writes to and the path answered are the same.
    const QString result = ImportResultPath(path);
    if (!ImportKeyedRows(StaffImportLayout(),
                         {.path = path, .overwrite = overwrite, .dealerCode = DealerCode, .resultPath = result},
                         staff, scratch))
        return {};
    return result;
}

} // namespace tarvik
