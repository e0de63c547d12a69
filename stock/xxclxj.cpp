/*
 * Enters new quality damage records, one vehicle after another. A chassis number, typed or picked,
 * loads the stock row into dm->cds_zsclxx and appends a blank record to dm->cds_zsxx; until then
 * the entry fields are locked. The check type narrows the check items and the chosen item narrows
 * the fault categories, so changing an item clears the category below it. Saving checks the entry,
 * then sends the vehicle row, the top controls and the entry fields to the server as parameters of
 * one insert statement. The local record serves only as an input buffer and is thrown away
 * afterwards.
 */
#include "stock/xxclxj.h"

#include "core/datam.h"
#include "core/dispatch.h"
#include "core/formparts.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/text/gbk.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/failurewords.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"
#include "stock/zssql.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Used twice: setEntryOpen locks and frees these editors, and save_btnClick passes each one to the
// insert under the same name. A name added here takes part in both.
const char* const kEntryFields[] = {"jcxmdm", "jcxmmc", "gzlbdm", "gzlbmc", "gzcd", "zrdw", "gzsm"};

// Shows a tick for "1" and an empty cell for any other value, null included.
QString flagCell(const QVariant& v) {
    return v.toString().trimmed() == QLatin1String("1") ? QStringLiteral("√") : QString();
}

} // namespace

// Turns a check type into the column that marks the items belonging to it, or an empty string when
// there is none, as for "库间检查". The result is pasted into SQL as a column name, so it comes from
// this fixed table and not from the typed text.
QString CheckItemFlag(const QString& checkType, bool withOnline) {
    static const QHash<QString, QString> flags{{S("入库检查"), QStringLiteral("pdirkbz")},
                                               {S("日常检查"), QStringLiteral("pdircbz")},
                                               {S("一月PDI检查"), QStringLiteral("pdibz1")},
                                               {S("三月PDI检查"), QStringLiteral("pdibz3")},
                                               {S("六月PDI检查"), QStringLiteral("pdibz6")},
                                               {S("十二月PDI检查"), QStringLiteral("pdibz12")},
                                               {S("出库检查"), QStringLiteral("pdickbz")}};
    const QString type = checkType.trimmed();
    // "在线检查" borrows the column of "入库检查", but only for callers that ask for it: the lookup window
    // does, Enter in the item field doesn't.
    if (withOnline && type == S("在线检查")) return QStringLiteral("pdirkbz");
    return flags.value(type);
}

// --- the lookups

DamageLookup::DamageLookup(const char* objectName, const char* caption, ClientDataSet* list, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QLatin1String(objectName));
    setWindowTitle(S(caption));
    resize(520, 420);
    auto* layout = new QVBoxLayout(this);
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    // The grid shows a list the caller has already opened; the window itself loads nothing.
    grid->setDataSet(list);
    grid->setToolTip(S("鼠标双击进行选中"));
    layout->addWidget(grid, 1);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    row->addStretch(1);
    choose_btn = AddRowButton(row, this, "choose_btn", "选中", [this] { RunGuarded([this] { choose_btnClick(); }); });
    close_btn = AddRowButton(row, this, "close_btn", "  关闭  ", [this] { reject(); });
    close_btn->setToolTip(S("关闭窗口"));
    // A double click takes the same path as the choose button, so both follow the same conditions.
    connect(grid, &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { choose_btnClick(); }); });
}

// Hands over the row the cursor stands on, provided the list has rows, PickerCaller is "zscl" and
// a callback is set. In other cases the window still closes, and the caller's fields stay as they
// were.
void DamageLookup::choose_btnClick() {
    ClientDataSet* list = grid->dataSet();
    if (HasRows(list) && PickerCaller == QLatin1String("zscl") && onChoose) onChoose(*list);
    accept();
}

Tjcxmcxf::Tjcxmcxf(QWidget* parent) : DamageLookup("jcxmcxf", "检查项目查询", dm->cds_jcxm, parent) {
    grid->setColumns({{"jcxmdm", S("代码")}, {"jcxmmc", S("检查项目名称")}, {"pdirkbz", S("入库")}, {"pdickbz", S("出库")}});
    for (const char* f : {"pdirkbz", "pdickbz"})
        if (Field* field = dm->cds_jcxm->FindField(QLatin1String(f))) field->SetDisplayDecoder(flagCell);
}

Tgzlbcxf::Tgzlbcxf(QWidget* parent) : DamageLookup("gzlbcxf", "故障类别查询", dm->cds_gzlb, parent) {
    grid->setColumns({{"gzlbdm", S("代码")}, {"gzlbmc", S("故障类别名称")}});
}

// --- the entry

Txxclxjf::Txxclxjf(QWidget* parent) : DocumentForm(dm->cds_zsxx, parent) {
    setObjectName(QStringLiteral("xxclxjf"));
    setWindowTitle(S("车辆质损处理"));
    setCloseQuestion(S("你已对此记录做了一些修改，要放弃修改吗？"), S("提示！"));
    // This data set is shared with the handling form; opening it here replaces the rows it held.
    OpenWith(*dm->cds_zsxx, DamageSql("zs_empty"));
    auto* outer = static_cast<QVBoxLayout*>(layout());
    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    outer->insertWidget(0, toolBar);
    exit_btn = AddToolAction(this, toolBar, S("退出"), [this] { reject(); });
    save_btn = AddToolAction(this, toolBar, S("保存"), [this] { save_btnClick(); });

    auto* top = new QWidget(this);
    auto* topGrid = new QGridLayout(top);
    topGrid->setContentsMargins(0, 0, 0, 0);
    jclb_cmb = new QComboBox(top);
    jclb_cmb->setObjectName(QStringLiteral("jclb_cmb"));
    // The type may be typed as well as picked, so it can be empty or one the list doesn't offer;
    // checkTypeGiven and CheckItemFlag deal with those cases.
    jclb_cmb->setEditable(true);
    jclb_cmb->addItems({S("入库检查"), S("库间检查"), S("出库检查")});
    dph_edt = new QLineEdit(top);
    dph_edt->setObjectName(QStringLiteral("dph_edt"));
    dph_edt->setToolTip(S("双击选择需要进行质损处理的车辆"));
    UpperCaseInput(dph_edt);
    jcrq_dtp = new QDateEdit(top);
    jcrq_dtp->setObjectName(QStringLiteral("jcrq_dtp"));
    jcrq_dtp->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The day is set by firstShown and can't be changed by the user.
    jcrq_dtp->setEnabled(false);
    jcr_cmb = new DBComboBox(top);
    jcr_cmb->setObjectName(QStringLiteral("jcr_cmb"));
    jcr_cmb->setListOnly(false);
    FillOnOpen(jcr_cmb, [] { return DistinctValues(DamageSql("zs_inspectors"), {}); });
    const std::pair<const char*, QWidget*> topFields[] = {
        {"检查类别", jclb_cmb}, {"底盘号", dph_edt}, {"检查日期", jcrq_dtp}, {"检查人", jcr_cmb}};
    int n = 0;
    for (const auto& [label, w] : topFields) {
        // Each pair takes two columns: the third one, with n = 2, has its label in column 4 and
        // its control in column 5.
        topGrid->addWidget(new QLabel(S(label), top), 0, n * 2, Qt::AlignRight);
        topGrid->addWidget(w, 0, n * 2 + 1);
        ++n;
    }
    outer->insertWidget(1, top);

    // The vehicle as its stock row shows it.
    auto* vehicle = new QGroupBox(S("车辆信息"), this);
    auto* vehicleGrid = new QGridLayout(vehicle);
    const std::pair<const char*, const char*> shown[] = {
        {"dph", "底盘号"}, {"fdjh", "发动机号"}, {"cx", "车系"}, {"ys", "颜色"}, {"kw", "库位"}};
    n = 0;
    for (const auto& [field, label] : shown) {
        auto* e = new DBEdit(vehicle);
        e->setObjectName(QStringLiteral("clxx_") + QLatin1String(field));
        // Bound to the vehicle data set, so these editors follow whichever stock row
        // chassisEntered loads.
        e->setDataField(dm->cds_zsclxx, QLatin1String(field));
        e->setReadOnly(true);
        // Three pairs to a row: the fifth field, n = 4, goes to row 1 with its label in column 2
        // and its editor in column 3.
        vehicleGrid->addWidget(new QLabel(S(label), vehicle), n / 3, (n % 3) * 2, Qt::AlignRight);
        vehicleGrid->addWidget(e, n / 3, (n % 3) * 2 + 1);
        ++n;
    }
    outer->insertWidget(2, vehicle);

    QWidget* jcxmdm = addField({.field = "jcxmdm", .label = S("检查项目"), .editor = Editor::Text, .gbkWidth = 4});
    addField({.field = "jcxmmc", .label = S("检查项目名称"), .editor = Editor::Text, .gbkWidth = 40});
    QWidget* gzlbdm = addField({.field = "gzlbdm", .label = S("故障类别"), .editor = Editor::Text, .gbkWidth = 4});
    addField({.field = "gzlbmc", .label = S("故障类别名称"), .editor = Editor::Text, .gbkWidth = 40});
    addField({.field = "gzcd", .label = S("故障程度"), .editor = Editor::Combo, .codes = {S("严重"), S("一般"), S("轻微")}});
    addField({.field = "zrdw", .label = S("责任单位"), .editor = Editor::Combo,
              .codes = {S("部件厂"), S("装配"), S("仓库"), S("物流")}});
    addField({.field = "gzsm", .label = S("故障说明"), .editor = Editor::Text, .gbkWidth = 50});
    auto dots = [this](QWidget* control, const char* name, const char* hint, std::function<void()> body) {
        auto* b = new QPushButton(QStringLiteral("..."), this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(S(hint));
        // In a dialog, Enter can press an auto-default button. Here Enter in a field must run the
        // field's own search and not open a lookup.
        b->setAutoDefault(false);
        b->setMaximumWidth(28);
        // The body is captured by value because the click comes long after this helper has
        // returned.
        connect(b, &QPushButton::clicked, this, [body] { RunGuarded(body); });
        PutBesideControl(control, b);
    };
    dots(jcxmdm, "jcxm_btn", "点击选择检查项目", [this] { itemLookup(); });
    dots(gzlbdm, "gzlb_btn", "点击选择故障类别", [this] { categoryLookup(); });

    // The casts hold only as long as both fields are created with a plain text editor.
    auto* itemEdit = static_cast<QLineEdit*>(jcxmdm);
    auto* categoryEdit = static_cast<QLineEdit*>(gzlbdm);
    connect(itemEdit, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { itemEntered(); }); });
    connect(categoryEdit, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { categoryEntered(); }); });
    // A changed check item leaves no category of another item behind; a changed category no name.
    connect(itemEdit, &QLineEdit::textEdited, this, [this] {
        setText("gzlbdm", QString());
        setText("gzlbmc", QString());
    });
    // textEdited is emitted for typing only, so codes written by a lookup or by Enter don't set
    // off this clearing.
    connect(categoryEdit, &QLineEdit::textEdited, this, [this] { setText("gzlbmc", QString()); });
    connect(dph_edt, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { chassisEntered(); }); });
    // QLineEdit has no double-click signal, so eventFilter watches these three editors for it.
    for (QWidget* w : {static_cast<QWidget*>(dph_edt), jcxmdm, gzlbdm}) w->installEventFilter(this);
    // activated comes from a choice by the user, so filling the box in firstShown doesn't move the
    // focus.
    connect(jclb_cmb, &QComboBox::activated, this, [this] { dph_edt->setFocus(); });
    connect(jcr_cmb, &QComboBox::activated, this, [this] { dph_edt->setFocus(); });
}

// Opens the matching picker on a double click. Returning true keeps the click from the editor,
// which would otherwise select a word; other events go on to the base form.
bool Txxclxjf::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == dph_edt) {
            RunGuarded([this] { chassisDoubleClick(); });
            return true;
        }
        if (watched == control(QStringLiteral("jcxmdm"))) {
            RunGuarded([this] { itemLookup(); });
            return true;
        }
        if (watched == control(QStringLiteral("gzlbdm"))) {
            RunGuarded([this] { categoryLookup(); });
            return true;
        }
    }
    return DocumentForm::eventFilter(watched, event);
}

void Txxclxjf::firstShown() {
    jclb_cmb->setCurrentText(CheckType);
    jcr_cmb->setText(OperatorName);
    const QDate day = QDate::fromString(ServerDate, QStringLiteral("yyyy-MM-dd"));
    jcrq_dtp->setDate(day.isValid() ? day : QDate::currentDate());
    setEntryOpen(false);
    save_btn->setEnabled(false);
    dph_edt->clear();
    dph_edt->setFocus();
    // Closing the vehicle data set empties the vehicle box, so a car from an earlier use of the
    // form isn't shown beside a blank entry.
    dm->cds_zsclxx->Close();
    OpenWith(*master(), DamageSql("zs_empty"));
}

// Line edits turn read-only, so their text can still be selected and copied; other editors, such
// as the combos, are disabled. A read-only editor still receives double clicks, which is why the
// lookups test entering_ themselves.
void Txxclxjf::setEntryOpen(bool on) {
    entering_ = on;
    for (const char* f : kEntryFields) {
        QWidget* w = control(QLatin1String(f));
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setReadOnly(!on);
        else if (w)
            w->setEnabled(on);
    }
}

QString Txxclxjf::text(const char* field) const {
    const Field* f = master()->Active() ? master()->FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

// Writes into the open insert or edit, or starts an edit when the row has already been posted.
// With no data set or no row it does nothing, so the clearing handlers may run before a vehicle is
// loaded.
void Txxclxjf::setText(const char* field, const QString& value) {
    ClientDataSet& ds = *master();
    if (!ds.Active()) return;
    if (ds.State() == dsBrowse) {
        if (ds.IsEmpty()) return;
        ds.Edit();
    }
    ds.FieldByName(QLatin1String(field)).SetAsString(value);
}

void Txxclxjf::chassisDoubleClick() {
    // The picker is made by name and exchanges values through the properties CallerMode and
    // ChosenChassisNo, so its class needn't be known here. The holder destroys it on return, hence
    // the choice is copied out first.
    std::unique_ptr<QWidget> holder(Forms().create(QStringLiteral("Tkcf")));
    auto* picker = qobject_cast<QDialog*>(holder.get());
    if (!picker) {
        ShowInfo(S(kNotProvided));
        return;
    }
    picker->setProperty("CallerMode", QStringLiteral("xxclxjf"));
    ExecModal(*picker);
    const QString chosen = picker->property("ChosenChassisNo").toString().trimmed();
    // Leaving the picker without a choice keeps the typed number, and the search below then runs
    // with that.
    if (!chosen.isEmpty()) dph_edt->setText(chosen);
    chassisEntered();
}

// Finds the vehicle by any part of its number within this dealer's stock: "1234" searches for
// "%1234%". The entry is started only after a hit, so a failed search leaves a record in progress
// untouched.
void Txxclxjf::chassisEntered() {
    const QString dph = dph_edt->text().trimmed();
    if (dph.isEmpty()) {
        MessageBox(S("底盘号不能为空！"), S("警告"), MsgIcon::Warning);
        dph_edt->setFocus();
        return;
    }
    if (!OpenWith(*dm->cds_zsclxx, DamageSql("zs_stock_vehicle"),
                  {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("dph"), u'%' + dph + u'%'}})) {
        MessageBox(S("找不到此底盘号，请检查输入是否正确！"), S("警告"), MsgIcon::Warning);
        return;
    }
    save_btn->setEnabled(true);
    setEntryOpen(true);
    ClientDataSet& ds = *master();
    // Reopening drops the record begun for the previous chassis, so the data set holds a single
    // new row with the usual degree and responsible party filled in.
    OpenWith(ds, DamageSql("zs_empty"));
    ds.Append();
    ds.FieldByName(QStringLiteral("gzcd")).SetAsString(S("一般"));
    ds.FieldByName(QStringLiteral("zrdw")).SetAsString(S("部件厂"));
    control(QStringLiteral("jcxmdm"))->setFocus();
}

bool Txxclxjf::checkTypeGiven() {
    if (!jclb_cmb->currentText().trimmed().isEmpty()) return true;
    MessageBox(S("检查类别不能为空，请先选择检查类别！"), S("警告"), MsgIcon::Warning);
    jclb_cmb->setFocus();
    return false;
}

// Reloads the items for the check type, narrowed by the code typed so far: "02" searches for
// "02%", and an empty code matches all codes. False means the list isn't usable.
bool Txxclxjf::reopenItems(bool withOnline) {
    const QString flag = CheckItemFlag(jclb_cmb->currentText(), withOnline);
    // A check type without a flag keeps what the list last held.
    if (flag.isEmpty()) return dm->cds_jcxm->Active();
    // The added text starts with "and", so zs_items must end inside a where clause. The arg call
    // applies to the added text only and leaves the statement itself alone.
    return OpenWith(*dm->cds_jcxm, DamageSql("zs_items") + QStringLiteral(" and %1 = '1' order by jcxmdm").arg(flag),
                    {{QStringLiteral("jcxmdm"), text("jcxmdm") + u'%'}});
}

void Txxclxjf::itemLookup() {
    if (!entering_ || !checkTypeGiven()) return;
    reopenItems(true);
    Tjcxmcxf lookup(this);
    lookup.PickerCaller = QStringLiteral("zscl");
    // A category belongs to an item, so choosing an item empties both category fields even if the
    // same item is picked again.
    lookup.onChoose = [this](ClientDataSet& items) {
        setText("jcxmdm", items.FieldByName(QStringLiteral("jcxmdm")).AsString().trimmed());
        setText("jcxmmc", items.FieldByName(QStringLiteral("jcxmmc")).AsString().trimmed());
        setText("gzlbdm", QString());
        setText("gzlbmc", QString());
    };
    ExecModal(lookup);
}

// Completes a typed code without a window by taking the first match: with items 0101 and 0102,
// typing "01" gives 0101. When nothing is found, code and name are both blanked, so no unknown
// code stays behind.
void Txxclxjf::itemEntered() {
    if (!entering_ || !checkTypeGiven()) return;
    const bool found = reopenItems(false) && !dm->cds_jcxm->IsEmpty();
    if (found) dm->cds_jcxm->First();
    auto item = [found](const char* f) {
        return found ? dm->cds_jcxm->FieldByName(QLatin1String(f)).AsString().trimmed() : QString();
    };
    setText("jcxmdm", item("jcxmdm"));
    setText("jcxmmc", item("jcxmmc"));
    setText("gzlbdm", QString());
    setText("gzlbmc", QString());
    control(QStringLiteral("gzlbdm"))->setFocus();
}

// Loads the categories of the current item, narrowed by the typed category code. True says only
// that an item was given, not that a category was found, so callers check for rows themselves.
bool Txxclxjf::reopenCategories() {
    if (text("jcxmdm").isEmpty()) {
        MessageBox(S("检查项目不能为空，请先选择检查项目！"), S("警告"), MsgIcon::Warning);
        control(QStringLiteral("jcxmdm"))->setFocus();
        return false;
    }
    OpenWith(*dm->cds_gzlb, DamageSql("zs_categories") + QStringLiteral(" order by gzlbdm"),
             {{QStringLiteral("jcxmdm"), text("jcxmdm") + u'%'}, {QStringLiteral("gzlbdm"), text("gzlbdm") + u'%'}});
    return true;
}

void Txxclxjf::categoryLookup() {
    if (!entering_ || !reopenCategories()) return;
    Tgzlbcxf lookup(this);
    lookup.PickerCaller = QStringLiteral("zscl");
    lookup.onChoose = [this](ClientDataSet& categories) {
        setText("gzlbdm", categories.FieldByName(QStringLiteral("gzlbdm")).AsString().trimmed());
        setText("gzlbmc", categories.FieldByName(QStringLiteral("gzlbmc")).AsString().trimmed());
    };
    ExecModal(lookup);
}

// Works like itemEntered: the first match in code order fills code and name, no match empties
// both, and the focus moves on to the description.
void Txxclxjf::categoryEntered() {
    if (!entering_ || !reopenCategories()) return;
    const bool found = !dm->cds_gzlb->IsEmpty();
    if (found) dm->cds_gzlb->First();
    setText("gzlbdm", found ? dm->cds_gzlb->FieldByName(QStringLiteral("gzlbdm")).AsString().trimmed() : QString());
    setText("gzlbmc", found ? dm->cds_gzlb->FieldByName(QStringLiteral("gzlbmc")).AsString().trimmed() : QString());
    control(QStringLiteral("gzsm"))->setFocus();
}

// Not the platform save: the server's statement writes the record, and the form stays open for the next car.
void Txxclxjf::save_btnClick() {
    ClientDataSet& ds = *master();
    // A record just appended and not yet posted counts as something to save; an empty data set in
    // browse state doesn't.
    if (!ds.Active() || (ds.State() == dsBrowse && ds.IsEmpty())) return;
    // Settles the open insert or edit before the values are read. If a check below fails, the user
    // can go on typing, as setText puts the row back into edit.
    ds.CheckBrowseMode();
    const QString jclb = jclb_cmb->currentText().trimmed(), jcr = jcr_cmb->text().trimmed();
    for (const QString& v : {text("jcxmmc"), text("gzlbmc"), text("jcxmdm"), text("gzlbdm"), jclb, jcr, text("gzcd"),
                             text("zrdw")})
        if (v.isEmpty()) {
            // The description gzsm isn't among the required values; the other entry fields, the
            // check type and the inspector are.
            MessageBox(S("信息输入不完整不能保存，请检查！"), S("警告"), MsgIcon::Warning);
            return;
        }
    // Widths count the bytes of the Chinese code page.
    for (const auto& [value, label, width] : {std::tuple{jclb, "检查类别", 20}, std::tuple{jcr, "检查人", 10}})
        if (GbkLength(value) > width) {
            // A Chinese character takes two bytes, so 20 allows ten of them for the check type and
            // 10 allows five for the inspector. "入库检查" counts as 8. These two are measured here
            // because they come from the top controls and not from fields of the record.
            ShowInfo(GbkWidthMessage(S(label), width));
            return;
        }
    if (!validate()) return;
    InspectorName = jcr;
    // Cleared before the query, so the code of the previous inspector can't be saved with a new
    // name.
    InspectorCode.clear();
    QueryString(DamageSql("zs_inspector_code"), QStringLiteral("jcrdm"), InspectorCode,
                {{QStringLiteral("jcrmc"), InspectorName}});
    ClientDataSet& vehicle = *dm->cds_zsclxx;
    // Vehicle data comes from the loaded stock row and not from the chassis box, which may hold
    // just part of the number.
    auto shown = [&vehicle](const char* f) { return vehicle.FieldByName(QLatin1String(f)).AsString().trimmed(); };
    Params p{{QStringLiteral("jxsh"), DealerCode},
             {QStringLiteral("dph"), shown("dph")},
             {QStringLiteral("kw"), shown("kw")},
             {QStringLiteral("jcrq"), jcrq_dtp->date().toString(QStringLiteral("yyyyMMdd"))},
             {QStringLiteral("jclb"), jclb},
             {QStringLiteral("jcrdm"), InspectorCode},
             {QStringLiteral("jcrmc"), InspectorName},
             {QStringLiteral("cx"), shown("cx")},
             {QStringLiteral("xh"), shown("xh")},
             {QStringLiteral("ys"), shown("ys")},
             {QStringLiteral("fdjh"), shown("fdjh")}};
    // Field and parameter names are the same, so the list feeds the statement directly.
    for (const char* f : kEntryFields) p.append(Param{QLatin1String(f), text(f)});
    try {
        ExecuteWith(*dm->cds_tmp, DamageSql("zs_insert"), p);
    } catch (const Error&) {
        // A failed insert leaves the entry and the save button as they are, so the user can try
        // again without retyping.
        MessageBox(FailureWords(S("信息保存失败，请重试！     ")), S("提示"), MsgIcon::Warning);
        return;
    }
    MessageBox(S("信息保存完毕！     "), S("提示"), MsgIcon::Information);
    // The server statement has already stored the record. Dropping the local copy keeps it from
    // staying behind as a pending change.
    ds.CancelUpdates();
    save_btn->setEnabled(false);
    // Locks the entry until the next chassis is found. The check type and inspector are kept, as
    // they often apply to the next car too.
    setEntryOpen(false);
    dph_edt->clear();
    dph_edt->setFocus();
}

} // namespace tarvik
