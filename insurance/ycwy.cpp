/*
 * Lists extended-warranty memberships with filters and edits one of them in a modal form. Both
 * forms work on one ClientDataSet: the list fills it and puts it on a new or the current row, the
 * editor binds its controls to it, and the list discards what is still pending once the editor
 * closes. Saving, deleting, collecting and revoking go to the server as SQL batches, where the
 * answer "1" means success. After a save, collection or revocation the editor reopens the dataset
 * and finds its row again by bh. A filled skr marks a membership as collected, which bars deletion
 * and locks the payment fields.
 */
#include "insurance/ycwy.h"

#include "contracts/htxz.h"
#include "core/configure.h"
#include "core/datam.h"
#include "core/dbgrid.h"
#include "core/formparts.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/shuchu.h"
#include "core/siteprofiles.h"
#include "insurance/bxrules.h"
#include "insurance/bxsql.h"
#include "insurance/ycwyrules.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/windowrules.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The fallback title. Both constructors set it, and firstShown replaces it with caption() once the
// form is shown.
const QString kCaption = QString::fromUtf8("延保处理");

QString caption() {
    const QString& own = CurrentSiteProfile().extendedWarrantyCaption;
    return own.isEmpty() ? kCaption : own;
}

// XH, put in front here, is the row number the list calculates itself, while xh further on is the
// model column; the two names differ only in case.
QVector<GridColumn> membershipColumns() {
    const std::pair<const char*, const char*> columns[] = {
        {"bh", "编号"},          {"pp", "品牌"},           {"xsbm", "销售部门"},     {"czmc", "会员名称"},
        {"cph", "车牌号"},       {"dph", "底盘号"},        {"xh", "车型"},           {"nx", "年限"},
        {"cl", "车龄"},          {"qsrq", "起始日期"},     {"jsrq", "结束日期"},     {"hyf", "会员费"},
        {"Sjh1", "手机号1"},     {"Sjh2", "手机号2"},      {"lb", "类型"},           {"sxf", "手续费"},
        {"bhsxfje", "不含手续费金额"}, {"fkfs", "收款方式"}, {"jfrq", "付款日期"},   {"skr", "收款人"},
        {"jfdh", "收款单号"},    {"fph", "发票号"},        {"zkje", "转款金额"},     {"jyje", "4S店结余"},
        {"yftje", "月分摊金额"}, {"ftqsyf", "分摊起始月"}, {"zkrq", "转款日期"},     {"qyys", "会员权益月数"},
        {"qsyje", "起始月金额"}, {"xsy", "销售员"},        {"cjspdqrq", "厂家索赔到期日期"}, {"jsr", "介绍人"},
        {"czy", "操作员"},       {"czrq", "操作时间"},     {"Bz3", "备注"}};
    QVector<GridColumn> c{GridColumn(QStringLiteral("XH"), S("序号"))};
    for (const auto& [f, label] : columns)
        c.append(GridColumn(QString::fromLatin1(f), S(label)));
    return c;
}

// The kind decides what the edit form builds: Pick a combo box limited to its list, Number a digit
// edit, Shown a read-only edit, the others a plain edit. Date and Month also get a date button,
// and Month cuts the picked day down to its month.
enum class MemberKind { Text, Number, Date, Month, Pick, Shown };
struct MemberField {
    const char* field;
    const char* label;
    MemberKind kind;
};
// The order here is the order on the form, three fields to a row. The field name also becomes the
// control's object name and its key in controls_, so renaming an entry breaks the lookups by name
// further down.
const MemberField kMemberFields[] = {
    {"bh", "编号", MemberKind::Shown},          {"pp", "品牌", MemberKind::Text},          {"xsbm", "销售部门", MemberKind::Pick},
    {"xsy", "销售员", MemberKind::Pick},        {"jsr", "介绍人", MemberKind::Text},       {"czmc", "会员名称", MemberKind::Text},
    {"Sjh1", "手机号1", MemberKind::Text},      {"Sjh2", "手机号2", MemberKind::Text},     {"cph", "车牌号", MemberKind::Text},
    {"dph", "底盘号", MemberKind::Text},        {"xh", "型号", MemberKind::Text},          {"lb", "类型", MemberKind::Pick},
    {"cl", "车龄", MemberKind::Pick},           {"nx", "年限", MemberKind::Pick},          {"qsrq", "起始日期", MemberKind::Date},
    {"jsrq", "结束日期", MemberKind::Date},     {"hyf", "会员费", MemberKind::Number},     {"sxf", "手续费", MemberKind::Number},
    {"bhsxfje", "不含手续费金额", MemberKind::Shown}, {"fkfs", "收款方式", MemberKind::Pick}, {"jfrq", "付款日期", MemberKind::Date},
    {"jfdh", "收款单号", MemberKind::Text},     {"fph", "发票号", MemberKind::Text},       {"skr", "收款人", MemberKind::Shown},
    {"zkje", "转款金额", MemberKind::Number},   {"zkrq", "转款日期", MemberKind::Date},    {"jyje", "4S店结余", MemberKind::Shown},
    {"qyys", "会员权益月数", MemberKind::Shown}, {"yftje", "月分摊金额", MemberKind::Shown}, {"ftqsyf", "分摊起始月", MemberKind::Month},
    {"ftqsje_sl", "起始月分摊月数", MemberKind::Shown}, {"qsyje", "起始月金额", MemberKind::Number},
    {"ftjsyf", "分摊结束月", MemberKind::Shown}, {"cjspdqrq", "厂家索赔到期日期", MemberKind::Date},
    {"czy", "操作员", MemberKind::Shown},       {"czrq", "操作时间", MemberKind::Shown},   {"Bz3", "备注", MemberKind::Text},
};

// A field the dataset does not have is skipped silently. Writing needs a dataset in an editing
// state, which the callers see to first.
void putValue(ClientDataSet* ds, const char* field, const QVariant& v) {
    if (Field* f = ds->FindField(QString::fromLatin1(field))) f->SetValue(v);
}

} // namespace

// ---------------------------------------------------------------- the list

Tkhxx_ycwy_f::Tkhxx_ycwy_f()
    : ListForm({.formName = QStringLiteral("khxx_ycwy_f"),
                .caption = kCaption,
                .dataSet = new ClientDataSet(QStringLiteral("khxx_cds")),
                .layoutKey = QStringLiteral("YCWY"),
                .keyFields = QStringLiteral("bh")}) {
    // The dataset is created in the base class initialiser, before this form can serve as a
    // parent; setting the parent here ties its lifetime to the form.
    khxx_cds = dataSet();
    khxx_cds->setParent(this);
    khxx_cds->SetProviderName(QStringLiteral("khgl5_dsp"));
    khxx_cds->SetRemoteServer(dm->main_sktcnt);
    auto edit = [this](const char* label, const char* name) {
        auto* e = addFilter(S(label), new QLineEdit);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    sjh_edit = edit("手机号", "sjh_edit");
    czmc_edit = edit("会员名称", "czmc_edit");
    cph_edit = edit("车牌号", "cph_edit");
    dph_edit = edit("底盘号", "dph_edit");
    fph_edit = edit("发票号", "fph_edit");
    // Builds one date filter and hands its three controls back through the reference parameters.
    // The dates start disabled to match the unticked box, since toggled fires only on a change.
    // The name gives the object names: qsrq becomes qsrq_chk, qsrq1 and qsrq2.
    auto range = [this](const char* label, const char* name, QCheckBox*& check, DBDateEdit*& from, DBDateEdit*& to) {
        check = addFilter(QString(), new QCheckBox(S(label)));
        check->setObjectName(QLatin1String(name) + QStringLiteral("_chk"));
        from = addFilter(S("从"), new DBDateEdit);
        from->setObjectName(QLatin1String(name) + QStringLiteral("1"));
        to = addFilter(S("至"), new DBDateEdit);
        to->setObjectName(QLatin1String(name) + QStringLiteral("2"));
        for (DBDateEdit* d : {from, to}) {
            d->setEnabled(false);
            connect(check, &QCheckBox::toggled, d, &QWidget::setEnabled);
        }
    };
    range("起始日期", "qsrq", qsrq_chk, qsrq1, qsrq2);
    range("结束日期", "jsrq", jsrq_chk, jsrq1, jsrq2);
    range("付款日期", "jfrq", jfrq_chk, jfrq1, jfrq2);

    // The list numbers its rows in 序号 and paints the current row.
    khxx_cds->AddCalcField(QStringLiteral("XH"), FieldType::Integer, 0, S("序号"));
    grid()->setColumns(membershipColumns());
    grid()->setCellPainter(NumberedRowsPainter(QStringLiteral("XH")));

    bsSkinSpeedButton1 = addAction({.caption = S("检索")}, [this] { search(); });
    new_btn = addAction({.caption = S("新建"), .rightCode = QStringLiteral("B020601")}, [this] { newClick(); });
    edit_btn = addAction({.caption = S("修改"), .rightCode = QStringLiteral("B020602")}, [this] { editClick(); });
    bsSkinSpeedButton8 =
        addAction({.caption = S("删除"), .rightCode = QStringLiteral("B020603")}, [this] { deleteClick(); });
    bsSkinSpeedButton5 =
        addAction({.caption = S("导出"), .rightCode = QStringLiteral("B020604")}, [this] { exportClick(); });
    btn_title = addAction({.caption = S("列")}, [this] { ChooseGridColumns(QStringLiteral("YCWY"), grid()); });
    bsSkinSpeedButton3 = addCloseAction(S("关闭"));
    bsSkinSpeedButton2 = addAction({.caption = S("帮助")}, [] {});
    // A double click runs the edit action instead of calling editClick directly, so it takes the
    // same way as the button.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { edit_btn->run(); });
}

Tkhxx_ycwy_f::~Tkhxx_ycwy_f() = default;

void Tkhxx_ycwy_f::firstShown() {
    ListForm::firstShown();
    setWindowTitle(caption());
    // The dates are filled although their boxes are unticked, so ticking a box starts from the
    // range today to today. The text has eight digits, such as 20240315.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    for (DBDateEdit* d : {qsrq1, qsrq2, jsrq1, jsrq2, jfrq1, jfrq2})
        d->setValue(today);
    // YCWY is also the layout key given to ListForm and to the column chooser; the three must stay
    // alike for a chosen layout to be found again.
    LoadGridLayout(QStringLiteral("YCWY"), grid());
    // A connection is attempted only when none is open. If that fails the form stays open with no
    // search done.
    if (!(dm->main_sktcnt && dm->main_sktcnt->connected()) && !ConnectAfterSalesServer()) return;
    RunGuarded([this] { search(); });
}

// The station is bound in every query, whatever the filters hold. A date range takes part only
// while its box is ticked, so the dates preset in firstShown do not narrow the list by themselves.
QueryBuilder Tkhxx_ycwy_f::buildQuery() {
    QueryBuilder q(BxSql("memberships"), {{QStringLiteral("fwzh"), ServiceStationNo}});
    q.optional(QStringLiteral("czmc like :czmc"), QStringLiteral("czmc"), Contains(czmc_edit->text().trimmed()));
    // One parameter serves both phone columns, so a number is found whether it was entered as the
    // first or the second.
    q.optional(QStringLiteral("(Sjh1 like :sjh or Sjh2 like :sjh)"), QStringLiteral("sjh"),
               Contains(sjh_edit->text().trimmed()));
    q.optional(QStringLiteral("dph like :dph"), QStringLiteral("dph"), Contains(dph_edit->text().trimmed()));
    q.optional(QStringLiteral("cph like :cph"), QStringLiteral("cph"), Contains(cph_edit->text().trimmed()));
    q.optional(QStringLiteral("fph like :fph"), QStringLiteral("fph"), Contains(fph_edit->text().trimmed()));
    if (qsrq_chk->isChecked()) q.dateRange(QStringLiteral("qsrq"), qsrq1->value(), qsrq2->value());
    if (jsrq_chk->isChecked()) q.dateRange(QStringLiteral("jsrq"), jsrq1->value(), jsrq2->value());
    if (jfrq_chk->isChecked()) q.dateRange(QStringLiteral("jfrq"), jfrq1->value(), jfrq2->value());
    q.orderBy(QStringLiteral("bh"));
    return q;
}

// The editor stores through its own statements, so whatever the dataset still holds after closing
// was never saved. The row in edit is cancelled first, then the changes already posted locally; a
// new row that was not saved disappears from the list this way.
void Tkhxx_ycwy_f::showEditor() {
    Tkhxx_ycwl_xg_f editor(khxx_cds, this);
    ExecModal(editor);
    if (khxx_cds->State() != dsBrowse) khxx_cds->Cancel();
    if (khxx_cds->ChangeCount() > 0) khxx_cds->CancelUpdates();
}

void Tkhxx_ycwy_f::newClick() {
    // Append needs an open dataset. If nothing has been loaded yet a search opens it, and if that
    // does not succeed no editor is shown.
    if (!khxx_cds->Active()) search();
    if (!khxx_cds->Active()) return;
    khxx_cds->Append();
    showEditor();
}

void Tkhxx_ycwy_f::editClick() {
    if (!HasRows(khxx_cds)) {
        ShowInfo(S("请选择一条记录！"));
        return;
    }
    showEditor();
}

void Tkhxx_ycwy_f::deleteClick() {
    if (!HasRows(khxx_cds)) {
        ShowInfo(S("请选择一条记录。"));
        return;
    }
    // A collected membership has to be revoked first; the check comes before the question so that
    // the user is not asked in vain.
    if (!PolicyText(khxx_cds, "skr").isEmpty()) {
        ShowInfo(S("请先“撤销付款”再进行删除！"));
        return;
    }
    if (AskOkCancel(S("确定删除底盘号为") + PolicyText(khxx_cds, "dph") + S("的信息吗？"), false) != mbOk) return;
    // The station comes from the row itself and not from ServiceStationNo, so the key names
    // exactly the row on screen.
    const Params key{{QStringLiteral("fwzh"), PolicyText(khxx_cds, "fwzh")}, {QStringLiteral("bh"), PolicyText(khxx_cds, "bh")}};
    if (RunSqlBatch(dm->main_sktcnt, {{BxSql("membership_delete"), key}}) != QLatin1String("1")) {
        ShowError(S("删除失败！"));
        return;
    }
    ShowInfo(S("删除成功。"));
    refresh();
}

void Tkhxx_ycwy_f::exportClick() {
    const QString path = SaveFileDialog(QStringLiteral("*.xls"));
    // A blank path ends the export before the export dialog is created.
    if (path.trimmed().isEmpty()) return;
    Tshuchu_f dialog;
    dialog.ExportToAll(grid(), path);
}

// ---------------------------------------------------------------- the edit form

Tkhxx_ycwl_xg_f::Tkhxx_ycwl_xg_f(ClientDataSet* memberships, QWidget* parent) : EntryForm(parent), ds(memberships) {
    setObjectName(QStringLiteral("khxx_ycwl_xg_f"));
    setWindowTitle(kCaption);
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    sk_btn = AddToolAction(this, bar, S("收款"), [this] { collectClick(); });
    help_btn = AddToolAction(this, bar, S("帮助"), [] {});
    Close_btn = AddToolAction(this, bar, S("关闭"), [this] { reject(); });
    save_btn = AddToolAction(this, bar, S("保存"), [this] { saveClick(); });
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    layout->addWidget(new FittingScrollArea(page), 1);
    int n = 0;
    // Each table entry yields a label and a control bound to the dataset, registered in controls_
    // under the field name.
    for (const MemberField& f : kMemberFields) {
        const QString name = QLatin1String(f.field);
        QWidget* c = nullptr;
        if (f.kind == MemberKind::Pick) {
            auto* box = new DBComboBox(page);
            box->setDataField(ds, name);
            box->setListOnly(true);
            c = box;
        } else {
            auto* e = f.kind == MemberKind::Number ? new DigitEdit(page) : new DBEdit(page);
            // The choice above leaves e with the common base type, hence the cast. Digit edits
            // take the point as well, so amounts such as 7.5 can be typed.
            if (auto* d = qobject_cast<DigitEdit*>(e)) d->setExtraChars(QStringLiteral("."));
            e->setDataField(ds, name);
            e->setReadOnly(f.kind == MemberKind::Shown);
            c = e;
            // These six are exactly the inputs amortise() hands to Amortise; an input added there
            // needs its trigger here too. textChanged also fires when the program changes the
            // text, which is why amortise() does its own checks of the dataset state.
            if (name == QLatin1String("qsrq") || name == QLatin1String("jsrq") || name == QLatin1String("hyf") ||
                name == QLatin1String("sxf") || name == QLatin1String("zkje") || name == QLatin1String("ftqsyf"))
                connect(e, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { amortise(); }); });
        }
        c->setObjectName(name);
        controls_.insert(name, c);
        // Labels take the even grid columns and controls the odd ones. The fifth entry, jsr, has n
        // = 4: row 1, label in column 2, control in column 3.
        grid->addWidget(new QLabel(S(f.label), page), n / 3, (n % 3) * 2, Qt::AlignRight);
        grid->addWidget(c, n / 3, (n % 3) * 2 + 1);
        ++n;
        if (f.kind == MemberKind::Date || f.kind == MemberKind::Month) {
            QPushButton* b = AddDateButton(c, ds, name);
            // Connected after AddDateButton has returned, so this slot runs behind click handlers
            // attached in there and sees the value they have stored.
            if (f.kind == MemberKind::Month)
                connect(b, &QPushButton::clicked, this, [this] {
                    // the first amortisation month keeps the picked day's year and month
                    const QString v = text("ftqsyf");
                    // Only a full date is cut, 20240315 to 202403; a value that already has six
                    // digits stays as it is.
                    if (v.size() == 8) putValue(ds, "ftqsyf", v.left(6));
                });
            // Kept because showCollectState has to lock this button separately from its field.
            if (name == QLatin1String("jfrq")) jfrq_btn = b;
        }
        if (name == QLatin1String("dph")) {
            dph_btn = new QPushButton(S("…"), page);
            dph_btn->setObjectName(QStringLiteral("dph_btn"));
            // In a dialog Qt makes push buttons auto-default, so Enter in a field could otherwise
            // open the chooser.
            dph_btn->setAutoDefault(false);
            dph_btn->setMaximumWidth(32); // the chassis number keeps the width of the cell
            PutBesideControl(c, dph_btn);
            connect(dph_btn, &QPushButton::clicked, this, [this] {
                RunGuarded([this] {
                    Txshtxzf chooser(this);
                    chooser.CallerKey = QStringLiteral("khxx_ycwl_xg_f");
                    ExecModal(chooser);
                });
            });
        }
    }
    // The cast is unchecked: it holds only for fields listed as MemberKind::Pick, since the others
    // are edits. Changing the kind of one of the fields below means removing its call here.
    auto pick = [this](const char* name) { return static_cast<DBComboBox*>(controls_.value(QLatin1String(name))); };
    pick("xsbm")->setItems({S("销售部"), S("售后部")});
    pick("lb")->setItems({S("安心无忧"), S("全面无忧")});
    pick("cl")->setItems({S("新车首保"), S("24个月"), S("36个月"), S("36个月以上")});
    pick("nx")->setItems({S("6年/15万公里"), S("7年/16万公里"), S("9年/18万公里")});
    pick("fkfs")->setItems({S("现金"), S("刷卡"), S("其他")});
    // Unlike the fixed lists above, the salespeople are read from the database, by dealer and
    // branch.
    FillOnOpen(pick("xsy"), [] {
        return DistinctValues(BxSql("membership_salespeople"),
                              {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("fgsh"), BranchCode}});
    });
    // Needed for eventFilter to see the focus entering the first amortisation month.
    controls_.value(QStringLiteral("ftqsyf"))->installEventFilter(this);
    watchDataSet(ds);
    setCloseQuestionEnabled(false);
}

QString Tkhxx_ycwl_xg_f::text(const char* field) const {
    return PolicyText(ds, field);
}

void Tkhxx_ycwl_xg_f::firstShown() {
    setWindowTitle(caption());
    // An empty bh marks a membership not yet stored; only such a row gets the defaults.
    if (ds->Active() && text("bh").isEmpty()) {
        // After the list's Append the row is already being inserted, so Edit is called only if the
        // dataset is merely browsing.
        if (ds->State() == dsBrowse) ds->Edit();
        // a new membership belongs to the station the list shows
        putValue(ds, "fwzh", ServiceStationNo);
        putValue(ds, "fc", BranchCode);
        putValue(ds, "xsbm", S("销售部"));
        putValue(ds, "cl", S("新车首保"));
    }
    showCollectState();
}

// Entering an empty first amortisation month proposes the month of the start date, 20240315 giving
// 202403. A value already there is kept, and nothing is written while the dataset is only
// browsing. The event is passed on in either case, so the focus change itself goes ahead.
bool Tkhxx_ycwl_xg_f::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched == controls_.value(QStringLiteral("ftqsyf")) &&
        text("ftqsyf").isEmpty() && text("qsrq").size() == 8 && ds->State() != dsBrowse)
        putValue(ds, "ftqsyf", text("qsrq").left(6));
    return EntryForm::eventFilter(watched, event);
}

void Tkhxx_ycwl_xg_f::amortise() {
    // computing_ turns away calls that arrive while the results are being written. In browse state
    // the texts change because a row is displayed, not edited, so nothing may be recalculated.
    if (computing_ || !ds->Active() || ds->State() == dsBrowse) return;
    const auto field = [this](const char* name) { return ds->FieldByName(QLatin1String(name)).AsString().trimmed(); };
    const std::optional<Amortisation> a = Amortise(
        {field("qsrq"), field("jsrq"), field("hyf"), field("sxf"), field("zkje"), field("ftqsyf")});
    // Without a result the fields keep what they hold.
    if (!a) return;
    computing_ = true;
    putValue(ds, "bhsxfje", a->bhsxfje);
    putValue(ds, "jyje", a->jyje);
    putValue(ds, "qyys", a->qyys);
    // The three values above are written with any result; these four are optional, and one that is
    // absent leaves its field unchanged instead of emptying it.
    if (a->yftje) putValue(ds, "yftje", *a->yftje);
    if (a->ftqsje_sl) putValue(ds, "ftqsje_sl", *a->ftqsje_sl);
    if (a->qsyje) putValue(ds, "qsyje", *a->qsyje);
    if (a->ftjsyf) putValue(ds, "ftjsyf", *a->ftjsyf);
    computing_ = false;
}

void Tkhxx_ycwl_xg_f::showCollectState() {
    const bool collected = ds->Active() && !text("skr").isEmpty();
    sk_btn->setText(collected ? S("撤销收款") : S("收款"));
    // These are the fields the question in collect() declares locked. The edits become read-only,
    // so their text can still be selected and copied; the combo box is no QLineEdit and is
    // disabled instead.
    for (const char* f : {"hyf", "fkfs", "jfrq"}) {
        QWidget* c = controls_.value(QLatin1String(f));
        if (auto* e = qobject_cast<QLineEdit*>(c))
            e->setReadOnly(collected);
        else
            c->setEnabled(!collected);
    }
    // A read-only date edit does not stop its button, which has to be disabled as well.
    jfrq_btn->setEnabled(!collected);
}

void Tkhxx_ycwl_xg_f::saveClick() {
    if (!ds->Active()) return;
    // Recalculated before the checks, so that they and the statement see the current amounts.
    amortise();
    // The required fields depend on whether a payment date and a transfer date are filled in. The
    // first empty one gets the message and the focus, and nothing is written.
    for (const auto& [f, message] : MembershipSaveChecks(!text("jfrq").isEmpty(), !text("zkrq").isEmpty())) {
        if (!text(f).isEmpty()) continue;
        ShowInfo(S(message));
        controls_.value(QLatin1String(f))->setFocus();
        return;
    }
    // The time comes from the server, so the clock of the workstation does not enter the record.
    const QString now = GetServerTimeText();
    if (ds->State() == dsBrowse) ds->Edit();
    putValue(ds, "czy", OperatorName);
    putValue(ds, "czrq", now);
    // Decided before the statement is built: without a number the row is inserted, otherwise
    // updated. The insert also receives year and month cut from the server time; a text beginning
    // 2024-03 gives 202403.
    const bool isNew = text("bh").isEmpty();
    // A new membership draws its number inside the statement that stores it.
    const auto [sql, values] = isNew ? MembershipInsert(ds, ServiceStationNo, now.left(4) + now.mid(5, 2))
                                     : MembershipUpdate(ds);
    const QString answer = RunSqlBatch(dm->main_sktcnt, {{sql, values}});
    // On failure the dataset is left as it is, with the typed values still in the form for another
    // try.
    if (answer != QLatin1String("1")) {
        ShowError(S("保存失败！"));
        return;
    }
    QString bh = text("bh");
    // The number was drawn on the server and is not in the local row, so it is looked up by
    // station and chassis number. This must come before relocate(), which cancels the row that
    // text("dph") reads.
    if (isNew) {
        PrivateQuery q(dm->main_sktcnt, QStringLiteral("tmp_dsp"));
        if (q.open(BxSql("membership_numbers"), {{QStringLiteral("fwzh"), ServiceStationNo}, {QStringLiteral("dph"), text("dph")}}))
            bh = q.text(QStringLiteral("bh"));
    }
    ShowInfo(S("保存成功！"));
    relocate(bh);
}

// Call this only after the batch has succeeded, because it throws away the local changes. Those
// are dropped before reopening, so the row shown afterwards is the stored one. The result is false
// if the dataset did not open or does not contain bh.
bool Tkhxx_ycwl_xg_f::relocate(const QString& bh) {
    if (ds->State() != dsBrowse) ds->Cancel();
    ds->CancelUpdates();
    ReopenQuietly(*ds);
    const bool found = ds->Active() && ds->Locate(QStringLiteral("bh"), bh);
    // skr may have changed on the server, so the button text and the locks are set anew from the
    // row just read.
    if (found) showCollectState();
    return found;
}

// One button serves both directions: skr decides which, and each has its own right, B020605 to
// collect and B020606 to revoke.
void Tkhxx_ycwl_xg_f::collectClick() {
    if (text("skr").isEmpty()) {
        if (CheckCzyQx(QStringLiteral("B020605"))) collect();
    } else if (CheckCzyQx(QStringLiteral("B020606"))) {
        revokeCollect();
    }
}

void Tkhxx_ycwl_xg_f::collect() {
    // The batch is built from the dataset, so its row must match the stored one. A fee typed but
    // not saved leaves the dataset in edit and is refused here, as is a new membership without a
    // number.
    if (ds->State() != dsBrowse || ds->ChangeCount() > 0 || text("bh").isEmpty()) {
        ShowInfo(S("有数据已被修改，请先保存单据，再进行收款！"));
        return;
    }
    for (const auto& [f, message] : {std::pair{"jfrq", "付款日期不能为空！"}, std::pair{"fkfs", "收款方式不能为空！"},
                                     std::pair{"jfdh", "收款单号不能为空！"}}) {
        if (!text(f).isEmpty()) continue;
        ShowInfo(S(message));
        return;
    }
    if (AskOkCancel(S("确定收款吗？\n收款后“会员费”、“收款方式”、“付款日期”将不允许修改。"), false) != mbOk) return;
    // Read now, because relocate() reopens the dataset and needs the number to find the row again.
    const QString bh = text("bh");
    // the ledger row and the collector are written together or not at all
    if (RunSqlBatch(dm->main_sktcnt, CollectBatch(ds, OperatorName, GetServerTimeText())) != QLatin1String("1")) {
        ShowError(S("对不起，收款失败！ "));
        return;
    }
    // The collection is already stored at this point, so a row not found changes only the message.
    // The form then closes, since the dataset may stand on another membership that the next click
    // would act on.
    if (relocate(bh)) {
        ShowInfo(S("收款成功！ "));
    } else {
        ShowInfo(S("收款成功，但重新定位数据失败，请重新打开单据！ "));
        accept();
    }
}

// Reached from collectClick only when skr is filled. The ending follows collect(): a failed batch
// leaves the form as it is, while a row not found after success closes it.
void Tkhxx_ycwl_xg_f::revokeCollect() {
    if (AskOkCancel(S("确定撤销收款吗？"), false) != mbOk) return;
    const QString bh = text("bh");
    if (RunSqlBatch(dm->main_sktcnt, RevokeCollectBatch(ds, GetServerTimeText())) != QLatin1String("1")) {
        ShowError(S("对不起，撤销收款失败！ "));
        return;
    }
    if (relocate(bh)) {
        ShowInfo(S("撤销收款成功！ "));
    } else {
        ShowInfo(S("撤销收款成功，但重新定位数据失败，请重新打开单据！ "));
        accept();
    }
}

} // namespace tarvik
