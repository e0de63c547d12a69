/*
 * Small dialogs that finish one item line right after it was picked: the operator sets price,
 * quantity, gift mark and remark, then keeps the line or has it removed. A common base builds the
 * controls, and each subclass binds them to its dataset when first shown, then does its own work
 * on confirm and cancel. The controls edit the dataset's current row directly, so the opener must
 * have positioned the dataset on the line. For decorations the caller's mode selects the dataset,
 * the checks and the totals that follow.
 */
#include "decorations/xszsbj.h"

#include "core/datam.h"
#include "core/siteprofiles.h"
#include "decorations/zsrules.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The kind is stored in `lb` as this very text, so reading and writing must use the same two
// constants.
const QString kGift = QStringLiteral("赠送");
const QString kBought = QStringLiteral("购买");

// A dataset without lines answers false, which leaves the gift box clear.
bool currentIsGift(const ClientDataSet* ds) {
    return HasLines(ds) && ds->FieldByName(QStringLiteral("lb")).AsString().trimmed() == kGift;
}

// The two checks of a confirmed line; false after the message.
bool lineComplete(ClientDataSet& ds) {
    // Spaces alone count as blank, whereas a typed 0 passes. The price is checked first, so with
    // both missing only the price message appears.
    auto blank = [&](const char* f) { return ds.FieldByName(QLatin1String(f)).AsString().trimmed().isEmpty(); };
    if (blank("zkj")) {
        MessageBox(S("结算价不能为空。"), S("提示"), MsgIcon::Information);
        return false;
    }
    if (blank("sl")) {
        MessageBox(S("数量不能为空。"), S("提示"), MsgIcon::Information);
        return false;
    }
    return true;
}

// Leaves the row in edit state; the callers post it afterwards.
void setKind(ClientDataSet& ds, bool gift) {
    EditRow(ds);
    ds.FieldByName(QStringLiteral("lb")).SetAsString(gift ? kGift : kBought);
}

} // namespace

// Every line whose kind is not the gift text counts, also one with no kind at all. A bought line
// of 100 × 2, a gift of 50 × 1 and an unmarked line of 30 × 1 give 230. The scan leaves the line
// cursor at the end, so callers must be done with the current line first.
void TotalPackageAmount(ClientDataSet& lines, ClientDataSet& header) {
    lines.CheckBrowseMode();
    double total = 0;
    for (lines.First(); !lines.Eof(); lines.Next())
        if (lines.FieldByName(QStringLiteral("lb")).AsString().trimmed() != kGift)
            total += Amount(lines, "zkj") * Amount(lines, "sl");
    EditRow(header);
    header.FieldByName(QStringLiteral("lbje")).SetAsFloat(total);
}

// --- both line editors

LineEditorForm::LineEditorForm(const char* formName, const QString& caption, const char* codeField,
                               QWidget* parent)
    : EntryForm(parent), codeField_(QLatin1String(codeField)) {
    setObjectName(QLatin1String(formName));
    setWindowTitle(caption);
    setCloseQuestionEnabled(false);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    int row = 0;
    // The fields are created without a dataset, since the opener sets the mode only after
    // construction; bindTo connects them on first show.
    auto edit = [&](const QString& name, const QString& label, bool readOnly) {
        auto* e = new DBEdit(this);
        e->setObjectName(name);
        e->setReadOnly(readOnly);
        grid->addWidget(new QLabel(label, this), row, 0, Qt::AlignRight);
        grid->addWidget(e, row++, 1);
        return e;
    };
    code = edit(codeField_, S("编号"), true);
    mc = edit(QStringLiteral("mc"), S("名称"), true);
    xsj = edit(QStringLiteral("xsj"), S("原价"), true);
    zkj = edit(QStringLiteral("zkj"), S("结算价"), false);
    sl = edit(QStringLiteral("sl"), S("数量"), false);
    CheckBox1 = new QCheckBox(S("赠送"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    grid->addWidget(CheckBox1, row++, 1);
    memo = new DBMemo(this);
    memo->setObjectName(QStringLiteral("memo"));
    grid->addWidget(new QLabel(S("备注"), this), row, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(memo, row++, 1);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch();
    okButton = new QPushButton(S("确定"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton = new QPushButton(S("取消"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    for (QPushButton* b : {okButton, cancelButton}) {
        // Push buttons in a dialog are automatic defaults otherwise, and pressing Enter in a field
        // could then confirm or remove the line.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // Both handlers are virtual and looked up at the click, so the subclass's version runs
    // although the connection is made in the base constructor.
    connect(okButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { okClick(); }); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { cancelClick(); }); });
}

bool LineEditorForm::gift() const {
    return CheckBox1->isChecked();
}

void LineEditorForm::setGift(bool on) {
    // Remembers that the opener decided, even if it decided on false; without the flag bindTo
    // could not tell that from an untouched box and would take the line's own kind.
    giftSet_ = true;
    CheckBox1->setChecked(on);
}

void LineEditorForm::bindTo(ClientDataSet* ds) {
    // With no dataset the fields simply stay unconnected, which covers a mode whose target was not
    // set.
    if (!ds) return;
    code->setDataField(ds, codeField_);
    mc->setDataField(ds, QStringLiteral("mc"));
    xsj->setDataField(ds, QStringLiteral("xsj"));
    zkj->setDataField(ds, QStringLiteral("zkj"));
    sl->setDataField(ds, QStringLiteral("sl"));
    memo->setDataField(ds, QStringLiteral("memo"));
    if (!giftSet_) CheckBox1->setChecked(currentIsGift(ds));
}

// --- 装潢项目

Txszsbjf::Txszsbjf(QWidget* parent) : LineEditorForm("xszsbjf", S("装潢项目"), "zsdm", parent) {
    zsdm = code;
}

// The two modes with their own dataset take it from `TargetDataSet`; the cast gives null if that
// is unset or of another type. All other modes, the empty one included, work on the contract's
// lines.
ClientDataSet* Txszsbjf::lines() const {
    if (CallerForm == QLatin1String("jplb") || CallerForm == QLatin1String("kcclzs"))
        return qobject_cast<ClientDataSet*>(TargetDataSet);
    return dm->cds_xszs;
}

void Txszsbjf::firstShown() {
    bindTo(lines());
    // A contract line whose accessories the accessory department confirmed is only looked at.
    if (CallerForm.isEmpty() && CurrentContractText("ypqrzt") == QLatin1String("1")) {
        okButton->hide();
        cancelButton->hide();
    }
    // Hiding leaves the box's state alone, and okClick still writes the line's kind from it. A
    // gift line therefore stays a gift on sites that do not show the box.
    if (!CurrentSiteProfile().decorationQuoteGift) CheckBox1->hide();
    okButton->setFocus();
}

// Each mode has its own conditions. A missing line or a failed check returns without closing, so
// the operator can correct the entry.
void Txszsbjf::okClick() {
    ClientDataSet* ds = lines();
    if (CallerForm == QLatin1String("jplb")) {
        auto* header = qobject_cast<ClientDataSet*>(HeaderDataSet);
        if (!HasLines(ds)) return;
        if (!lineComplete(*ds)) return;
        setKind(*ds, CheckBox1->isChecked());
        ds->Post();
        // Runs after the post, so that the total includes the line just confirmed.
        if (header) TotalPackageAmount(*ds, *header);
        accept();
        return;
    }
    // A stock vehicle's line is only posted: price and quantity may be blank and the kind is not
    // touched.
    if (CallerForm == QLatin1String("kcclzs")) {
        if (!HasLines(ds)) return;
        ds->CheckBrowseMode();
        accept();
        return;
    }
    if (!HasContract(dm->cds_xsht) || !HasLines(ds)) return;
    if (!lineComplete(*ds)) return;
    setKind(*ds, CheckBox1->isChecked());
    ds->Post();
    // Only the change form has the contract's decoration totals brought up to date from here.
    if (CallerForm == QLatin1String("xshtzhxgf")) ChangeDecorationTotals();
    accept();
}

// Cancelling takes the picked line away again instead of just undoing the typing. A row never
// posted is cancelled, one already posted is deleted; the stock picker posts its line before it
// opens this editor, so its lines take the second way. The modes on a contract's lines need a
// contract as well.
void Txszsbjf::cancelClick() {
    ClientDataSet* ds = lines();
    if (CallerForm.isEmpty() || CallerForm == QLatin1String("xshtzhxgf"))
        if (!HasContract(dm->cds_xsht)) return;
    if (!HasLines(ds)) return;
    if (ds->State() == dsInsert)
        ds->Cancel();
    else
        ds->Delete();
    // The removed line may have been part of the package amount, so it is totalled again.
    if (CallerForm == QLatin1String("jplb"))
        if (auto* header = qobject_cast<ClientDataSet*>(HeaderDataSet)) TotalPackageAmount(*ds, *header);
    reject();
}

// --- 其它项目

Tshxmbjf::Tshxmbjf(QWidget* parent) : LineEditorForm("shxmbjf", S("其它项目"), "xmdm", parent) {
    xmdm = code;
}

void Tshxmbjf::firstShown() {
    bindTo(dm->cds_shxm);
    okButton->setFocus();
}

// Unlike a decoration line, this one is not checked for a blank price or quantity. The totals run
// after the post because they have to see the confirmed line.
void Tshxmbjf::okClick() {
    ClientDataSet* ds = dm->cds_shxm;
    if (!HasContract(dm->cds_xsht) || !HasLines(ds)) return;
    setKind(*ds, CheckBox1->isChecked());
    ds->Post();
    RunOtherItemTotals();
    accept();
}

void Tshxmbjf::cancelClick() {
    ClientDataSet* ds = dm->cds_shxm;
    if (!HasContract(dm->cds_xsht) || !HasLines(ds)) return;
    if (ds->State() == dsInsert)
        ds->Cancel();
    else
        ds->Delete();
    reject();
}

} // namespace tarvik
