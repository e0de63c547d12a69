/*
 * Lets the operator edit the stock list's current row in controls that are bound straight to the
 * shared dataset, so a change lands in the list's own row and not in a copy. One field table
 * drives the form: it gives each control its caption, its type, its place and the name by which
 * the other methods find it. Saving posts the row, turns the dataset's change log into update
 * statements, adds the statements for the vehicle's other records and runs them all in one
 * transaction. Only when that succeeds is the change log cleared, a changed purchase price logged
 * and the dialog closed.
 */
#include "stock/kcglnr.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "core/sjxz.h"
#include "platform/data/clientdataset.h"
#include "platform/data/delta.h"
#include "platform/data/querybuilder.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"
#include "stock/cljjtz.h"
#include "stock/kcrules.h"
#include "stock/kcsql.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace tarvik {

namespace {


// Looked up at each call, so the dialog and the list behind it work on the same current row. The
// data module must exist before the dialog is built.
ClientDataSet& stock() {
    return *dm->cds_kcgl;
}

// Choice, PriceList and Salespeople become pick-only boxes; the others become text edits, of which
// only Edit accepts typing. Date, Stamp and Unlock also get a button: Date stores the day alone,
// the other two a day with a time.
enum class Kind { Edit, ReadOnly, Choice, PriceList, Salespeople, Date, Stamp, Unlock };

struct EditFieldSpec {
    const char* caption;
    const char* field;
    Kind kind;
    const char* items = nullptr; // "|"-separated choices
};

// The order here is the order on the form, three fields to a row. Each field name also becomes the
// control's object name and its key in controls, so it must occur only once.
const EditFieldSpec kFields[] = {
    {"底盘号", "dph", Kind::ReadOnly},
    {"品牌", "pp", Kind::PriceList},
    {"车系", "cx", Kind::PriceList},
    {"车型", "xh", Kind::PriceList},
    {"颜色", "ys", Kind::PriceList},
    {"配置", "pzlx", Kind::Edit},
    {"选装件", "xzj", Kind::Edit},
    {"选装费", "xzf", Kind::Edit},
    {"新车编号", "bsxh", Kind::Edit},
    {"合格证号", "hgzh", Kind::Edit},
    {"发动机号", "fdjh", Kind::Edit},
    {"生产日期", "scrq", Kind::Date},
    {"入库日期", "ysrksj", Kind::Stamp},
    {"仓库", "ck", Kind::ReadOnly},
    {"库位", "kw", Kind::Edit},
    {"进价", "jj", Kind::Edit},
    {"销售指导价", "xsj", Kind::Edit},
    {"网点调拨价", "wddbj", Kind::Edit},
    {"销售经理价", "xsjlj", Kind::Edit},
    {"最低售价", "zdxsj", Kind::Edit},
    {"付款类型", "fklx", Kind::Choice, "现款车|非现款车"},
    {"三方协议车", "sfxyc", Kind::Choice, "是|否"},
    {"三方发票号码", "sffph", Kind::Edit},
    {"三方出票日期", "sffprq", Kind::Date},
    {"三方票据周期", "sfcpzq", Kind::Edit},
    {"票据是否已平", "sfzt", Kind::Choice, "|已平"},
    {"赎证日期", "sfszrq", Kind::Date},
    {"结算日期", "sfjsrq", Kind::Date},
    {"解锁时间", "clsdsj", Kind::Unlock},
    {"订单日期", "ddrq", Kind::Date},
    {"接车人", "jcr", Kind::Edit},
    {"接车日期", "jcrq", Kind::Date},
    {"运输方式", "ysfs", Kind::Choice, "公路|铁路|海运"},
    {"加油费", "jyf", Kind::Edit},
    {"拖车费", "tcf", Kind::Edit},
    {"主机厂系统出库日期", "cjckrq", Kind::Edit},
    {"主机厂系统出库人", "cjckr", Kind::Edit},
    {"销售员", "xsy", Kind::Salespeople},
    {"车辆意向", "clyx", Kind::Edit},
    {"车辆隐藏", "clyc", Kind::Choice, "是|否"},
    {"车辆性质", "yjxsh", Kind::Choice, "买断|大客户|调拨"},
    {"生产号", "sch", Kind::Edit},
    {"标示号", "bsh", Kind::Edit},
    {"关单", "jkgd", Kind::Edit},
    {"商检单", "jksjd", Kind::Edit},
    {"伤情", "clsq", Kind::Edit},
    {"销售说明", "memo", Kind::Edit},
    {"备注", "bz", Kind::Edit},
};

// The changed stock rows of the change log (this edit's, and one an earlier edit left unsaved), each
// as the statement that writes the edit's columns as the row holds them now. The stock list neither
// inserts nor deletes rows of its own: those go through their procedures.
SqlBatch StockRowChanges(const ClientDataSet& ds) {
    // The log may hold rows other than the current one, so the statements are built from the log
    // and not from the controls.
    const DeltaPacket delta = ds.Delta();
    const QString sql = StockSql("kcnr_save_stock");
    SqlBatch out;
    for (const RowChange& change : delta.changes) {
        if (change.kind != RowChange::Modify) continue;
        Params values;
        for (int f = 0; f < delta.fields.size(); ++f) {
            const QString name = delta.fields[f].name.toLower();
            values.append(Param{name, change.newValues.value(f)});
            // These two also go in with their value from before the edit, as read_jxsh and
            // read_dph, so the statement can tell the row as it was read from the row as it is
            // now.
            if (name == QLatin1String("jxsh") || name == QLatin1String("dph"))
                values.append(Param{QStringLiteral("read_") + name, change.oldValues.value(f)});
        }
        out.append({sql, ParamsUsedBy(sql, values)});
    }
    return out;
}

} // namespace

Tkcglnrf::Tkcglnrf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("kcglnrf"));
    setWindowTitle(S("库存车辆修改"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    int n = 0;
    for (const EditFieldSpec& f : kFields) {
        const QString field = QLatin1String(f.field);
        QString caption = S(f.caption);
        // Only the caption differs by site; the control stays bound to bsxh.
        if (field == QLatin1String("bsxh") && CurrentSiteProfile().bsxhIsVehicleModel)
            caption = S("车辆型号");
        QWidget* control = nullptr;
        if (f.kind == Kind::Choice || f.kind == Kind::PriceList || f.kind == Kind::Salespeople) {
            auto* box = new DBComboBox(this);
            box->setListOnly(true);
            // An empty part is kept by split, so "|已平" offers a blank choice and 已平, and the mark
            // can be taken back.
            if (f.items) box->setItems(S(f.items).split(QLatin1Char('|')));
            box->setDataField(dm->cds_kcgl, field);
            control = box;
        } else {
            auto* edit = new DBEdit(this);
            edit->setDataField(dm->cds_kcgl, field);
            // Dates change only through their buttons.
            edit->setReadOnly(f.kind != Kind::Edit);
            control = edit;
        }
        control->setObjectName(field);
        controls.insert(field, control);
        auto* cell = new QHBoxLayout;
        cell->addWidget(control, 1);
        if (f.kind == Kind::Date || f.kind == Kind::Stamp || f.kind == Kind::Unlock) {
            auto* dots = new QPushButton(QStringLiteral("..."), this);
            dots->setObjectName(field + QStringLiteral("_btn"));
            // In a QDialog push buttons are auto-default, so without this Enter in a field could
            // open a date picker.
            dots->setAutoDefault(false);
            dots->setMaximumWidth(28);
            // The name points at a string literal of the static table, so the lambda may keep it
            // for as long as the button lives.
            const char* name = f.field;
            const Kind kind = f.kind;
            connect(dots, &QPushButton::clicked, this, [this, name, kind] {
                RunGuarded([this, name, kind] { pickDate(name, kind != Kind::Date); });
            });
            cell->addWidget(dots);
        }
        if (f.kind == Kind::Unlock) control->setToolTip(S("库存车辆在此时间之前锁定，不能销售"));
        // Each field takes two grid columns, caption and control. Field 4, the colour, gets row 4
        // / 3 = 1 and columns 2 and 3.
        grid->addWidget(new QLabel(caption, this), n / 3, (n % 3) * 2, Qt::AlignRight);
        grid->addLayout(cell, n / 3, (n % 3) * 2 + 1);
        ++n;
    }
    // The cast is unchecked: use it only for fields whose kind in kFields makes a DBComboBox.
    auto list = [this](const char* field) {
        return static_cast<DBComboBox*>(controls.value(QLatin1String(field)));
    };
    FillOnOpen(list("pp"), [] { return PriceValues({.column = QStringLiteral("pp")}); });
    FillOnOpen(list("cx"), [] { return PriceValues({.column = QStringLiteral("cx")}); });
    // The series is read when the list is filled, not when the form is built, so the models follow
    // a series changed in the meantime. The colours below follow series and model in the same way.
    FillOnOpen(list("xh"), [this] {
        return PriceValues({.column = QStringLiteral("xh"), .equals = {{QStringLiteral("cx"), value("cx")}}});
    });
    FillOnOpen(list("ys"), [this] {
        return PriceValues(
            {.column = QStringLiteral("ys"),
             .equals = {{QStringLiteral("cx"), value("cx")}, {QStringLiteral("xh"), value("xh")}}});
    });
    FillOnOpen(list("xsy"), [] {
        QueryBuilder q(StockSql("kcnr_salespeople"), {{QStringLiteral("jxsh"), DealerCode}});
        q.optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(BranchCode));
        q.orderBy(QStringLiteral("czymc"));
        return DistinctValues(q.sql(), q.params(), false);
    });

    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    save_btn = new QPushButton(S("保存"), this);
    save_btn->setObjectName(QStringLiteral("save_btn"));
    close_btn = new QPushButton(S("关闭"), this);
    close_btn->setObjectName(QStringLiteral("close_btn"));
    row->addStretch();
    row->addWidget(save_btn);
    row->addWidget(close_btn);
    connect(save_btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { save_btnClick(); }); });
    connect(close_btn, &QPushButton::clicked, this, &QDialog::reject);
}

// The price must be noted before the operator can type, because value() reads the dataset that the
// controls change.
void Tkcglnrf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    OriginalPrice = value("jj");
}

// A closed dataset and an unknown field both read as empty text, so callers need no check of their
// own.
QString Tkcglnrf::value(const char* field) const {
    const ClientDataSet& ds = stock();
    const Field* f = ds.Active() ? ds.FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

// The picked day goes in front of a time tail: 20240305 becomes 20240305100000 for a stamp and
// stays as it is for a plain date. The unlock time takes the server's clock as its tail instead. A
// cancelled picker leaves the row untouched.
void Tkcglnrf::pickDate(const char* field, bool stamp) {
    if (!stock().Active()) return;
    Tsjxz_f picker(this);
    QString day;
    picker.PickDate(day);
    if (day.isEmpty()) return;
    QString tail;
    if (QLatin1String(field) == QLatin1String("clsdsj"))
        GetServerDate(nullptr, &tail);
    else if (stamp)
        tail = QStringLiteral("100000");
    if (stock().State() == dsBrowse) stock().Edit();
    stock().FieldByName(QLatin1String(field)).SetAsString(day + tail);
}

// Walks the code table and keeps each name whose code occurs in the text, so the names come in the
// query's order and not in that of the options.
QString Tkcglnrf::OptionNames(const QString& options) {
    PrivateQuery q;
    q.open(StockSql("kcnr_option_names"), {{QStringLiteral("jxsh"), DealerCode}});
    QStringList names;
    for (q->First(); !q->Eof(); q->Next())
        if (options.contains(q.text(QStringLiteral("zsdm")))) names << q.text(QStringLiteral("mc"));
    return names.join(QLatin1Char(','));
}

void Tkcglnrf::save_btnClick() {
    ClientDataSet& ds = stock();
    if (value("cx").isEmpty()) {
        Say(S("车系不能为空，请重输。"));
        controls.value(QStringLiteral("cx"))->setFocus();
        return;
    }
    if (value("xh").isEmpty()) {
        Say(S("车型不能为空，请重输。"));
        controls.value(QStringLiteral("xh"))->setFocus();
        return;
    }
    if (ds.State() == dsBrowse) ds.Edit();
    if (!value("xzj").isEmpty())
        ds.FieldByName(QStringLiteral("xzjms")).SetAsString(OptionNames(value("xzj")));
    // Must come before StockRowChanges, which reads the posted changes from the log.
    ds.Post();
    // The day part of the receipt stamp: 20240305100000 gives 20240305.
    const QString rkrq = value("ysrksj").left(8);
    Params p{{QStringLiteral("dph"), value("dph")}, {QStringLiteral("rkrq"), rkrq}};
    for (const char* f : {"fdjh",  "xzj", "pzlx",  "ddrq",   "bsxh", "hgzh",   "scrq",  "sfxyc", "fklx",
                          "yjxsh", "kw",  "xsy",   "jcr",    "jcrq", "ysfs",   "sch",   "bsh",   "jkgd",
                          "jksjd", "bz",  "sffph", "sffprq", "sfzt", "sfszrq", "sfjsrq"})
        p.append(Param{QLatin1String(f), value(f)});
    // Amounts go as numbers (empty: none).
    for (const char* f : {"jj", "xzf"}) {
        // Empty text fails to convert, so it goes as a null and not as 0.
        bool ok = false;
        const double v = value(f).toDouble(&ok);
        p.append(Param{QLatin1String(f), ok ? QVariant(v) : QVariant()});
    }
    // The stock rows and what they carry on to are saved in one server transaction, all of it or
    // nothing: a failed carry never leaves the vehicle reading otherwise in its other records.
    SqlBatch statements = StockRowChanges(ds);
    for (const char* name :
         {"kcnr_carry_receiving", "kcnr_carry_snapshot", "kcnr_carry_record", "kcnr_carry_contract"}) {
        const QString sql = StockSql(name);
        statements.append({sql, ParamsUsedBy(sql, p)});
    }
    // On failure the dialog stays open and the log keeps its changes, so a second save sends them
    // again.
    if (!RunInOneTransaction(statements)) {
        Say(S("更新车辆明细总库信息失败。"));
        return;
    }
    // Only after the commit: merging makes the edited values the new baseline, and nothing would
    // be left to send had the transaction failed.
    ds.MergeChangeLog();
    Say(S("信息保存成功。"));
    // Compared as text with the price noted on showing, and logged outside the transaction, so a
    // failed save leaves no price entry.
    if (value("jj") != OriginalPrice.trimmed())
        AppendPriceChangeLog(value("dph"), OriginalPrice, value("jj"), rkrq);
    accept();
}

} // namespace tarvik
