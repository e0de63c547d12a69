/*
 * Edits one receipt or payment on the current row of the shared dataset dm->cds_htsk. Most boxes
 * are tied to fields through addField, but the direction and the amount are plain widgets:
 * firstShown loads them from je or zcje, and beforeApply writes them back. A save goes from
 * saveReceipt into the base form's save, which uses checkRules, beforeApply and afterSave as its
 * steps. The caller positions the row and sets EntryMode before that, since "new" decides whether
 * a number is drawn.
 */
#include "contracts/kxclnr.h"

#include "contracts/htsk.h"
#include "contracts/htxz.h"
#include "contracts/xshtxj.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/failurewords.h"
#include "prospects/visitforms.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>

namespace tarvik {

namespace {


// Gives the field's values in row order, without empty ones and duplicates. If the query does not
// open the list is empty, which firstShown takes as a sign to keep the items it has.
QStringList column(const char* statement, const char* field) {
    QStringList out;
    PrivateQuery q;
    if (!q.open(HtskSql(statement))) return out;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString v = q.text(QString::fromLatin1(field));
        if (!v.isEmpty() && !out.contains(v)) out << v;
    }
    return out;
}

// The given colour counts only for read-only widgets; an editable one turns white whatever is
// passed.
void colour(QWidget* w, bool readOnly, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, readOnly ? c : QColor(Qt::white));
    w->setPalette(p);
}

} // namespace

Tkxclnrf::Tkxclnrf(QWidget* parent) : DocumentForm(dm->cds_htsk, parent) {
    setObjectName(QStringLiteral("kxclnrf"));
    setWindowTitle(S("款项处理"));
    setSaveWords({.failed = S("保存款项信息失败，请检查网络。"), .saved = S("保存款项信息成功。")});
    SetUpReceiptRecord();
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("toolBar"));
    // The toolbar goes above everything the base form has laid out. This relies on the base's
    // layout being a QBoxLayout, as the cast gives null for any other kind.
    qobject_cast<QBoxLayout*>(layout())->insertWidget(0, bar);
    close_btn = new FormAction(
        {.caption = S("关闭")}, [this] { close(); }, this);
    close_btn->setObjectName(QStringLiteral("close_btn"));
    close_btn->addTo(bar);
    save_btn = new FormAction(
        {.caption = S("保存")}, [this] { saveReceipt(); }, this);
    save_btn->setObjectName(QStringLiteral("save_btn"));
    save_btn->addTo(bar);

    setFieldsPerRow(2);
    htbh_edt = qobject_cast<QLineEdit*>(
        addField({.field = QStringLiteral("htbh"), .label = S("合同编号"), .editor = Editor::Text}));
    htbh_edt->setToolTip(S("双击选择销售合同"));
    OnWidgetEvent(htbh_edt, QEvent::MouseButtonDblClick, [this] { chooseContract(); });
    auto* take = new QPushButton(S("提取"), this);
    take->setObjectName(QStringLiteral("tq_btn"));
    take->setAutoDefault(false);
    connect(take, &QPushButton::clicked, this, [this] { RunGuarded([this] { chooseContract(); }); });
    fieldsLayout()->addWidget(take, 0, 2);
    fklb_cmb = qobject_cast<DBComboBox*>(addField({.field = QStringLiteral("fklb"),
                                                   .label = S("款项类别"),
                                                   .editor = Editor::Combo,
                                                   .required = true,
                                                   .requiredMessage = S("请选择付款类别。")}));
    fklb_cmb->setListOnly(true);
    fklb_cmb->setDropDownFill([] { return column("categories", "lbmc"); });

    auto* direction = new QGroupBox(this);
    direction->setObjectName(QStringLiteral("RadioGroup1"));
    auto* radios = new QHBoxLayout(direction);
    incomeRadio = new QRadioButton(S("收入"), direction);
    expenseRadio = new QRadioButton(S("支出"), direction);
    incomeRadio->setChecked(true);
    radios->addWidget(incomeRadio);
    radios->addWidget(expenseRadio);
    // The two radios share a parent and exclude each other, so the expense one toggles at every
    // change of direction. Listening to it alone runs directionChanged once per change instead of
    // twice.
    connect(expenseRadio, &QRadioButton::toggled, this, [this] { directionChanged(); });
    // The row number is taken before anything is added, so direction (columns 0 and 1) and amount
    // (columns 2 and 3) land side by side on one new row.
    const int row = fieldsLayout()->rowCount();
    fieldsLayout()->addWidget(new QLabel(S("收入/支出"), this), row, 0);
    fieldsLayout()->addWidget(direction, row, 1);
    Edit1 = new DigitEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Lets decimals such as 1250.50 be typed. The box may still end up with text like "1.2.3",
    // which checkRules refuses.
    Edit1->setExtraChars(QStringLiteral("."));
    Edit1->setClipboardKeys(false);
    fieldsLayout()->addWidget(new QLabel(S("金额"), this), row, 2);
    fieldsLayout()->addWidget(Edit1, row, 3);
    setFieldGrid(fieldsLayout());
    // The fields after the two pairs placed by hand.
    auto* rest = new QGridLayout;
    bodyLayout()->insertLayout(0, rest);
    setFieldGrid(rest);
    fkfs_cmb = qobject_cast<DBComboBox*>(addField({.field = QStringLiteral("fkfs"),
                                                   .label = S("付款方式"),
                                                   .editor = Editor::Combo,
                                                   .required = true,
                                                   .requiredMessage = S("请选择付款方式。")}));
    // Fallback items; firstShown replaces them when the server supplies methods.
    fkfs_cmb->setItems({S("现金"), S("支票"), S("银行贷款")});
    fkfs_cmb->setListOnly(true);
    fkfs_cmb->setDropDownFill([] { return column("methods", "mc"); });
    connect(fkfs_cmb, &DBComboBox::valueChosen, this, [this] { Edit1->setFocus(); });
    // Required for both directions: directionChanged renames the label, but the field behind it
    // stays skr.
    addField({.field = QStringLiteral("skr"),
              .label = S("收款人"),
              .editor = Editor::Text,
              .required = true,
              .requiredMessage = S("经办人不能为空，请重输。")});
    addField({.field = QStringLiteral("fkr"), .label = S("付款人"), .editor = Editor::Text});
    addField({.field = QStringLiteral("pzh"), .label = S("凭证号"), .editor = Editor::Text});
    addField({.field = QStringLiteral("zy"), .label = S("摘要"), .editor = Editor::Text});
    addField({.field = QStringLiteral("memo"), .label = S("备注"), .editor = Editor::Memo});
}

// Reaches nested widgets too, because findChildren searches recursively. Passing false makes all
// of these edits and lists editable, whatever their state was before, so single exceptions have to
// be set again afterwards.
void Tkxclnrf::SetEditsReadOnly(bool readOnly, const QColor& c) {
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        // An editable combo box owns an inner line edit. It is left out here because the combo is
        // enabled or disabled as a whole below.
        if (qobject_cast<QComboBox*>(e->parentWidget())) continue;
        e->setReadOnly(readOnly);
        colour(e, readOnly, c);
    }
    for (QComboBox* b : findChildren<QComboBox*>()) {
        b->setEnabled(!readOnly);
        colour(b, readOnly, c);
    }
    for (QPlainTextEdit* m : findChildren<QPlainTextEdit*>()) {
        m->setReadOnly(readOnly);
        colour(m, readOnly, c);
    }
}

// Locks everything first and then reopens the two fields; the other way round they would be locked
// again. Both fields must exist on the form, since colour uses the widget without a null test.
void Tkxclnrf::LockForPaymentForm() {
    SetEditsReadOnly(true, QColor(Qt::lightGray));
    for (const char* f : {"zy", "memo"}) {
        QWidget* w = control(QString::fromLatin1(f));
        // One loop serves two widget types: the cast that does not match gives null and is
        // skipped.
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(false);
        if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->setReadOnly(false);
        colour(w, false, Qt::white);
    }
    // SetEditsReadOnly does not touch radio buttons, so the direction is locked separately.
    incomeRadio->setEnabled(false);
    expenseRadio->setEnabled(false);
}

// Runs after the caller has positioned the row, which the constructor cannot count on. The lists
// are refreshed even when there is no row; direction and amount need one.
void Tkxclnrf::firstShown() {
    const QStringList categories = column("categories", "lbmc");
    if (!categories.isEmpty()) fklb_cmb->setItems(categories);
    const QStringList methods = column("methods", "mc");
    if (!methods.isEmpty()) fkfs_cmb->setItems(methods);
    ClientDataSet* r = dm->cds_htsk;
    if (!r->Active() || r->IsEmpty()) return;
    const double je = AmountOf(r, "je");
    // A positive je means income; otherwise the row is shown as an expense with zcje. With je 0
    // and zcje 300 the expense radio is checked and the box shows 300.
    if (je > 0) {
        incomeRadio->setChecked(true);
        Edit1->setText(r->FieldByName(QStringLiteral("je")).AsString());
    } else {
        expenseRadio->setChecked(true);
        Edit1->setText(r->FieldByName(QStringLiteral("zcje")).AsString());
    }
    // Checking a radio that is already checked emits no signal, so the labels are brought in line
    // explicitly.
    directionChanged();
}

// Only the captions change places. A name already typed stays in its field, so for an expense fkr
// is captioned 收款人 and skr 付款人.
void Tkxclnrf::directionChanged() {
    const bool out = expenseRadio->isChecked();
    label(QStringLiteral("fkr"))->setText(out ? S("收款人") : S("付款人"));
    label(QStringLiteral("skr"))->setText(out ? S("付款人") : S("收款人"));
}

// The status text is set before the search so that the chooser opens with delivered contracts
// already listed. Nothing is read back here once it closes.
void Tkxclnrf::chooseContract() {
    Txshtxzf chooser(this);
    chooser.CallerKey = QStringLiteral("kxclnrf");
    chooser.ComboBox1->setText(S("已交车"));
    chooser.search_spbtnClick();
    ExecModal(chooser);
}

// The platform's save: category, method and handler required in their own words, the amount checked,
// the number drawn after the checks (a number not drawn stops the save), the outcome told in its words.
void Tkxclnrf::saveReceipt() {
    // With the dataset closed, 保存 does nothing and shows no message.
    if (!dm->cds_htsk->Active()) return;
    save();
}

bool Tkxclnrf::checkRules() {
    const QString amountText = Edit1->text().trimmed();
    bool ok = false;
    if (!amountText.isEmpty()) amountText.toDouble(&ok);
    if (ok) return true;
    ShowInfo(amountText.isEmpty() ? S("金额不能为空，请重输。") : S("金额输入格式不对，请重输。"));
    Edit1->setFocus();
    return false;
}

// Fills in what the bound boxes do not carry and posts the row. For a mode other than "new" the
// number, dealer, time and operator stay as they are.
void Tkxclnrf::beforeApply() {
    ClientDataSet* r = dm->cds_htsk;
    // Field values can be set only in an edit or insert state; a freshly appended row is already
    // in one and must not be put into Edit.
    if (r->State() != dsEdit && r->State() != dsInsert) r->Edit();
    if (EntryMode == QLatin1String("new")) {
        QString number, date, time;
        // Both server calls come before the first field is set, so a failure leaves the row
        // without a half-filled heading. stopSave and the return then keep it from being posted.
        try {
            GetServerDate(&date, &time);
            number = DrawReceiptNo(u'H');
        } catch (const Error&) {
            ShowInfo(FailureWords(S("生成流水号失败，请检查网络。")));
            stopSave();
            return;
        }
        r->FieldByName(QStringLiteral("zyh")).SetAsString(number);
        r->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
        r->FieldByName(QStringLiteral("fksj")).SetAsString(date + time);
        r->FieldByName(QStringLiteral("czy")).SetAsString(OperatorName);
    }
    // The amount box is not bound to a field, so this is where its value reaches the row: 300.50
    // as an expense goes into zcje, as income into je.
    r->FieldByName(expenseRadio->isChecked() ? QStringLiteral("zcje") : QStringLiteral("je"))
        .SetAsFloat(Edit1->text().trimmed().toDouble());
    r->Post();
}

// The key is read before Close, because the current row is gone afterwards. Reopening fetches the
// rows anew and loses the position, so Locate returns to the saved receipt for the forms that
// share this dataset.
void Tkxclnrf::afterSave() {
    ClientDataSet* r = dm->cds_htsk;
    const QString zyh = r->FieldByName(QStringLiteral("zyh")).AsString();
    r->Close();
    r->Open();
    r->Locate(QStringLiteral("zyh"), zyh);
}

} // namespace tarvik
