#include "pricing/pricelistimport.h"

#include "core/importchecks.h"
#include "core/importtemplate.h"
#include "core/sharedroutines.h"
#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/office/sheetrecords.h"
#include "platform/office/spreadsheet.h"
#include "platform/remote/appserverconnection.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QSet>

namespace tarvik {

const PriceImportColumn kPriceImportColumns[28] = {
    {"车系", "cx", false},         {"分类", "fl", false},          {"物料号", "wlh", false},
    {"车型", "xh", false},         {"颜色", "ys", false},          {"产品描述", "cpms", false},
    {"选装描述", "cxzt", false},   {"配置类型", "pzlx", false},    {"内饰", "ns", false},
    {"ABS", "ABS", false},         {"发动机车型", "fdjxh", false}, {"销售价", "xsj", true},
    {"进价", "dj", true},          {"成本价", "cbj", true},        {"返利", "flf", true},
    {"环保补贴", "hbbt", true},    {"贴息", "tx", true},           {"信息反馈奖", "khzcf", true},
    {"广宣费用", "ggf", true},     {"终端促销奖", "cxf", true},    {"网点调拨价", "wddbj", true},
    {"销售经理价", "xsjlj", true}, {"最低售价", "zdxsj", true},    {"选装金额", "xzje", true},
    {"售后车型", "xhsh", false},   {"备注", "memo", false},        {"车系描述", "cxms", false},
    {"品牌", "pp", false},
};

namespace {


// A file that cannot be read as intended: the whole import stops and nothing new is sent; the
// reason names what stopped it.
struct FormatError {
    QString reason;
};

// The value of one cell for its column: trimmed text that fits the column, or a number (an empty
// cell is 0); else the reason, without its line.
QVariant cellValue(const SheetRecords& rows, int r, const PriceImportColumn& c, const ImportColumnWidths& widths) {
    const QString title = S(c.title);
    if (!c.number) {
        const QString text = rows.text(r, title);
        const QString tooLong = widths.refusal(QLatin1String(c.column), title, text);
        if (!tooLong.isEmpty()) throw FormatError{tooLong};
        return text;
    }
    bool ok = false;
    const double n = rows.number(r, title, &ok);
    if (!ok) throw FormatError{S("%1不是数字：%2").arg(title, rows.text(r, title))};
    return n;
}

// The update of an existing row by material number alone; the same text for every row of the file.
QString updateStatement() {
    QStringList sets{QStringLiteral("jxsh = :jxsh"), QStringLiteral("zt = '1'")};
    for (const PriceImportColumn& c : kPriceImportColumns)
        if (QLatin1String(c.column) != QLatin1String("wlh"))
            sets << QStringLiteral("%1 = :%1").arg(QLatin1String(c.column));
    return QStringLiteral("update pzjg set %1 where wlh = :key").arg(sets.join(QStringLiteral(", ")));
}

// The updates of existing rows travel in groups, each group one server transaction: a price list of
// thousands of known models would otherwise commit once per row. A group the database refuses is sent
// again row by row, so that every other row is still updated and each refused one gets its message.
class RowUpdates {
  public:
    RowUpdates(ClientDataSet& scratch, QString dealerCode, const ImportColumnWidths& widths)
        : scratch_(scratch), dealerCode_(std::move(dealerCode)), sql_(updateStatement()), widths_(widths) {}

    // Adds the row's update; a cell that is not a number or does not fit its column refuses this
    // row alone, with its message.
    void add(const SheetRecords& rows, int r, const QString& wlh) {
        Params params{{QStringLiteral("jxsh"), dealerCode_}, {QStringLiteral("key"), wlh}};
        for (const PriceImportColumn& c : kPriceImportColumns) {
            if (QLatin1String(c.column) == QLatin1String("wlh")) continue;
            try {
                params.append(Param{QLatin1String(c.column), cellValue(rows, r, c, widths_)});
            } catch (const FormatError& e) {
                LogCaught();
                refused(wlh, e.reason);
                return;
            }
        }
        pending_.append({wlh, params});
        if (pending_.size() >= kGroupSize) flush();
    }

    void flush() {
        if (pending_.isEmpty()) return;
        SqlBatch statements;
        for (const Pending& p : std::as_const(pending_))
            statements.append({sql_, p.params});
        if (RunSqlBatch(scratch_.RemoteServer(), statements) != QLatin1String("1")) {
            for (const Pending& p : std::as_const(pending_)) {
                const QString answer = RunServerSql(scratch_.RemoteServer(), sql_, p.params);
                if (answer != QLatin1String("1")) refused(p.wlh, answer);
            }
        }
        pending_.clear();
    }

  private:
    static constexpr int kGroupSize = 500;
    struct Pending {
        QString wlh;
        Params params;
    };
    static void refused(const QString& wlh, const QString& why) {
        // A refusal of a right or a dealer was told as received.
        MessageBox(wlh + S("更新失败,错误原因：") + (IsRightsRefusal(why) ? QString() : why), S("提示"),
                   MsgIcon::Information);
    }
    ClientDataSet& scratch_;
    const QString dealerCode_;
    const QString sql_;
    const ImportColumnWidths& widths_;
    QList<Pending> pending_;
};

// The material numbers on the price list, of any dealer. Read once: the import changes no material
// number of an existing row and sends its new rows only at the end.
QSet<QString> existingMaterialNumbers(ClientDataSet& scratch) {
    QSet<QString> numbers;
    scratch.Close();
    scratch.SetCommandText(QStringLiteral("select distinct wlh from pzjg where wlh is not null"));
    scratch.Open();
    for (scratch.First(); !scratch.Eof(); scratch.Next())
        numbers.insert(scratch.FieldByName(QStringLiteral("wlh")).AsString());
    scratch.Close();
    return numbers;
}

void appendNew(ClientDataSet& list, const SheetRecords& rows, int r, const QString& dealerCode,
               const ImportColumnWidths& widths) {
    QVector<QVariant> values;
    try {
        for (const PriceImportColumn& c : kPriceImportColumns)
            values << cellValue(rows, r, c, widths);
    } catch (const FormatError& e) {
        throw FormatError{ImportLinePrefix(r + 1) + e.reason}; // records count under the titles
    }
    list.Append();
    list.FieldByName(QStringLiteral("jxsh")).SetValue(dealerCode);
    list.FieldByName(QStringLiteral("zt")).SetValue(QStringLiteral("1"));
    for (int i = 0; i < values.size(); ++i)
        list.FieldByName(QLatin1String(kPriceImportColumns[i].column)).SetValue(values[i]);
    list.Post();
}

// A file that could not be read through: the rows to be added are dropped, those updated stay; the
// operator is told why, when it is known.
void discardNewRows(ClientDataSet& list, const QString& reason = {}) {
    if (list.State() == dsInsert || list.State() == dsEdit) list.Cancel();
    list.CancelUpdates();
    MessageBox(S("数据上传失败，请检查格式是否正确！") + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason),
               S("提示"), MsgIcon::Information);
}

// Pointer and progress text for the length of the import.
class Busy {
  public:
    explicit Busy(const std::function<void(const QString&)>& progress) : progress_(progress) {
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
    }
    ~Busy() {
        QApplication::restoreOverrideCursor();
        show(QString());
    }
    void show(const QString& text) const {
        if (progress_) progress_(text);
    }

  private:
    const std::function<void(const QString&)>& progress_;
};

} // namespace

QString WritePriceImportTemplate(const QString& desktopDir) {
    QStringList titles;
    for (const PriceImportColumn& c : kPriceImportColumns)
        titles << S(c.title);
    return WriteImportTemplate(desktopDir, S("配置价格导入模板"), QStringLiteral("sheet1"), titles);
}

void ImportPriceList(const QString& path, const QString& dealerCode, ClientDataSet& list,
                     ClientDataSet& scratch, const std::function<void(const QString&)>& progress) {
    list.Close();
    list.SetCommandText(QStringLiteral("select * from pzjg where coalesce(wlh, '') = ''"));
    list.Open();
    Busy busy(progress);
    busy.show(S("正在检索本地数据，请稍候…… "));

    Workbook wb;
    const Sheet* sheet = wb.load(path) ? wb.sheetByName(QStringLiteral("sheet1")) : nullptr;
    if (!sheet) {
        MessageBox(S("工作表的名称必须是<sheet1>！"), S("提示"), MsgIcon::Information);
        return;
    }
    const SheetRecords rows(*sheet);
    QStringList titles;
    for (const PriceImportColumn& c : kPriceImportColumns)
        titles << S(c.title);
    const ImportColumnWidths widths(list);
    try {
        const QStringList missing = rows.missingTitles(titles);
        if (!missing.isEmpty()) throw FormatError{MissingTitlesRefusal(missing)};
        bool any = false;
        for (int r = 0; r < rows.recordCount() && !any; ++r)
            any = !rows.text(r, S("物料号")).isEmpty();
        if (!any) {
            MessageBox(NoImportLinesText(), S("提示"), MsgIcon::Information);
            return;
        }
        const QSet<QString> existing = existingMaterialNumbers(scratch);
        RowUpdates updates(scratch, dealerCode, widths);
        try {
            for (int r = 0; r < rows.recordCount(); ++r) {
                const QString wlh = rows.text(r, S("物料号"));
                if (wlh.isEmpty()) continue;
                if (existing.contains(wlh))
                    updates.add(rows, r, wlh);
                else
                    appendNew(list, rows, r, dealerCode, widths);
            }
        } catch (...) {
            // The rows read before the fault keep their updates, as when each went out at once.
            updates.flush();
            throw;
        }
        updates.flush();
    } catch (const FormatError& e) {
        LogCaught();
        discardNewRows(list, e.reason);
        return;
    } catch (const Error&) {
        LogCaught();
        discardNewRows(list);
        return;
    }
    busy.show(S("正在上传数据，请稍候…… "));
    if (list.State() == dsInsert || list.State() == dsEdit) list.Post();
    // Saved only when the server took every new row.
    if (list.ApplyUpdates(0) > 0 || list.ChangeCount() > 0)
        MessageBox(S("    价格配置信息保存失败！    "), S("信息"), MsgIcon::Information);
    else
        MessageBox(S("   价格配置信息保存成功！    "), S("信息"), MsgIcon::Information);
}

} // namespace tarvik
