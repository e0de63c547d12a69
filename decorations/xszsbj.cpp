#include "decorations/xszsbj.h"

#include "core/datam.h"
#include "core/pub.h"
#include "decorations/zsrules.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {

const QString kGift = QStringLiteral("赠送");
const QString kBought = QStringLiteral("购买");

// The common layout of both line editors.
struct LineControls {
    DBEdit *code, *name, *price, *settlement, *quantity;
    DBMemo* memo;
    QCheckBox* gift;
    QPushButton *ok, *cancel;
};

LineControls buildLineEditor(QDialog* form, const QString& codeName) {
    LineControls c{};
    auto* layout = new QVBoxLayout(form);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    int row = 0;
    auto edit = [&](const char* name, const QString& label, bool readOnly) {
        auto* e = new DBEdit(form);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        grid->addWidget(new QLabel(label, form), row, 0, Qt::AlignRight);
        grid->addWidget(e, row++, 1);
        return e;
    };
    c.code = edit(codeName.toLatin1().constData(), S("编号"), true);
    c.name = edit("mc", S("名称"), true);
    c.price = edit("xsj", S("原价"), true);
    c.settlement = edit("zkj", S("结算价"), false);
    c.quantity = edit("sl", S("数量"), false);
    c.gift = new QCheckBox(S("赠送"), form);
    c.gift->setObjectName(QStringLiteral("CheckBox1"));
    grid->addWidget(c.gift, row++, 1);
    c.memo = new DBMemo(form);
    c.memo->setObjectName(QStringLiteral("memo"));
    grid->addWidget(new QLabel(S("备注"), form), row, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(c.memo, row++, 1);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch();
    c.ok = new QPushButton(S("确定"), form);
    c.ok->setObjectName(QStringLiteral("okButton"));
    c.cancel = new QPushButton(S("取消"), form);
    c.cancel->setObjectName(QStringLiteral("cancelButton"));
    for (QPushButton* b : {c.ok, c.cancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    return c;
}

void bindLine(const LineControls& c, ClientDataSet* ds, const QString& codeField) {
    c.code->setDataField(ds, codeField);
    c.name->setDataField(ds, QStringLiteral("mc"));
    c.price->setDataField(ds, QStringLiteral("xsj"));
    c.settlement->setDataField(ds, QStringLiteral("zkj"));
    c.quantity->setDataField(ds, QStringLiteral("sl"));
    c.memo->setDataField(ds, QStringLiteral("memo"));
}

bool currentIsGift(const ClientDataSet* ds) {
    return HasLines(ds) && ds->FieldByName(QStringLiteral("lb")).AsString().trimmed() == kGift;
}

// The two checks of a confirmed line; false after the message.
bool lineComplete(ClientDataSet& ds) {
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

void setKind(ClientDataSet& ds, bool gift) {
    EditRow(ds);
    ds.FieldByName(QStringLiteral("lb")).SetAsString(gift ? kGift : kBought);
}

} // namespace

void TotalPackageAmount(ClientDataSet& lines, ClientDataSet& header) {
    lines.CheckBrowseMode();
    double total = 0;
    for (lines.First(); !lines.Eof(); lines.Next())
        if (lines.FieldByName(QStringLiteral("lb")).AsString().trimmed() != kGift)
            total += Amount(lines, "zkj") * Amount(lines, "sl");
    EditRow(header);
    header.FieldByName(QStringLiteral("lbje")).SetAsFloat(total);
}

// --- 装潢项目

Txszsbjf::Txszsbjf(QWidget* parent) : EntryForm(parent) {
    setObjectName(QStringLiteral("xszsbjf"));
    setWindowTitle(S("装潢项目"));
    setCloseQuestionEnabled(false);
    const LineControls c = buildLineEditor(this, QStringLiteral("zsdm"));
    zsdm = c.code;
    mc = c.name;
    xsj = c.price;
    zkj = c.settlement;
    sl = c.quantity;
    memo = c.memo;
    CheckBox1 = c.gift;
    okButton = c.ok;
    cancelButton = c.cancel;
    connect(okButton, &QPushButton::clicked, this, [this] { okClick(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancelClick(); });
}

ClientDataSet* Txszsbjf::lines() const {
    if (CallerForm == QLatin1String("jplb") || CallerForm == QLatin1String("kcclzs"))
        return qobject_cast<ClientDataSet*>(TargetDataSet);
    return dm->cds_xszs;
}

bool Txszsbjf::gift() const {
    return CheckBox1->isChecked();
}

void Txszsbjf::setGift(bool on) {
    giftSet_ = true;
    CheckBox1->setChecked(on);
}

void Txszsbjf::bindControls() {
    ClientDataSet* ds = lines();
    if (!ds) return;
    LineControls c{zsdm, mc, xsj, zkj, sl, memo, CheckBox1, okButton, cancelButton};
    bindLine(c, ds, QStringLiteral("zsdm"));
    if (!giftSet_) CheckBox1->setChecked(currentIsGift(ds));
}

void Txszsbjf::firstShown() {
    bindControls();
    // A contract line whose accessories the accessory department confirmed is only looked at.
    if (CallerForm.isEmpty() && CurrentContractText("ypqrzt") == QLatin1String("1")) {
        okButton->hide();
        cancelButton->hide();
    }
    if (SiteCompanyName == QLatin1String("Orlesk")) CheckBox1->hide();
    okButton->setFocus();
}

void Txszsbjf::okClick() {
    ClientDataSet* ds = lines();
    if (CallerForm == QLatin1String("jplb")) {
        auto* header = qobject_cast<ClientDataSet*>(HeaderDataSet);
        if (!HasLines(ds)) return;
        if (!lineComplete(*ds)) return;
        setKind(*ds, CheckBox1->isChecked());
        ds->Post();
        if (header) TotalPackageAmount(*ds, *header);
        accept();
        return;
    }
    if (CallerForm == QLatin1String("kcclzs")) {
        if (!HasLines(ds)) return;
        ds->CheckBrowseMode();
        accept();
        return;
    }
    if (!HasLines(dm->cds_xsht) || !HasLines(ds)) return;
    if (!lineComplete(*ds)) return;
    setKind(*ds, CheckBox1->isChecked());
    ds->Post();
    if (CallerForm == QLatin1String("xshtzhxgf")) ChangeDecorationTotals();
    accept();
}

void Txszsbjf::cancelClick() {
    ClientDataSet* ds = lines();
    if (CallerForm.isEmpty() || CallerForm == QLatin1String("xshtzhxgf"))
        if (!HasLines(dm->cds_xsht)) return;
    if (!HasLines(ds)) return;
    if (ds->State() == dsInsert)
        ds->Cancel();
    else
        ds->Delete();
    if (CallerForm == QLatin1String("jplb"))
        if (auto* header = qobject_cast<ClientDataSet*>(HeaderDataSet)) TotalPackageAmount(*ds, *header);
    reject();
}

// --- 其它项目

Tshxmbjf::Tshxmbjf(QWidget* parent) : EntryForm(parent) {
    setObjectName(QStringLiteral("shxmbjf"));
    setWindowTitle(S("其它项目"));
    setCloseQuestionEnabled(false);
    const LineControls c = buildLineEditor(this, QStringLiteral("xmdm"));
    xmdm = c.code;
    mc = c.name;
    xsj = c.price;
    zkj = c.settlement;
    sl = c.quantity;
    memo = c.memo;
    CheckBox1 = c.gift;
    okButton = c.ok;
    cancelButton = c.cancel;
    bindLine(c, dm->cds_shxm, QStringLiteral("xmdm"));
    connect(okButton, &QPushButton::clicked, this, [this] { okClick(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancelClick(); });
}

bool Tshxmbjf::gift() const {
    return CheckBox1->isChecked();
}

void Tshxmbjf::setGift(bool on) {
    giftSet_ = true;
    CheckBox1->setChecked(on);
}

void Tshxmbjf::firstShown() {
    if (!giftSet_) CheckBox1->setChecked(currentIsGift(dm->cds_shxm));
    okButton->setFocus();
}

void Tshxmbjf::okClick() {
    ClientDataSet* ds = dm->cds_shxm;
    if (!HasLines(dm->cds_xsht) || !HasLines(ds)) return;
    setKind(*ds, CheckBox1->isChecked());
    ds->Post();
    RunOtherItemTotals();
    accept();
}

void Tshxmbjf::cancelClick() {
    ClientDataSet* ds = dm->cds_shxm;
    if (!HasLines(dm->cds_xsht) || !HasLines(ds)) return;
    if (ds->State() == dsInsert)
        ds->Cancel();
    else
        ds->Delete();
    reject();
}

} // namespace tarvik
