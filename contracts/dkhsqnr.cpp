/*
 * Builds the form for one fleet application and drives its saving and its review. Header fields
 * are bound to the current row of the master dataset and purchase lines to the set nested in it,
 * so the handlers edit those datasets and leave the storing to the save. The opener has to set
 * EditMode between construction and showing, because firstShown, chooseAttachmentClick and
 * beforeApply decide by it. The base class's save calls back into checkRules, which may refuse,
 * then beforeApply, which uploads and numbers, and afterSave once the data is stored. reviewClick
 * goes the same way: it only prepares the row, and the operator still has to save.
 */
#include "contracts/dkhsqnr.h"

#include "contracts/htfollowsql.h"
#include "contracts/kpfj.h"
#include "contracts/prompts.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/sjxz.h"
#include "pricing/pricetree.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "prospects/visitforms.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvik {

using prompts::ask;
using prompts::tell;

namespace {

// Only the digits and Enter are typed into these boxes: any other character, Backspace too, beeps
// and is dropped. Keys that type nothing (arrows, Delete) keep their effect.
class DigitKeysOnly : public QObject {
  public:
    // The box is the filter's parent as well as its target, so Qt destroys the filter together
    // with the box and nobody has to keep a pointer to it.
    explicit DigitKeysOnly(QLineEdit* box) : QObject(box) { box->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Delete and Enter are let through before the text is looked at, because their key events
        // can carry a control character that the digit test below would reject.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Delete) return false;
        const QString typed = key->text();
        if (typed.isEmpty()) return false;
        // The whole text of the event is tested, since one key event may carry several characters:
        // "12" passes, while "1a" is dropped entirely, its digit included.
        for (const QChar c : typed)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                Beep();
                return true;
            }
        return false;
    }
};

void digitsOnly(QLineEdit* e) {
    new DigitKeysOnly(e);
}

} // namespace

Tdkhsqnrf::Tdkhsqnrf(QWidget* parent) : DocumentForm(dm2->cds_dkhsq, parent) {
    setObjectName(QStringLiteral("dkhsqnrf"));
    setWindowTitle(S("大客户申请报告"));
    setSaveWords({.failed = S("信息保存失败，请重试。"), .saved = S("信息保存成功。")});
    // The nested set can only be fetched from an open master. With a closed one lines stays null,
    // which is why the methods using it test it first.
    lines = master()->Active() ? master()->NestedDataSet(QStringLiteral("dkhsqnr")) : nullptr;
    Close_btn = addAction({.caption = S("关闭")}, [this] { reject(); });
    save_btn = addAction({.caption = S("保存")}, [this] { save_btnClick(); });
    review_btn = addAction({.caption = S("审核")}, [this] { reviewClick(); });
    // Saving stays off until firstShown has looked at EditMode and the state of the row, neither
    // of which can be judged here, as the opener sets EditMode after construction.
    save_btn->setEnabled(false);
    review_btn->setVisible(false);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    bodyLayout()->addWidget(Pages, 1);
    auto* apply = new QWidget;
    auto* applyGrid = new QGridLayout(apply);
    Pages->addTab(apply, S("大客户政策申请表"));
    setFieldsPerRow(2);
    setFieldGrid(applyGrid);
    // `required`: the words of an empty required field.
    const auto field = [this](const char* f, const char* label, const char* required = nullptr,
                              bool readOnly = false, Editor editor = Editor::Text, QStringList codes = {}) {
        return addField({.field = QString::fromLatin1(f),
                         .label = S(label),
                         .editor = editor,
                         .required = required != nullptr,
                         .codes = std::move(codes),
                         .readOnly = readOnly,
                         .requiredMessage = required ? S(required) : QString()});
    };
    // The date cannot be typed; the "..." button added next writes it into the row through the
    // date picker.
    field("rq", "申请日期", nullptr, true);
    AddFieldButton(this, QStringLiteral("rq"), QStringLiteral("..."),
                   [this] { PickDateInto(*master(), QStringLiteral("rq"), this); });
    field("jxsjc", "申请单位", nullptr, true);
    field("gmdwmc", "购买单位", "购买单位不允许为空。");
    field("dwxz", "单位性质", nullptr, false, Editor::Combo,
          {S("政府"), S("公检法"), S("国企"), S("民企"), S("私企"), S("三资"), S("个人"), S("租赁"),
           S("其他")});
    // The listed kinds are suggestions: with list-only off, the operator may type another one.
    if (auto* kind = qobject_cast<DBComboBox*>(control(QStringLiteral("dwxz")))) kind->setListOnly(false);
    field("address", "联系地址", "联系地址不允许为空。");
    field("gmdwdm", "组织机构代码");
    field("customer_name", "用户联系人", "用户联系人不允许为空。");
    field("customer_position", "职位");
    if (auto* postcode = qobject_cast<QLineEdit*>(field("postcode", "邮编"))) digitsOnly(postcode);
    field("customer_tele", "电话", "用户联系电话不允许为空。");
    field("customer_fax", "传真");
    field("gcyt", "本次购车用途");
    field("czymc", "操作员", nullptr, true);
    // Shows the stored name of the uploaded file, which beforeApply writes. The local path chosen
    // for the next upload is kept apart in attachmentEdit, which is not bound to a field.
    field("url", "附件", nullptr, true);
    attachmentEdit = new QLineEdit(apply);
    attachmentEdit->setObjectName(QStringLiteral("attachmentEdit"));
    attachmentEdit->setReadOnly(true);
    chooseAttachment = new QPushButton(S("选择附件"), apply);
    chooseAttachment->setObjectName(QStringLiteral("chooseAttachment"));
    chooseAttachment->setAutoDefault(false);
    connect(chooseAttachment, &QPushButton::clicked, this, [this] { RunAction({}, [this] { chooseAttachmentClick(); }); });
    // Row numbers start at 0, so rowCount is the first row below the fields placed so far. It must
    // be read after the last of them, or the attachment row and the notes under it would cover
    // fields.
    const int at = applyGrid->rowCount();
    applyGrid->addWidget(attachmentEdit, at, 1);
    applyGrid->addWidget(chooseAttachment, at, 2);
    auto* notes = Notes = new QTabWidget(apply);
    notes->setObjectName(QStringLiteral("Notes"));
    applyGrid->addWidget(notes, at + 1, 0, 1, 6);
    // Adds a tab and makes its grid the target of the field calls that follow, so the order of the
    // notePage and field calls below decides which tab a field lands on.
    const auto notePage = [this, notes](const char* caption) {
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        notes->addTab(page, S(caption));
        setFieldGrid(grid);
    };
    notePage("申报简述");
    field("item_des", "申报简述", nullptr, false, Editor::Memo);
    notePage("审核");
    field("swdbxm", "审核人", nullptr, true);
    field("swdbclrq", "审核日期", nullptr, true);
    // Created read-only like the other review fields; reviewClick unlocks this one for the
    // reviewer.
    field("swdbyj", "审核意见", nullptr, true);
    notePage("审批");
    field("xsjlclyj", "审批意见", nullptr, true);
    field("xsjlxm", "审批人", nullptr, true);
    field("xsjlclrq", "审批日期", nullptr, true);
    // Ends the redirection, so that a field added later does not land on the last notes tab.
    setFieldGrid(nullptr);

    auto* plan = new QWidget;
    auto* planLayout = new QVBoxLayout(plan);
    Pages->addTab(plan, S("计划购车明细"));
    auto* entry = new QGridLayout;
    planLayout->addLayout(entry);
    const auto comboBox = [plan](const char* name) {
        auto* b = new DBComboBox(plan);
        b->setObjectName(QString::fromLatin1(name));
        b->setListOnly(false);
        return b;
    };
    const auto lineEdit = [plan](const char* name) {
        auto* e = new QLineEdit(plan);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    carBox = comboBox("carBox");
    // The three lists narrow one another: series by dealer, models by series, colours by series
    // and model. Each callback reads the boxes when it runs, not when the form is built, so a list
    // follows the choice made before it. Changing the series does not clear a model or colour
    // already entered.
    carBox->setDropDownFill([] {
        return DistinctValues(HtFollowSql("price_list_series"), {{QStringLiteral("jxsh"), Contains(DealerCode)}});
    });
    modelBox = comboBox("modelBox");
    modelBox->setDropDownFill([this] {
        return DistinctValues(HtFollowSql("price_list_models"), {{QStringLiteral("cx"), carBox->text().trimmed()}});
    });
    colourBox = comboBox("colourBox");
    colourBox->setDropDownFill([this] {
        return DistinctValues(HtFollowSql("price_list_colours"),
                               {{QStringLiteral("cx"), carBox->text().trimmed()}, {QStringLiteral("xh"), modelBox->text().trimmed()}});
    });
    numEdit = lineEdit("numEdit");
    priceEdit = lineEdit("priceEdit");
    digitsOnly(numEdit);
    digitsOnly(priceEdit);
    supplyEdit = lineEdit("supplyEdit");
    memoEdit = lineEdit("memoEdit");
    const std::pair<const char*, QWidget*> entries[] = {{"车系*", carBox},    {"型号*", modelBox},    {"颜色*", colourBox},
                                                        {"数量*", numEdit},   {"价格*（单位：元）", priceEdit},
                                                        {"供货期", supplyEdit}, {"配置要求", memoEdit}};
    int i = 0;
    // Four caption and editor pairs go on a row, each pair taking two columns. The supply date has
    // i = 5, so it gets row 5 / 4 = 1, its caption column (5 % 4) * 2 = 2 and its editor column 3.
    for (const auto& [caption, w] : entries) {
        entry->addWidget(new QLabel(S(caption), plan), i / 4, (i % 4) * 2);
        entry->addWidget(w, i / 4, (i % 4) * 2 + 1);
        ++i;
    }
    auto* buttons = new QHBoxLayout;
    planLayout->addLayout(buttons);
    addLine = new QPushButton(S("增加"), plan);
    addLine->setObjectName(QStringLiteral("addLine"));
    addLine->setAutoDefault(false);
    deleteLine = new QPushButton(S("删除"), plan);
    deleteLine->setObjectName(QStringLiteral("deleteLine"));
    deleteLine->setAutoDefault(false);
    connect(addLine, &QPushButton::clicked, this, [this] { RunAction({}, [this] { addLineClick(); }); });
    connect(deleteLine, &QPushButton::clicked, this, [this] { RunAction({}, [this] { deleteLineClick(); }); });
    buttons->addWidget(addLine);
    buttons->addWidget(deleteLine);
    buttons->addStretch(1);
    linesGrid = new DataGrid(plan);
    linesGrid->setObjectName(QStringLiteral("linesGrid"));
    linesGrid->setDataSet(lines);
    linesGrid->setColumns({{"car_pb", S("车系")}, {"xh", S("型号")},       {"color", S("颜色")}, {"num", S("数量")},
                           {"price", S("价格")},  {"SupplyDate", S("供货期")}, {"memo", S("配置要求")}});
    planLayout->addWidget(linesGrid, 1);
}

// Reads the current row of the master, trimmed, so that padding in a stored code does not spoil
// the comparisons made with it.
QString Tdkhsqnrf::text(const char* field) const {
    return master()->FieldByName(QString::fromLatin1(field)).AsString().trimmed();
}

void Tdkhsqnrf::firstShown() {
    // An application may be saved while it is new, while spjg is "0", or while zt is "1", the
    // state beforeApply gives a new one. With zt "2" and spjg "1", for example, the button stays
    // off until reviewClick turns it on.
    save_btn->setEnabled(EditMode == QLatin1String("new") || text("spjg") == QLatin1String("0") ||
                         text("zt") == QLatin1String("1"));
}

// Turns the entry boxes into one purchase line. The boxes keep their contents afterwards, so a
// similar line needs only the differing values changed.
void Tdkhsqnrf::addLineClick() {
    if (!lines) return;
    const std::pair<QString, const char*> required[] = {{carBox->text(), "车系不允许为空。"},
                                                        {modelBox->text(), "型号不允许为空。"},
                                                        {colourBox->text(), "颜色不允许为空。"},
                                                        {priceEdit->text(), "价格不允许为空。"},
                                                        {numEdit->text(), "数量不允许为空。"}};
    // All required boxes are checked before Append, so a refusal leaves no half-filled row in the
    // set. Only the first missing value is reported, in the order of the list above, and a value
    // of blanks counts as missing. Supply date and memo may stay empty.
    for (const auto& [value, message] : required)
        if (value.trimmed().isEmpty()) return tell(S(message));
    lines->Append();
    lines->FieldByName(QStringLiteral("car_pb")).SetAsString(carBox->text().trimmed());
    lines->FieldByName(QStringLiteral("xh")).SetAsString(modelBox->text().trimmed());
    lines->FieldByName(QStringLiteral("color")).SetAsString(colourBox->text().trimmed());
    lines->FieldByName(QStringLiteral("num")).SetAsString(numEdit->text().trimmed());
    lines->FieldByName(QStringLiteral("price")).SetAsString(priceEdit->text().trimmed());
    lines->FieldByName(QStringLiteral("SupplyDate")).SetAsString(supplyEdit->text().trimmed());
    lines->FieldByName(QStringLiteral("memo")).SetAsString(memoEdit->text().trimmed());
    lines->Post();
}

void Tdkhsqnrf::deleteLineClick() {
    // An unopened or empty set has no current line to delete, so the click does nothing then.
    // Otherwise the line goes without a question.
    if (lines && lines->Active() && !lines->IsEmpty()) lines->Delete();
}

void Tdkhsqnrf::chooseAttachmentClick() {
    // The question is asked only when an existing application already has a stored attachment, as
    // the save would put the new name in its place. A new application can change its choice
    // freely.
    if (EditMode != QLatin1String("new") && !text("url").isEmpty() && !ask(S("要重新上传附件吗？"))) return;
    const QString path = OpenFileDialog(QString(), S("选择附件存放位置"), QFileInfo(attachmentEdit->text()).path());
    // A cancelled dialog answers an empty path, which must not wipe out an earlier choice.
    if (!path.isEmpty()) attachmentEdit->setText(path);
}

// Marks the application as reviewed by the current operator on the server's date and opens the
// opinion for typing. Nothing is stored here.
void Tdkhsqnrf::reviewClick() {
    ClientDataSet* ds = master();
    // A row already being edited or inserted keeps its pending values; Edit is called only from
    // another state, because fields can be set only while the row is in editing.
    if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
    QString date, time;
    GetServerDate(&date, &time);
    ds->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("2"));
    ds->FieldByName(QStringLiteral("swdbxm")).SetAsString(OperatorName);
    ds->FieldByName(QStringLiteral("swdbclrq")).SetAsString(date);
    if (auto* opinion = qobject_cast<QLineEdit*>(control(QStringLiteral("swdbyj")))) opinion->setReadOnly(false);
    // Needed because firstShown may have left saving off for this application, and the review
    // could not be stored without it.
    save_btn->setEnabled(true);
    // The tabs are switched before the focus is set, so that the opinion box is on show when it
    // receives the keyboard.
    Pages->setCurrentIndex(0);
    Notes->setCurrentIndex(1); // 审核
    if (QWidget* opinion = control(QStringLiteral("swdbyj"))) opinion->setFocus();
}

// The platform's save: the buyer, the address, the contact and the telephone required in their own
// words, the attachment found, sent and the report numbered after the checks (an attachment not sent
// stops the save), header and lines in one server transaction, the outcome told in its words.
void Tdkhsqnrf::save_btnClick() {
    save();
}

// Having no attachment is allowed. A path that was given must exist at this moment, because the
// file may have been moved or deleted since it was chosen.
bool Tdkhsqnrf::checkRules() {
    const QString path = attachmentEdit->text().trimmed();
    if (path.isEmpty() || QFileInfo::exists(path)) return true;
    MessageBox(S("找不到指定的附件，请检查路径！"), S("警告"), MsgIcon::Warning);
    attachmentEdit->setFocus();
    return false;
}

void Tdkhsqnrf::beforeApply() {
    ClientDataSet* ds = master();
    QString date, time;
    GetServerDate(&date, &time);
    // An attachment that cannot be sent stops the save: nothing is written then.
    QString remote;
    // The upload comes before any field is touched, so stopping here leaves the row as it was.
    // Without a chosen file the second test is not evaluated, nothing is sent and remote stays
    // empty.
    if (!attachmentEdit->text().trimmed().isEmpty() &&
        !SendAttachment(attachmentEdit->text().trimmed(), QStringLiteral("DKHSQ"), remote))
        return stopSave();
    if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
    // An empty remote means that no file was sent in this save, and the name stored earlier must
    // then survive.
    if (!remote.isEmpty()) ds->FieldByName(QStringLiteral("url")).SetAsString(remote);
    // A number is drawn only while the row has none. If a save fails after this point and the
    // operator tries again, the number already in the row is kept instead of a second one being
    // drawn.
    if (EditMode == QLatin1String("new") && text("zyh").isEmpty()) {
        QString number;
        QueryString(HtFollowSql("fleet_number"), QStringLiteral("zyh"), number, {{QStringLiteral("rq"), ServerDateCompact}});
        ds->FieldByName(QStringLiteral("zyh")).SetAsString(number.trimmed());
        ds->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("1"));
        ds->FieldByName(QStringLiteral("zt2")).SetAsString(QString());
        // Lines added to a new application carry no number, as addLineClick sets none. Each gets
        // the header's, trimmed in the same way, so that both hold the same key.
        if (lines)
            for (lines->First(); !lines->Eof(); lines->Next()) {
                lines->Edit();
                lines->FieldByName(QStringLiteral("zyh")).SetAsString(number.trimmed());
                lines->Post();
            }
    }
}

void Tdkhsqnrf::afterSave() {
    // The rows are read again after the save, so the form shows what the server now holds, and the
    // question on closing is then switched off.
    ReopenQuietly(*master());
    setCloseQuestionEnabled(false);
}

} // namespace tarvik
