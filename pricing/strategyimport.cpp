#include "pricing/strategyimport.h"

#include "core/importtemplate.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/office/spreadsheet.h"
#include "platform/ui/dialogs.h"
#include "platform/text/utf8.h"

#include <QDate>
#include <QSet>

namespace tarvik {

namespace {
constexpr auto T = StrategyImportKind::Text;
constexpr auto D = StrategyImportKind::Date;
constexpr auto N = StrategyImportKind::Number;
} // namespace

const StrategyImportColumn kStrategyImportColumns[26] = {
    {"政策编号(必填)", "zcbh", T, "政策编号不能为空！"},
    {"政策名称", "zcmc", T, nullptr},
    {"车系", "cx", T, nullptr},
    {"型号", "xh", T, nullptr},
    {"颜色", "ys", T, nullptr},
    {"销售价", "xsj", T, nullptr},
    {"开始日期(必填)", "ksrq", D, "开始日期不能为空！"},
    {"结束日期(必填)", "jsrq", D, "结束日期不能为空！"},
    {"是否所有车系享受(是,否)", "sfjb", T, "是否所有车系享受不能为空！"},
    {"类别(返点,金额)", "lb", T, "类别(返点,金额)不能为空！"},
    {"策略类别(必填)", "cllb", T, "策略类别不能为空！"},
    {"策略名称(必填)", "clmc", T, "策略名称不能为空！"},
    {"厂家政策", "zc1", N, nullptr},
    {"管理层政策", "zc2", N, nullptr},
    {"销售顾问政策", "zc3", N, nullptr},
    {"赠送费", "zc4", N, nullptr},
    {"二网政策", "zc5", N, nullptr},
    {"二网销售服务费", "zc6", N, nullptr},
    {"部门", "bm", T, nullptr},
    {"联合政策", "lhzc", T, nullptr},
    {"日期类型(AAK,STD)", "rqlx", T, nullptr},
    {"价格类型(指导价,进价,贷款,保险)", "jglx", T, "价格类型(指导价,进价)不能为空！"},
    {"车辆用途", "clyt", T, nullptr},
    {"保险公司", "bxgs", T, nullptr},
    {"备注", "memo", T, nullptr},
    {"厂家政策最大额度", "zdzc1", N, nullptr},
};

namespace {


constexpr int kVerdictColumn = 27; // column 28 of the sheet

// The required cells in the order they are checked.
constexpr const char* kRequiredOrder[] = {"zcbh", "ksrq", "jsrq", "cllb", "clmc", "sfjb", "lb", "jglx"};

// The fields an overwrite sets (the sales price, date and operator of the row stay).
constexpr const char* kOverwritten[] = {"zcmc", "ksrq", "jsrq", "lb",   "cllb", "zc1",  "zc2",
                                        "zc3",  "zc4",  "zc5",  "zc6",  "sfjb", "bm",   "lhzc",
                                        "rqlx", "jglx", "clyt", "bxgs", "memo", "zdzc1"};

// A shown date with dashes becomes yyyymmdd; anything else stays as shown.
QString dateText(const QString& shown) {
    if (!shown.contains(QLatin1Char('-'))) return shown;
    const QDate d = QDate::fromString(shown.left(10), QStringLiteral("yyyy-M-d"));
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : shown;
}

QHash<QString, QVariant> readLine(const Sheet& sheet, int row) {
    QHash<QString, QVariant> line;
    for (int c = 0; c < 26; ++c) {
        const StrategyImportColumn& col = kStrategyImportColumns[c];
        const QString shown = sheet.text(row, c).trimmed();
        QVariant v = shown;
        if (col.kind == StrategyImportKind::Date) v = dateText(shown);
        if (col.kind == StrategyImportKind::Number) {
            bool ok = false;
            const QVariant raw = sheet.value(row, c);
            double n = raw.typeId() == QMetaType::Double ? raw.toDouble() : shown.toDouble(&ok);
            if (raw.typeId() != QMetaType::Double && !ok) n = 0;
            v = n;
        }
        line.insert(QLatin1String(col.field), v);
    }
    return line;
}

const char* missingRequired(const QHash<QString, QVariant>& line) {
    for (const char* field : kRequiredOrder)
        if (line.value(QLatin1String(field)).toString().isEmpty())
            for (const StrategyImportColumn& c : kStrategyImportColumns)
                if (QLatin1String(c.field) == QLatin1String(field)) return c.requiredMessage;
    return nullptr;
}

QString keyOf(const QHash<QString, QVariant>& line) {
    QStringList parts;
    for (const char* f : {"zcbh", "cx", "xh", "ys", "clmc"})
        parts << line.value(QLatin1String(f)).toString();
    return parts.join(QChar(0x1f));
}

int countOnServer(ClientDataSet& scratch, const QString& dealer, const QHash<QString, QVariant>& line) {
    scratch.Close();
    scratch.SetCommandText(
        QStringLiteral("select count(*) as n from xscl where jxsh = :jxsh and zcbh = :zcbh and "
                       "cx = :cx and xh = :xh and ys = :ys and clmc = :clmc"));
    scratch.ParamByName(QStringLiteral("jxsh")).value = dealer;
    for (const char* f : {"zcbh", "cx", "xh", "ys", "clmc"})
        scratch.ParamByName(QLatin1String(f)).value = line.value(QLatin1String(f));
    scratch.Open();
    const int n = int(scratch.FieldByName(QStringLiteral("n")).AsInteger());
    scratch.Close();
    return n;
}

void overwrite(ClientDataSet& scratch, const QString& dealer, const QHash<QString, QVariant>& line) {
    QStringList sets;
    for (const char* f : kOverwritten)
        sets << QStringLiteral("%1 = :%1").arg(QLatin1String(f));
    scratch.Close();
    scratch.SetCommandText(
        QStringLiteral("update xscl set %1 where jxsh = :jxsh and zcbh = :k_zcbh and cx = :k_cx "
                       "and xh = :k_xh and ys = :k_ys and clmc = :k_clmc")
            .arg(sets.join(QStringLiteral(", "))));
    for (const char* f : kOverwritten)
        scratch.ParamByName(QLatin1String(f)).value = line.value(QLatin1String(f));
    scratch.ParamByName(QStringLiteral("jxsh")).value = dealer;
    for (const char* f : {"zcbh", "cx", "xh", "ys", "clmc"})
        scratch.ParamByName(QStringLiteral("k_") + QLatin1String(f)).value = line.value(QLatin1String(f));
    scratch.Execute();
}

void append(ClientDataSet& list, const StrategyImportRun& run, const QHash<QString, QVariant>& line) {
    list.Append();
    list.FieldByName(QStringLiteral("jxsh")).SetValue(run.dealerCode);
    list.FieldByName(QStringLiteral("rq")).SetValue(run.today);
    list.FieldByName(QStringLiteral("czymc")).SetValue(run.operatorName);
    for (auto it = line.begin(); it != line.end(); ++it) {
        // An empty sales price is no price.
        if (it.key() == QLatin1String("xsj") && it.value().toString().isEmpty()) continue;
        list.FieldByName(it.key()).SetValue(it.value());
    }
    list.Post();
}

} // namespace

QString WriteStrategyImportTemplate(const QString& desktopDir) {
    QStringList titles;
    for (const StrategyImportColumn& c : kStrategyImportColumns)
        titles << S(c.title);
    return WriteImportTemplate(desktopDir, S("销售策略导入模板"), QStringLiteral("sheet1"), titles);
}

bool ImportStrategies(const StrategyImportRun& run, ClientDataSet& list, ClientDataSet& scratch) {
    Workbook wb;
    QString error;
    if (!wb.load(run.path, &error) || wb.sheets.isEmpty()) throw ServerError(error);
    Sheet& sheet = wb.sheets[0];
    list.Close();
    list.SetCommandText(QStringLiteral("select * from xscl where 1 = 0"));
    list.Open();
    QSet<QString> added;
    for (int row = 1; !sheet.text(row, 0).trimmed().isEmpty(); ++row) {
        const QHash<QString, QVariant> line = readLine(sheet, row);
        if (const char* message = missingRequired(line)) {
            list.CancelUpdates();
            MessageBox(S(message), S("提示"), MsgIcon::Warning);
            return false;
        }
        QString verdict;
        try {
            if (countOnServer(scratch, run.dealerCode, line) == 0) {
                if (added.contains(keyOf(line))) {
                    verdict = S("该条数据有重复");
                } else {
                    append(list, run, line);
                    added.insert(keyOf(line));
                    verdict = S("插入成功");
                }
            } else if (run.overwrite) {
                overwrite(scratch, run.dealerCode, line);
                verdict = S("更新成功");
            } else {
                verdict = S("系统中已存在,跳过更新");
            }
        } catch (const Error&) {
            if (list.State() == dsInsert) list.Cancel();
            verdict = S("导入失败！");
        }
        sheet.setValue(row, kVerdictColumn, verdict);
    }
    list.ApplyUpdates(-1);
    if (!wb.save(run.path, &error)) throw ServerError(error);
    return true;
}

} // namespace tarvik
