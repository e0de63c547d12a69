/*
 * Turns the controls of a query panel into bound SQL conditions and runs the vehicle search with
 * them. Control names lead to a VehicleRecordFilter, AddVehicleRecordFilter turns that into terms
 * on a QueryBuilder, and SearchVehicleRecords applies the same terms to a list statement and a
 * count statement, so that both describe the same set of records. Text fields are copied when the
 * filter is made, but dates are held as pointers to their edits and read when the terms are added;
 * a filter must therefore not outlive its form.
 */
#include "stock/clcxrules.h"

#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "stock/clcxsql.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QEvent>

namespace tarvik {

namespace {

// The eight digits of a date edit, empty when nothing was typed; false when they are no date.
bool readDay(const QString& typed, QString& day) {
    day = typed.trimmed();
    // Separators are dropped before the test: "2024/03/05" gives "20240305", while "2024/3/5"
    // leaves six digits and is refused.
    day.remove(u'-');
    day.remove(u'/');
    day.remove(u' ');
    if (day.isEmpty()) return true;
    return day.size() == 8 && QDate::fromString(day, QStringLiteral("yyyyMMdd")).isValid();
}

QVariant endingWith(const QString& text) {
    const QString t = text.trimmed();
    // "012345" becomes "%012345". Blank text gives a null value, which stands for a condition not
    // filled in.
    return t.isEmpty() ? QVariant() : QVariant(u'%' + t);
}

// Fills a receiving date edit on a double click.
class ReceivingDateFiller : public QObject {
  public:
    // Owned by the first edit through the QObject parent, which is why
    // FillReceivingDatesOnDoubleClick can drop the pointer.
    ReceivingDateFiller(MaskEdit* first, MaskEdit* second) : QObject(first), first_(first), second_(second) {
        first->installEventFilter(this);
        second->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonDblClick || (watched != first_ && watched != second_))
            return QObject::eventFilter(watched, event);
        // Asking the server can fail, and Qt does not support exceptions leaving an event handler,
        // hence the guard.
        RunGuarded([this, watched] {
            QString today;
            GetServerDate(&today, nullptr);
            // With a server date of 20240318 the first edit gets 20240301 and the second 20240318.
            static_cast<MaskEdit*>(watched)->setValue(watched == first_ ? today.left(6) + QStringLiteral("01") : today);
        });
        // The double click is consumed, so the edit does not also select a word.
        return true;
    }

  private:
    MaskEdit *first_, *second_;
};

} // namespace

void FillReceivingDatesOnDoubleClick(MaskEdit* first, MaskEdit* second) {
    new ReceivingDateFiller(first, second);
}

VehicleRecordFilter VehicleRecordFilterOf(const QWidget* form) {
    auto edit = [form](const char* name) { return form->findChild<MaskEdit*>(QLatin1String(name)); };
    // A line edit of that name is tried before a combo box. A form with neither yields empty text,
    // which adds no condition.
    auto text = [form](const char* name) {
        if (auto* line = form->findChild<QLineEdit*>(QLatin1String(name))) return line->text();
        if (auto* box = form->findChild<QComboBox*>(QLatin1String(name))) return box->currentText();
        return QString();
    };
    return {.inFrom = edit("MaskEdit1"),
            .inTo = edit("MaskEdit2"),
            .outFrom = edit("ckrq1"),
            .outTo = edit("ckrq2"),
            .series = text("cx_cmb"),
            .model = text("xh_cmb"),
            .material = text("wlh_cmb"),
            .colour = text("ys_cmb"),
            .chassis = text("dph_edt"),
            .engine = text("fdjh_edt"),
            .outlet = text("fgsh_edt"),
            .chassisFrom = text("dph1_edt"),
            .chassisTo = text("dph2_edt"),
            .status = text("zt_cmb")};
}

// Terms may already have been added to q when this answers false, so a caller has to discard q
// then.
bool AddVehicleRecordFilter(QueryBuilder& q, const VehicleRecordFilter& f, bool withOutbound) {
    auto dateTerm = [&](MaskEdit* edit, const char* term, const char* param, const char* refusal) {
        if (!edit) return true;
        QString day;
        if (!readDay(edit->value(), day)) {
            MessageBox(S(refusal), S("警告"), MsgIcon::Warning);
            edit->setFocus();
            return false;
        }
        q.optional(QLatin1String(term), QLatin1String(param), ValueOrNull(day));
        return true;
    };
    const char* inRefusal = "入库日期输入有误，请重新输入！";
    const char* outRefusal = "出库日期输入有误，请重新输入！";
    // Cutting to eight characters keeps the last day inside the range: "20240331120000" is greater
    // than "20240331" as text, but its first eight characters are equal to it. The checks stop at
    // the first bad date, so one message is shown.
    if (!dateTerm(f.inFrom, "substr(jxsysrq, 1, 8) >= :rkrq1", "rkrq1", inRefusal) ||
        !dateTerm(f.inTo, "substr(jxsysrq, 1, 8) <= :rkrq2", "rkrq2", inRefusal))
        return false;
    if (withOutbound && (!dateTerm(f.outFrom, "zzxsrq >= :ckrq1", "ckrq1", outRefusal) ||
                         !dateTerm(f.outTo, "zzxsrq <= :ckrq2", "ckrq2", outRefusal)))
        return false;
    q.optional(QStringLiteral("cx like :cx"), QStringLiteral("cx"), StartsWith(f.series.trimmed()))
        .optional(QStringLiteral("xh like :xh"), QStringLiteral("xh"), StartsWith(f.model.trimmed()))
        .optional(QStringLiteral("wlh like :wlh"), QStringLiteral("wlh"), StartsWith(f.material.trimmed()))
        .optional(QStringLiteral("ys like :ys"), QStringLiteral("ys"), StartsWith(f.colour.trimmed()))
        .optional(QStringLiteral("dph like :dph"), QStringLiteral("dph"), endingWith(f.chassis))
        .optional(QStringLiteral("fdjh like :fdjh"), QStringLiteral("fdjh"), endingWith(f.engine))
        .optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(f.outlet));
    if (withOutbound) {
        // Compares as many closing characters as were typed: six characters give substr(dph, 12,
        // 6), the last six of 17. From 17 characters on the start stays at 1. The two bounds may
        // differ in length, as each builds its own substr.
        auto range = [&](const QString& text, const char* op, const char* param) {
            const QString t = text.trimmed();
            if (t.isEmpty()) return;
            const int n = int(t.size());
            q.where(QStringLiteral("substr(dph, %1, %2) %3 :%4")
                        .arg(qMax(1, 18 - n))
                        .arg(n)
                        .arg(QLatin1String(op), QLatin1String(param)),
                    {{QLatin1String(param), t}});
        };
        range(f.chassisFrom, ">=", "dph_from");
        range(f.chassisTo, "<=", "dph_to");
    }
    // The texts must match the items of the status box. Another choice, or a form without the box,
    // adds no condition.
    if (f.status == S("库存车辆"))
        q.where(QStringLiteral("zt <= '7'"));
    else if (f.status == S("已售车辆"))
        q.where(QStringLiteral("zt = '8'"));
    return true;
}

void FillRowLimits(QComboBox* box) {
    box->setEditable(true);
    box->addItems({QStringLiteral("100"), QStringLiteral("500"), QStringLiteral("1000"), QStringLiteral("10000"),
                   QStringLiteral("50000"), S("全部")});
    box->setCurrentText(QStringLiteral("100"));
}

// Zero and -1 mean different things to callers: zero searches without a limit, -1 stops the
// search. Typed text such as "0", "-5" or "abc" ends in -1.
int RowLimit(QComboBox* box) {
    const QString text = box->currentText().trimmed();
    if (text.isEmpty() || text == S("全部")) return 0;
    bool ok = false;
    const int limit = text.toInt(&ok);
    if (ok && limit > 0) return limit;
    MessageBox(S("检索条数必须是正整数，请重新输入！"), S("警告"), MsgIcon::Warning);
    box->setFocus();
    return -1;
}

int SearchVehicleRecords(ClientDataSet& ds, const VehicleRecordFilter& filter, int limit) {
    const Params dealer{{QStringLiteral("jxsh"), DealerCode}};
    QueryBuilder list(VehicleQuerySql("clcx_list"), dealer);
    // A refused date leaves here before ds is touched, so its former rows stay.
    if (!AddVehicleRecordFilter(list, filter, true)) return -1;
    list.orderBy(QStringLiteral("dph"));
    QString sql = list.sql();
    Params params = list.params();
    if (limit > 0) {
        // Appended to the finished text because SQL wants the limit after the ordering.
        sql += QStringLiteral(" limit :row_limit");
        params.append(Param{QStringLiteral("row_limit"), limit});
    }
    OpenWith(ds, sql, params);
    QueryBuilder count(VehicleQuerySql("clcx_count"), dealer);
    // The answer needs no check, since the same edits were accepted for the list just above. The
    // count carries no limit: with 2350 matches and a limit of 100, ds holds 100 rows and 2350 is
    // returned.
    AddVehicleRecordFilter(count, filter, true);
    PrivateQuery n;
    n.open(count.sql(), count.params());
    return n.text(QStringLiteral("num")).toInt();
}

} // namespace tarvik
