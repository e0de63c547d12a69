/*
 * Lets a user fill in one market activity application, store it on the head-office server and take
 * it through its reviews and sign-offs. The editor and its two dialogs share the list's record
 * sets: cds_schdml for the application row and cds_schdnr for its items. Bound controls write into
 * those sets, and the item dialog posts there without reaching the server. Saving applies both
 * sets together after checks, totals, uploads and numbering, while reviews, sign-offs and undo
 * apply the application row alone. ActivityReviewStateOf turns the row's status into what may be
 * edited and which review buttons work.
 */
#include "programmes/schdml_new.h"

#include "core/datam.h"
#include "core/localmachine.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/sjxz.h"
#include "platform/data/applytogether.h"
#include "platform/data/clientdataset.h"
#include "platform/data/logcategories.h"
#include "platform/ui/controlfactory.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "platform/win/ftp.h"
#include "platform/win/safepaths.h"
#include "pricing/pricingui.h"
#include "programmes/editorparts.h"
#include "programmes/marketactivity.h"
#include "programmes/plansql.h"
#include "programmes/schdml.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// These two tables run in step: the index given to attachmentRow, chooseAttachment and
// downloadAttachment picks the field and its label together. A further attachment needs an entry
// in both, and the loop that builds the rows counts to 3.
const char* const kAttachmentFields[] = {"url", "url1", "url2"};
const char* const kAttachmentLabels[] = {"附件", "附件1", "附件2"};

// What marks a read-only field once the application is locked.
const char* const kLockedStyle = "background-color: #c8c8c8";

// A field the data set does not have reads as an empty string instead of raising an error, so
// callers can't tell it from a blank value.
QString text(const ClientDataSet* ds, const char* field) {
    const Field* f = ds->FindField(QLatin1String(field));
    return f ? f->AsString().trimmed() : QString();
}

// A control followed by "%".
QWidget* percent(QWidget* control, QWidget* parent) {
    // Adding the control to this row's layout gives it a new parent. It can still be reached from
    // the dialog by name, because findChild searches nested widgets too.
    auto* w = new QWidget(parent);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(control, 1);
    row->addWidget(new QLabel(QStringLiteral("%"), w));
    return w;
}

// Label/control pairs into a grid, `perRow` pairs a row.
void layPairs(QGridLayout* grid, const QVector<std::pair<QWidget*, QWidget*>>& pairs, int perRow) {
    int i = 0;
    for (const auto& [label, control] : pairs) {
        // A pair takes two grid columns, so the pair's place in its row is doubled. With three
        // pairs a row, i = 4 gives row 1 and column 2: the label stands in column 2 and the
        // control in column 3.
        const int row = i / perRow, column = (i % perRow) * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(control, row, column + 1);
        ++i;
    }
}

// A pick list takes a choice from its list only: typed characters do not search it.
class DropTypedKeys : public QObject {
  public:
    using QObject::QObject;
    // Returning true swallows the key before the box sees it. Keys whose text is empty or a
    // control character, such as the arrows, Enter and Escape, go on to the box, so the list can
    // still be worked from the keyboard.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const QString typed = static_cast<QKeyEvent*>(event)->text();
            if (!typed.isEmpty() && typed.at(0).isPrint()) return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The box is named after its field, as not_black and the findChild calls look controls up by field
// name. The key filter is a child of the box and is destroyed with it.
DBComboBox* pickList(ClientDataSet* ds, const char* field, const QStringList& items, QWidget* parent) {
    auto* box = new DBComboBox(parent);
    box->installEventFilter(new DropTypedKeys(box));
    box->setObjectName(QLatin1String(field));
    box->setListOnly(true);
    box->setItems(items);
    box->setDataField(ds, QLatin1String(field));
    return box;
}

// The trimmed text a control shows; a blank edit is empty.
QString shown(const QWidget* w) {
    // This reads the screen, where fieldText reads the data set. A null widget gives an empty
    // text, so a look-up by name that finds nothing is handled like a blank control.
    return w ? ControlText(w).trimmed() : QString();
}

// The names that may be given to this save's attachments: the server's date and time to the second,
// and a suffix when another attachment of the same save took the name already.
QString freeName(const QString& stem, const QString& extension, QSet<QString>& taken) {
    // For three .jpg files sent in the same second with the stem X, the names are X.jpg, X_1.jpg
    // and X_2.jpg. A .pdf beside them stays X.pdf, as the extension is part of the name compared.
    // The set covers a single save, not what the server already holds.
    QString name = stem + extension;
    for (int n = 1; taken.contains(name); ++n)
        name = stem + QStringLiteral("_%1").arg(n) + extension;
    taken.insert(name);
    return name;
}

using Required = std::pair<const char*, const char*>; // field, label

// The first listed control that shows nothing is told ("项目名称不能为空") and focused.
bool not_black(QWidget* form, std::initializer_list<Required> fields) {
    for (const auto& [field, label] : fields) {
        // The control is found by its object name, which has to equal the field name. If none is
        // found, the field counts as blank: the message is shown, the focus step is skipped and
        // the caller stops.
        QWidget* w = form->findChild<QWidget*>(QLatin1String(field));
        if (shown(w).isEmpty()) {
            Say(QString::fromUtf8(label) + QStringLiteral("不能为空"));
            if (w) w->setFocus();
            return false;
        }
    }
    return true;
}

// Applies the application's pending change; a refusal is told with the server's text, then `failed`.
bool appliedOrTold(ClientDataSet* ds, const QString& failed) {
    QString error;
    bool applied = false;
    // There are two ways to fail: an error raised while applying, whose text ends up in `error`,
    // or ApplyChanges returning false by itself. Both lead to the `failed` message, and the
    // server's text comes before it when there is one.
    if (!RunReporting([&] { applied = ApplyChanges(*ds); }, error) || !applied) {
        if (!error.isEmpty()) ShowWarning(error);
        Say(failed);
        return false;
    }
    return true;
}

// The buttons of a dialog at the bottom right, in order.
QVector<FormAction*>
bottomButtons(QDialog* dialog, QVBoxLayout* layout,
              std::initializer_list<std::pair<const char*, std::function<void()>>> buttons) {
    // The stretch goes in first and takes up the free width, which pushes the buttons to the
    // right. The actions come back in the order they were listed, and the dialogs rely on that
    // when they take buttons[0] and buttons[1].
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    row->addStretch();
    QVector<FormAction*> out;
    for (const auto& [caption, body] : buttons) {
        auto* a = new FormAction({.caption = QString::fromUtf8(caption)}, body, dialog);
        row->addWidget(a->makeButton(dialog));
        out << a;
    }
    return out;
}

} // namespace

// Builds the pages, the item grid and the review tabs on the list's own record sets, so what is
// typed here changes the row the list holds. What depends on the application's status is left to
// firstShown: the visible tabs, the supplier ticks, the review buttons and the lock.
Tschdml_newf::Tschdml_newf(Tschdmlf& list, const QString& editMode)
    : EntryForm(&list), EditMode(editMode), list_(list), ml_(list.cds_schdml), nr_(list.cds_schdnr) {
    setObjectName(QStringLiteral("schdml_newf"));
    setWindowTitle(QStringLiteral("市场活动申请"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    watchDataSet(ml_);
    watchDataSet(nr_);

    auto* outer = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, outer);
    SaveAction = AddToolAction(this, bar, QStringLiteral("保存"), [this] { save(); });
    DepartmentAction = AddToolAction(
        this, bar, {.caption = QStringLiteral("部门经理"), .rightCode = QStringLiteral("B050505")},
        [this] { review(1); });
    SalesAction = AddToolAction(
        this, bar, {.caption = QStringLiteral("销售经理"), .rightCode = QStringLiteral("B050508")},
        [this] { signOff("xsshr", "xsshsj"); });
    AfterSalesAction = AddToolAction(
        this, bar, {.caption = QStringLiteral("售后经理"), .rightCode = QStringLiteral("B050509")},
        [this] { signOff("shshr", "shshsj"); });
    UsedCarAction = AddToolAction(
        this, bar, {.caption = QStringLiteral("二手车经理"), .rightCode = QStringLiteral("B050510")},
        [this] { signOff("escshr", "escshsj"); });
    GeneralAction = AddToolAction(
        this, bar, {.caption = QStringLiteral("总经理"), .rightCode = QStringLiteral("B050506")},
        [this] { review(2); });
    UndoAction =
        AddToolAction(this, bar, {.caption = QStringLiteral("撤销"), .rightCode = QStringLiteral("B050507")},
                      [this] { UndoReviewStep(); });
    CloseAction = AddToolAction(this, bar, QStringLiteral("关闭"), [this] { reject(); });
    // The review buttons start disabled and are switched on by ShowReviewState once it has worked
    // out from the row whose turn it is.
    for (FormAction* a : {DepartmentAction, SalesAction, AfterSalesAction, UsedCarAction, GeneralAction})
        a->setEnabled(false);

    // The upper pages.
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(Pages);

    auto* basic = new QWidget(Pages);
    auto* basicGrid = new QGridLayout(basic);
    RoleBox = pickList(ml_, "zjcch",
                       {QStringLiteral("主机厂策划执行"), QStringLiteral("主机厂策划4S店执行"),
                        QStringLiteral("自主策划执行")},
                       basic);
    SupportBox = pickList(ml_, "zjczc",
                          {QStringLiteral("厂家直接支付"), QStringLiteral("厂家直接支付供应商"),
                           QStringLiteral("厂家开票支付"), QStringLiteral("厂家折让返还"),
                           QStringLiteral("厂家不支持")},
                          basic);
    // These three texts are stored in the row and compared literally in ShowTypeTabs and
    // LoadSupplierLists. A changed wording here must be changed there too, or neither the tab nor
    // the suppliers of that class will be found.
    ClassBox = pickList(ml_, "xmfl", {QStringLiteral("广告"), QStringLiteral("活动"), QStringLiteral("物料")},
                        basic);
    // A new class changes which tab applies and makes the chosen type and suppliers out of date;
    // classChanged deals with these together.
    connect(ClassBox, &DBComboBox::valueChosen, this, [this] { classChanged(); });
    TypeBox = pickList(ml_, "xmlx", {}, basic);
    // The types depend on the dealer and on the class chosen at that moment, so they are fetched
    // when the list drops down and not once at the start. The query is its own object and takes
    // just the provider name from cds_tmp, which leaves the contents of that shared look-up set
    // alone.
    TypeBox->setDropDownFill([this] {
        QStringList out;
        PrivateQuery q(dm->zb_sktcnt, list_.cds_tmp->ProviderName());
        q.open(ProgrammeSql("activity_types"),
               {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("ggfl"), shown(ClassBox)}});
        for (q->First(); !q->Eof(); q->Next())
            out << q->Fields(0).AsString().trimmed();
        return out;
    });
    // The share boxes sit inside a small wrapper with the percent sign, yet save() still finds
    // them by their field names jezb1 to jezb3.
    const auto sharesRow = [&](const char* field) { return percent(bound(field), basic); };
    layPairs(basicGrid,
             {{MarkedCaption(QStringLiteral("项目名称"), true, basic), bound("hdzt")},
              {MarkedCaption(QStringLiteral("开始日期"), true, basic), dateBox("ksrq")},
              {MarkedCaption(QStringLiteral("结束日期"), true, basic), dateBox("jsrq")},
              {MarkedCaption(QStringLiteral("主机厂角色"), true, basic), RoleBox},
              {MarkedCaption(QStringLiteral("主机厂支持"), false, basic), SupportBox},
              {MarkedCaption(QStringLiteral("项目分类"), true, basic), ClassBox},
              {MarkedCaption(QStringLiteral("项目类型"), true, basic), TypeBox},
              {MarkedCaption(QStringLiteral("目的"), false, basic), bound("xmmd")},
              {MarkedCaption(QStringLiteral("范围"), false, basic), bound("xmfw")},
              {MarkedCaption(QStringLiteral("内容简介"), false, basic), bound("xmnr")},
              {MarkedCaption(QStringLiteral("销售占比"), false, basic), sharesRow("jezb1")},
              {MarkedCaption(QStringLiteral("售后占比"), false, basic), sharesRow("jezb2")},
              {MarkedCaption(QStringLiteral("二手车占比"), false, basic), sharesRow("jezb3")},
              {MarkedCaption(QStringLiteral("预算金额合计"), false, basic), bound("ysjehj", true)},
              {MarkedCaption(QStringLiteral("申请日期"), false, basic), bound("sqrq", true)},
              {MarkedCaption(QStringLiteral("操作员"), false, basic), bound("czymc", true)}},
             3);
    // The 16 pairs above fill six rows of three, so rowCount() gives 6. The attachments take rows
    // 6 to 8 and the status box row 9, each spanning the six columns that three label/control
    // pairs make.
    int row = basicGrid->rowCount();
    for (int i = 0; i < 3; ++i)
        basicGrid->addWidget(attachmentRow(i), row++, 0, 1, 6);
    auto* status = new QGroupBox(basic);
    status->setObjectName(QStringLiteral("status_box"));
    auto* statusLayout = new QHBoxLayout(status);
    StatusText = new QLabel(status);
    StatusText->setObjectName(QStringLiteral("status_lbl"));
    StatusText->setStyleSheet(QStringLiteral("color: blue; font-weight: bold"));
    statusLayout->addWidget(StatusText);
    basicGrid->addWidget(status, row, 0, 1, 6);
    // The tabs are addressed by number later on: 0 basic, 1 advertisement, 2 event, 3 material, 4
    // costs. The order of the addTab calls has to match the numbers in firstShown, ShowTypeTabs
    // and ShowReviewState.
    Pages->addTab(basic, QStringLiteral("基本信息"));

    auto* ad = new QWidget(Pages);
    auto* adGrid = new QGridLayout(ad);
    QWidget* listPrice = bound("ggklj");
    QWidget* discount = bound("ggzk");
    QWidget* price = bound("ggsj", true);
    layPairs(adGrid,
             {{new QLabel(QStringLiteral("数量"), ad), bound("sl")},
              {new QLabel(QStringLiteral("频次"), ad), bound("cs")},
              {new QLabel(QStringLiteral("供应商选择"), ad), bound("gysxz")},
              {new QLabel(QStringLiteral("报价"), ad), listPrice},
              {new QLabel(QStringLiteral("折扣"), ad), percent(discount, ad)},
              {new QLabel(QStringLiteral("实价"), ad), price}},
             3);
    // Leaving any of the three boxes works the net price out again. The price box itself is
    // read-only, since its value comes from checkPrice.
    for (QWidget* w : {listPrice, discount, price})
        if (auto* e = qobject_cast<QLineEdit*>(w))
            connect(e, &QLineEdit::editingFinished, this, [this] { checkPrice(); });
    Pages->addTab(ad, QStringLiteral("广告"));

    // A tick changes an item, and that rewrites the whole supplier field from the list. Code that
    // fills a list must therefore block its signals, as LoadSupplierLists does.
    const auto supplierList = [&](const char* name, QWidget* page) {
        auto* l = new QListWidget(page);
        l->setObjectName(QLatin1String(name));
        connect(l, &QListWidget::itemChanged, this, [this, l] { writeSuppliers(l); });
        return l;
    };
    const QStringList yesNo{QStringLiteral("是"), QStringLiteral("否")};
    auto* event = new QWidget(Pages);
    auto* eventGrid = new QGridLayout(event);
    EventSuppliers = supplierList("hd_gys", event);
    // The headcount here is the same field, sl, that the advertisement and material pages show as
    // a quantity, so a value typed on one page belongs to all three. The supplier box is read-only
    // on this page and the material page because the ticks below write it; on the advertisement
    // page it is typed by hand.
    layPairs(eventGrid,
             {{new QLabel(QStringLiteral("是否住宿"), event), pickList(ml_, "hdzs", yesNo, event)},
              {new QLabel(QStringLiteral("人数"), event), bound("sl")},
              {new QLabel(QStringLiteral("是否用餐"), event), pickList(ml_, "hdyc", yesNo, event)},
              {new QLabel(QStringLiteral("场地需求"), event), bound("hdcdxq")},
              {new QLabel(QStringLiteral("其它需求"), event), bound("hdyq")},
              {new QLabel(QStringLiteral("供应商选择"), event), bound("gysxz", true)}},
             3);
    eventGrid->addWidget(EventSuppliers, eventGrid->rowCount(), 1, 1, 5);
    Pages->addTab(event, QStringLiteral("活动"));

    auto* material = new QWidget(Pages);
    auto* materialGrid = new QGridLayout(material);
    MaterialSuppliers = supplierList("wl_gys", material);
    layPairs(materialGrid,
             {{new QLabel(QStringLiteral("数量"), material), bound("sl")},
              {new QLabel(QStringLiteral("内容"), material), bound("wlnr")},
              {new QLabel(QStringLiteral("规格"), material), bound("gg")},
              {new QLabel(QStringLiteral("供应商选择"), material), bound("gysxz", true)}},
             3);
    materialGrid->addWidget(MaterialSuppliers, materialGrid->rowCount(), 1, 1, 5);
    Pages->addTab(material, QStringLiteral("物料"));

    // The amounts and rates on this page are shown read-only. The service fee, the budget tax and
    // the total are filled by yszje_editExit, which reads the two rates fwfl and yssl from the
    // row. The remark and the choice of whether the factory's support was paid can be edited.
    auto* costs = new QWidget(Pages);
    auto* costGrid = new QGridLayout(costs);
    layPairs(
        costGrid,
        {{new QLabel(QStringLiteral("审批金额"), costs), bound("spje", true)},
         {new QLabel(QStringLiteral("服务费"), costs), bound("fwf", true)},
         {new QLabel(QStringLiteral("服务费率"), costs), bound("fwfl", true)},
         {new QLabel(QStringLiteral("预算税额"), costs), bound("ysse", true)},
         {new QLabel(QStringLiteral("预算税率"), costs), bound("yssl", true)},
         {new QLabel(QStringLiteral("预算总金额"), costs), bound("yszje", true)},
         {new QLabel(QStringLiteral("结算金额"), costs), bound("jsje", true)},
         {new QLabel(QStringLiteral("供应商确认"), costs), bound("gysmc", true)},
         {new QLabel(QStringLiteral("支付单位"), costs), bound("zfdw", true)},
         {new QLabel(QStringLiteral("主机厂支持是否兑现"), costs), pickList(ml_, "zjczcdx", yesNo, costs)},
         {new QLabel(QStringLiteral("备注"), costs), bound("memo")}},
        3);
    Pages->addTab(costs, QStringLiteral("费用"));

    // The budget items.
    ItemGrid = new DataGrid(this);
    ItemGrid->setObjectName(QStringLiteral("DBGrid1"));
    // The grid shows the list's item set directly, so edits in its cells go to the same rows that
    // the item dialog and save() use.
    ItemGrid->setDataSet(nr_);
    ItemGrid->setColumns({{QStringLiteral("bh"), QStringLiteral("编号"), 50},
                          {QStringLiteral("lb"), QStringLiteral("类别")},
                          {QStringLiteral("mc"), QStringLiteral("项目名称"), 140},
                          {QStringLiteral("ms"), QStringLiteral("项目描述"), 140},
                          {QStringLiteral("gg"), QStringLiteral("规格")},
                          {QStringLiteral("dj"), QStringLiteral("单价")},
                          {QStringLiteral("sl"), QStringLiteral("数量")},
                          {QStringLiteral("cs"), QStringLiteral("天/次")},
                          {QStringLiteral("ysje"), QStringLiteral("预算金额")},
                          {QStringLiteral("sjje"), QStringLiteral("实际金额")},
                          {QStringLiteral("sffwf"), QStringLiteral("是否有服务费")},
                          {QStringLiteral("memo"), QStringLiteral("备注")}});
    ItemGrid->setEditable(true);
    ItemGrid->setMinimumVisibleRows(5);
    ItemGrid->setFooterVisible(true);
    ItemGrid->addFooterSummary(SummaryItem(QStringLiteral("sjje")));
    ItemGrid->addFooterSummary(SummaryItem(QStringLiteral("ysje")));
    // A double click opens the item dialog on the current row, or starts a first item when the set
    // is empty; openItem makes that choice.
    connect(ItemGrid, &DataGrid::rowDoubleClicked, this, [this] { openItem(); });
    ItemExportAction = new FormAction(
        {.caption = QStringLiteral("导出"), .rightCode = QStringLiteral("B050504")},
        [this] {
            if (HasRows(nr_)) ExportGridToFile(nr_, ItemGrid);
        },
        this);
    // The grid takes no new rows: a further item comes through the item dialog.
    ItemAddAction = new FormAction(
        {.caption = QStringLiteral("增加项目")}, [this] { openItem(true); }, this);
    // With this policy Qt builds the right-click menu from the actions added to the grid, in the
    // order they are added.
    ItemGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    ItemGrid->addAction(ItemAddAction);
    ItemGrid->addAction(ItemExportAction);
    outer->addWidget(ItemGrid, 1);

    // The reviews, read-only: levels 1, 2, 3, 5 and 4.
    ReviewPages = new QTabWidget(this);
    ReviewPages->setObjectName(QStringLiteral("PageControl2"));
    const std::pair<const char*, int> levels[] = {
        {"部门经理", 1}, {"总经理", 2}, {"市场部", 3}, {"活动完成", 5}, {"结算", 4}};
    for (const auto& [title, level] : levels) {
        auto* page = new QWidget(ReviewPages);
        auto* grid = new QGridLayout(page);
        // The level number completes the field names: level 5 shows shr5, shsj5 and shyj5. The
        // tabs follow the order of the table above, so a tab's position is not its level.
        const QByteArray n = QByteArray::number(level);
        grid->addWidget(new QLabel(QStringLiteral("审核人"), page), 0, 0);
        grid->addWidget(bound(("shr" + n).constData(), true), 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("审核时间"), page), 0, 2);
        grid->addWidget(CreateBoundControl(ml_,
                                           {.field = QLatin1String("shsj" + n),
                                            .editor = Editor::Text,
                                            .readOnly = true,
                                            .editMask = QStringLiteral("!9999/99/99 99:99:99;0;_")},
                                           page),
                        0, 3);
        grid->addWidget(new QLabel(QStringLiteral("审核意见"), page), 1, 0);
        QWidget* opinion = CreateBoundControl(
            ml_, {.field = QLatin1String("shyj" + n), .editor = Editor::Memo, .readOnly = true}, page);
        opinion->setMaximumHeight(70);
        grid->addWidget(opinion, 1, 1, 1, 3);
        ReviewPages->addTab(page, QString::fromUtf8(title));
    }
    outer->addWidget(ReviewPages);
    resize(1000, 720);
}

// The item set belongs to the list and outlives this dialog. It is closed here so that the items
// of this application do not stay loaded after the editor has gone.
Tschdml_newf::~Tschdml_newf() {
    nr_->Close();
}

// Binds to the application row, not to the items. The control starts as a child of the editor, and
// the layout it is added to moves it to its page.
QWidget* Tschdml_newf::bound(const char* field, bool readOnly) {
    QWidget* w = CreateBoundControl(ml_, {.field = QLatin1String(field), .readOnly = readOnly}, this);
    return w;
}

// Pairs a masked text box with a button that picks the date. The button is also put in
// writingButtons_, because a read-only box alone would not stop the picker from writing the field
// on a locked application.
QWidget* Tschdml_newf::dateBox(const char* field) {
    auto* w = new QWidget(this);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    QWidget* edit = CreateBoundControl(ml_,
                                       {.field = QLatin1String(field),
                                        .editor = Editor::Text,
                                        .editMask = QStringLiteral("!9999/99/99;0;_")},
                                       w);
    row->addWidget(edit, 1);
    auto* pick = new QToolButton(w);
    pick->setObjectName(QLatin1String(field) + QStringLiteral("_btn"));
    pick->setText(QStringLiteral("..."));
    writingButtons_ << pick;
    // The field name is captured as a QString of its own, so the handler does not depend on the
    // caller's pointer once this method has returned. Focus returns to the box when a date was
    // really picked.
    connect(pick, &QToolButton::clicked, this, [this, edit, f = QString::fromLatin1(field)] {
        if (!ml_->Active()) return;
        if (PickDateInto(*ml_, f, this)) edit->setFocus();
    });
    row->addWidget(pick);
    return w;
}

// The choose button is registered in writingButtons_ and goes dead on a locked application. The
// download button is left out of that list, so the attachments of a locked application can still
// be fetched.
QWidget* Tschdml_newf::attachmentRow(int index) {
    auto* w = new QWidget(this);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(MarkedCaption(QString::fromUtf8(kAttachmentLabels[index]), false, w));
    auto* edit = qobject_cast<QLineEdit*>(bound(kAttachmentFields[index]));
    AttachmentBoxes[index] = edit;
    row->addWidget(edit, 1);
    auto* choose = new QToolButton(w);
    choose->setObjectName(QStringLiteral("choose%1_btn").arg(index));
    choose->setText(QStringLiteral("选择附件"));
    writingButtons_ << choose;
    connect(choose, &QToolButton::clicked, this, [this, index] { chooseAttachment(index); });
    row->addWidget(choose);
    auto* download = new QToolButton(w);
    download->setObjectName(QStringLiteral("download%1_btn").arg(index));
    download->setText(QStringLiteral("下载附件"));
    connect(download, &QToolButton::clicked, this, [this, index] { downloadAttachment(index); });
    row->addWidget(download);
    return w;
}

// The order matters. The tabs are set first, then the supplier lists are filled, and
// ShowReviewState comes last because it may bring the costs tab back and lock what the earlier
// steps have set up. A new application has no class yet, so its three class tabs stay hidden until
// one is chosen.
void Tschdml_newf::firstShown() {
    Pages->setTabVisible(4, false);
    if (EditMode == QLatin1String("new")) {
        for (int i = 1; i <= 3; ++i)
            Pages->setTabVisible(i, false);
    } else {
        ShowTypeTabs();
    }
    LoadSupplierLists();
    ShowReviewState();
}

QString Tschdml_newf::fieldText(const char* field) const {
    return text(ml_, field);
}

void Tschdml_newf::ShowTypeTabs() {
    const QString kind = shown(ClassBox);
    const int page = kind == QStringLiteral("广告")   ? 1
                     : kind == QStringLiteral("活动") ? 2
                     : kind == QStringLiteral("物料") ? 3
                                                      : 0;
    // An empty or unknown class leaves the tabs as they are, so the page being worked on does not
    // vanish.
    if (page == 0) return;
    for (int i = 1; i <= 3; ++i)
        Pages->setTabVisible(i, i == page);
}

// Fills the list of the current class with the suppliers the server names for this dealer and
// class, and empties the other one. For an advertisement there is no target list, so the rows read
// are passed over and both lists stay empty.
void Tschdml_newf::LoadSupplierLists() {
    // Without the blockers, giving an item its check state would fire itemChanged and
    // writeSuppliers would overwrite gysxz from a half-filled list.
    const QSignalBlocker a(EventSuppliers), b(MaterialSuppliers);
    EventSuppliers->clear();
    MaterialSuppliers->clear();
    const QString kind = shown(ClassBox);
    QListWidget* target = kind == QStringLiteral("活动")   ? EventSuppliers
                          : kind == QStringLiteral("物料") ? MaterialSuppliers
                                                           : nullptr;
    OpenWith(*list_.cds_tmp, ProgrammeSql("activity_suppliers"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("xmfl"), kind}});
    // The stored choice is read once before the loop and compared with each supplier's name. In a
    // new application the boxes start unticked whatever the row holds.
    const QString chosen = fieldText("gysxz");
    for (list_.cds_tmp->First(); !list_.cds_tmp->Eof(); list_.cds_tmp->Next()) {
        const QString name = list_.cds_tmp->Fields(0).AsString().trimmed();
        if (name.isEmpty() || !target) continue;
        auto* item = new QListWidgetItem(name, target);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const bool checked = EditMode != QLatin1String("new") && chosen.contains(name);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    // cds_tmp is the list's shared look-up set, so it is closed again as soon as the names have
    // been copied into the items.
    list_.cds_tmp->Close();
}

// Rebuilds the field from nothing at each change, in list order and not in the order of ticking:
// with the first and third suppliers ticked it holds their two names joined by a comma. When no
// box is ticked it becomes empty.
void Tschdml_newf::writeSuppliers(QListWidget* list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) names << list->item(i)->text();
    PutField(ml_, "gysxz", names.join(QLatin1Char(',')));
}

// The type and the suppliers were picked from lists that depend on the class, so both fields are
// emptied when the class changes.
void Tschdml_newf::classChanged() {
    ShowTypeTabs();
    LoadSupplierLists();
    PutField(ml_, "xmlx", QString());
    PutField(ml_, "gysxz", QString());
}

// The net price is the list price times the discount percentage: 2000 at 85 gives 85 / 100 * 2000
// = 1700. A blank box counts as 0. Above 100 the user is told, the focus goes back to the discount
// and the price keeps its last value.
bool Tschdml_newf::checkPrice() {
    const QString listText = fieldText("ggklj"),
                  discountText = shown(findChild<QWidget*>(QStringLiteral("ggzk")));
    const double listPrice = listText.isEmpty() ? 0 : listText.toDouble();
    const double discount = discountText.isEmpty() ? 0 : discountText.toDouble();
    if (discount > 100) {
        Say(QStringLiteral("折扣不能大于100%。"));
        if (QWidget* w = findChild<QWidget*>(QStringLiteral("ggzk"))) w->setFocus();
        return false;
    }
    PutField(ml_, "ggsj", discount / 100 * listPrice);
    return true;
}

// Reads the status, the review result, the three shares and the three sign-off names from the row
// and sets the buttons, the lock and the status text to match. It runs when the editor opens and
// again after a review or an undo, since both change the status while the editor stays open.
void Tschdml_newf::ShowReviewState() {
    for (FormAction* a : {DepartmentAction, SalesAction, AfterSalesAction, UsedCarAction, GeneralAction})
        a->setEnabled(false);
    const ActivityReviewInput in{fieldText("zt"),
                                 fieldText("shjg"),
                                 ml_->FieldByName(QStringLiteral("jezb1")).AsFloat(),
                                 ml_->FieldByName(QStringLiteral("jezb2")).AsFloat(),
                                 ml_->FieldByName(QStringLiteral("jezb3")).AsFloat(),
                                 fieldText("xsshr"),
                                 fieldText("shshr"),
                                 fieldText("escshr")};
    const ActivityReviewState s = ActivityReviewStateOf(in);
    // The lock is applied before the test for a known status, so it takes effect even when there
    // is no status text to show.
    if (s.locked) {
        LockEditors();
        SaveAction->setEnabled(false);
    } else {
        SaveAction->setEnabled(true);
    }
    // With an unknown status the method ends here: the review buttons stay off from the loop at
    // the top, and the status text keeps what it had.
    if (!s.known) return;
    StatusText->setText(s.text);
    // An application not saved yet has nothing on the server to review or undo.
    const bool stored = EditMode != QLatin1String("new");
    UndoAction->setEnabled(stored);
    DepartmentAction->setEnabled(stored && s.departmentManager);
    GeneralAction->setEnabled(stored && s.generalManager);
    SalesAction->setEnabled(stored && s.salesManager);
    AfterSalesAction->setEnabled(stored && s.afterSalesManager);
    UsedCarAction->setEnabled(stored && s.usedCarManager);
    // This is where the costs tab hidden by firstShown becomes visible, once the state calls for
    // it.
    if (s.showCosts) Pages->setTabVisible(4, true);
}

// Makes the whole editor read-only, the hidden tabs included, as findChildren also returns widgets
// that are not on show. Text boxes and memos become read-only, so their text can still be selected
// and copied, while combo boxes, supplier lists and writing buttons are disabled outright.
void Tschdml_newf::LockEditors() {
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        // findChildren also returns line edits that are not bound to a field, such as one inside
        // another control. Those are passed over, so the grey style marks bound fields.
        if (!qobject_cast<DBEdit*>(e)) continue;
        e->setReadOnly(true);
        e->setStyleSheet(QString::fromLatin1(kLockedStyle));
    }
    for (DBComboBox* c : findChildren<DBComboBox*>()) {
        c->setEnabled(false);
        c->setStyleSheet(QString::fromLatin1(kLockedStyle));
    }
    for (DBMemo* m : findChildren<DBMemo*>()) {
        m->setReadOnly(true);
        m->setStyleSheet(QString::fromLatin1(kLockedStyle));
    }
    for (QListWidget* l : {EventSuppliers, MaterialSuppliers})
        l->setEnabled(false);
    for (QToolButton* b : writingButtons_)
        b->setEnabled(false);
    // Closing the cells to editing does not stop double clicks on the grid, which is why openItem
    // tests locked_ as well.
    ItemGrid->setEditable(false);
    // Nor does the item dialog open on a locked application.
    locked_ = true;
    ItemAddAction->setEnabled(false);
}

// Works the application's totals out from its items: each item gives its budget amount and whether
// a service fee applies, and the two rates come from the row. Without items it returns at once and
// the stored totals stay. The loop leaves the item set at its end, so callers can't count on the
// current item staying the same.
void Tschdml_newf::yszje_editExit() {
    if (!HasRows(nr_)) return;
    nr_->CheckBrowseMode();
    QVector<ActivityItemAmount> items;
    for (nr_->First(); !nr_->Eof(); nr_->Next())
        items << ActivityItemAmount{nr_->FieldByName(QStringLiteral("ysje")).AsFloat(),
                                    text(nr_, "sffwf") == QStringLiteral("是")};
    const ActivityTotals t = ActivityTotalsOf(items, fieldText("fwfl"), fieldText("yssl"));
    PutField(ml_, "ysjehj", t.itemsBudget);
    PutField(ml_, "fwf", t.serviceFee);
    PutField(ml_, "ysse", t.budgetTax);
    PutField(ml_, "yszje", t.total);
}

// Nothing is sent yet: the local path goes into the field and the upload waits for save(). The
// path is also kept in chosen_, because one without a drive letter, such as /data/plan.pdf, could
// not otherwise be told from a stored remote name.
void Tschdml_newf::chooseAttachment(int index) {
    const QString path = OpenFileDialog(FileDialogRequest{.caption = QStringLiteral("选择附件存放位置")});
    if (path.isEmpty()) return;
    PutField(ml_, kAttachmentFields[index], path);
    ml_->Post();
    chosen_ << path;
}

// The stored name is turned into an address on the configured server. When UrlOnHost returns no
// valid one, its explanation is shown and nothing is downloaded. The address is passed on
// percent-encoded, so spaces and Chinese characters in a file name survive.
void Tschdml_newf::downloadAttachment(int index) {
    const QString stored = fieldText(kAttachmentFields[index]);
    if (stored.isEmpty()) {
        MessageBox(QStringLiteral("    附件为空！    "), QStringLiteral("警告"), MsgIcon::Warning);
        return;
    }
    QString refused;
    const QUrl address = UrlOnHost(dm->ServerAddress, stored, &refused);
    if (!address.isValid()) {
        MessageBox(refused, QStringLiteral("警告"), MsgIcon::Warning);
        return;
    }
    DownloadFile(address.toString(QUrl::FullyEncoded), stored);
}

// A path chosen in this editor, or one with a drive letter, is a local file to send; the stored
// remote paths and network paths stay as they are.
bool Tschdml_newf::uploadAttachments() {
    QSet<QString> taken;
    for (const char* field : kAttachmentFields) {
        const QString value = fieldText(field);
        // D:\plan.pdf has a colon in second place and counts as local; a name this method has
        // already written does not, so a later save leaves it alone. The size test keeps at(1)
        // within the string.
        const bool local = (value.size() > 1 && value.at(1) == QLatin1Char(':')) || chosen_.contains(value);
        if (value.isEmpty() || !local || value.startsWith(QLatin1String("\\\\"))) continue;
        QString date, time;
        GetServerDate(&date, &time);
        const QString stem = dm->FtpBaseFolder + QStringLiteral("SCHD/SCHD") + date + time;
        const QString remote = freeName(stem, FileExtensionOf(value), taken);
        if (!FtpUpload(dm->ServerAddress, dm->FtpPort, dm->FtpUser, dm->FtpPassword, value, remote)) {
            // When the second or third file fails, the ones sent before it are taken back here and
            // their fields get the local paths again. The caller then has nothing of its own to
            // undo.
            withdrawAttachments();
            return false;
        }
        // The sent file is noted before the field is changed, so withdrawAttachments knows both
        // the remote file to delete and the local path to restore.
        sent_ << SentAttachment{field, value, remote};
        PutField(ml_, field, remote);
    }
    return true;
}

// Undoes what uploadAttachments did: deletes the remote files and puts the local paths back in the
// fields, so the next save finds them local and sends them again. Clearing the list at the end
// keeps a second call from deleting anything twice.
void Tschdml_newf::withdrawAttachments() {
    const FtpAccount server{dm->ServerAddress, dm->FtpPort, dm->FtpUser, dm->FtpPassword};
    for (const SentAttachment& a : std::as_const(sent_)) {
        FtpDeleteFile(server, a.remote, 5000);
        PutField(ml_, a.field, a.local);
    }
    sent_.clear();
}

// Returns false at the first step that fails and leaves the editor open with its contents. The
// checks that need no server come first, so an incomplete form sends no file and uses up no
// document number. A true result means both sets are stored and the dialog has been accepted.
bool Tschdml_newf::save() {
    // 1. Required fields.
    if (!not_black(this, {{"hdzt", "项目名称"},
                          {"ksrq", "开始日期"},
                          {"jsrq", "结束日期"},
                          {"zjcch", "主机厂角色"},
                          {"xmfl", "项目分类"},
                          {"xmlx", "项目类型"}}))
        return false;
    // 2. The shares.
    if (!ActivitySharesMakeAHundred(shown(findChild<QWidget*>(QStringLiteral("jezb1"))),
                                    shown(findChild<QWidget*>(QStringLiteral("jezb2"))),
                                    shown(findChild<QWidget*>(QStringLiteral("jezb3"))))) {
        Say(QStringLiteral("三个比率加起来不等于100%"));
        return false;
    }
    // 3. The totals.
    StartEditing(ml_);
    // The totals must be in the row before it is applied, so that the stored application agrees
    // with the items stored beside it.
    yszje_editExit();
    // 4. Attachments: the files sent are taken back off the server unless the save goes through.
    sent_.clear();
    if (!uploadAttachments()) return false;
    // Takes the files back on any way out from here on, whether by return or by an error raised
    // during numbering, item changes or applying. It is set up after the upload because a failed
    // upload has already cleaned up after itself.
    struct Withdraw {
        Tschdml_newf& form;
        bool saved = false;
        ~Withdraw() {
            if (saved) return;
            // A destructor may run while another error is on its way out, and an exception leaving
            // it would end the program. So an error while taking the files back is caught and
            // logged.
            try {
                form.withdrawAttachments();
            } catch (...) {
                LogCaught();
                // Leaving on an error already: the row keeps the stored names.
            }
        }
    } withdraw{*this};
    // 5. A new application's number.
    if (EditMode == QLatin1String("new")) {
        // The number has to exist before the items are walked, since step 6 copies it from the
        // application row into each of them. An application opened for editing keeps the number it
        // has.
        QString zyh;
        NewDocumentNo(DealerCode, QStringLiteral("schdml"), zyh);
        PutField(ml_, "zyh", zyh.trimmed());
        PutField(ml_, "jxsh", DealerCode);
    }
    // 6. The items, numbered in their order.
    if (nr_->Active()) {
        nr_->CheckBrowseMode();
        int n = 0;
        // Every item is rewritten with the application's number, the dealer and a running number,
        // so gaps close: items numbered 1, 2 and 4 are stored as 1, 2 and 3. Items added before a
        // new application had its number get it here.
        for (nr_->First(); !nr_->Eof(); nr_->Next()) {
            nr_->Edit();
            nr_->FieldByName(QStringLiteral("zyh")).SetAsString(fieldText("zyh"));
            nr_->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
            nr_->FieldByName(QStringLiteral("bh")).SetAsInteger(++n);
            nr_->Post();
        }
    }
    // 7. The application with its items, in one server transaction.
    ml_->CheckBrowseMode();
    int rejected = 0;
    QString error;
    // A single rejected row, of the application or of an item, counts as failure just as a raised
    // error does. The user sees the server's text if there is one, and the guard above then takes
    // the files back.
    if (!RunReporting([&] { rejected = ApplyUpdatesTogether({ml_, nr_}, 0); }, error) || rejected > 0) {
        if (!error.isEmpty()) ShowWarning(error);
        Say(QStringLiteral("信息保存失败"));
        return false;
    }
    // This must come before the list is refreshed. The stored row now points to the uploaded
    // files, so an error from here on must not make the guard delete them.
    withdraw.saved = true;
    sent_.clear();
    // 8.
    savedBackToList();
    return true;
}

// Shared ending of a save and a sign-off. The number is read before the refresh, because the
// refresh reloads the set and fieldText would then depend on whichever row is current. Locating by
// number puts the list on this application, also when it has just been added.
void Tschdml_newf::savedBackToList() {
    Say(QStringLiteral("信息保存成功。"));
    const QString zyh = fieldText("zyh");
    list_.refreshApplications();
    ml_->Locate(QStringLiteral("zyh"), zyh);
    accept();
}

// Puts the reviewer, the server's time and the next status into the row before the dialog opens,
// so its read-only boxes already show them. Nothing is applied here: the dialog adds opinion and
// result and sends the row. After a completed review the editor stays open and brings its buttons
// and status up to date.
void Tschdml_newf::review(int level) {
    if (!HasRows(ml_)) return;
    QString date, time;
    GetServerDate(&date, &time);
    const QByteArray n = QByteArray::number(level);
    PutField(ml_, ("shsj" + n).constData(), date + time);
    PutField(ml_, ("shr" + n).constData(), OperatorName);
    // Level 1 moves the application to status 2 and level 2 moves it to 3. This is the outcome for
    // a pass; reviewIt overwrites it with 1 when the review is refused.
    PutField(ml_, "zt", level == 1 ? QStringLiteral("2") : QStringLiteral("3"));
    Tschdshf dialog(list_, level, this);
    ExecModal(dialog);
    if (dialog.reviewed()) ShowReviewState();
}

// A sign-off needs no dialog: it stamps the name and the server's time into the two fields it is
// given, applies the row at once and closes the editor. The status zt is left as it is, so sales,
// after-sales and used-car sign-offs do not move the application on by themselves. A refusal
// leaves the editor open.
void Tschdml_newf::signOff(const char* nameField, const char* timeField) {
    if (!HasRows(ml_)) return;
    QString date, time;
    GetServerDate(&date, &time);
    PutField(ml_, timeField, date + time);
    PutField(ml_, nameField, OperatorName);
    ml_->Post();
    if (!appliedOrTold(ml_, QStringLiteral("信息保存失败"))) return;
    savedBackToList();
}

void Tschdml_newf::UndoReviewStep() {
    const QString zt = fieldText("zt");
    const QString before = ActivityStatusBefore(zt);
    if (!before.isEmpty()) {
        if (MessageBox(QStringLiteral("确认要撤销吗？"), QStringLiteral("提示"), MsgIcon::Question,
                       {mbYes, mbNo}) != mbYes)
            return;
        PutField(ml_, "zt", before);
        // Status 2 is what the first review sets, so stepping back from it also clears the review
        // result in shjg.
        if (zt == QLatin1String("2")) PutField(ml_, "shjg", QString());
    }
    if (!appliedOrTold(ml_, QStringLiteral("撤销失败，请重试．"))) return;
    Say(QStringLiteral("撤销成功．"));
    ShowReviewState();
}

// Opens the dialog on the current item, or on a new row when one is asked for or the set is empty.
// With three items the new one gets number 4; save() numbers them afresh anyway. On a locked
// application or a closed set nothing happens.
void Tschdml_newf::openItem(bool add) {
    if (!nr_->Active() || locked_) return;
    Tschdnrf dialog(list_, this);
    if (add || nr_->IsEmpty()) {
        nr_->CheckBrowseMode();
        const int next = nr_->RecordCount() + 1;
        nr_->Append();
        nr_->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
        nr_->FieldByName(QStringLiteral("zyh")).SetAsString(fieldText("zyh"));
        nr_->FieldByName(QStringLiteral("bh")).SetAsInteger(next);
    }
    ExecModal(dialog);
    // The dialog's own save posts the row, which puts the set back in browse state. Any other
    // state here means it was closed without saving, so the edit, or the row just appended, is
    // dropped.
    if (nr_->State() != dsBrowse) nr_->Cancel();
}

// Edits whatever item row is current in the shared set, so openItem has to place or append that
// row before showing the dialog. The two amounts are read-only: the budget amount is worked out by
// save(), the actual amount is just shown.
Tschdnrf::Tschdnrf(Tschdmlf& list, QWidget* parent) : EntryForm(parent), list_(list) {
    setObjectName(QStringLiteral("schdnrf"));
    setWindowTitle(QStringLiteral("市场活动申请项目明细"));
    setCloseQuestionEnabled(false); // the items are saved with the application
    ClientDataSet* nr = list.cds_schdnr;
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    const auto field = [&](const char* name, bool readOnly = false) {
        return CreateBoundControl(nr, {.field = QLatin1String(name), .readOnly = readOnly}, this);
    };
    layPairs(grid,
             {{MarkedCaption(QStringLiteral("类别"), true, this), field("lb")},
              {MarkedCaption(QStringLiteral("项目名称"), true, this), field("mc")},
              {MarkedCaption(QStringLiteral("项目描述"), false, this), field("ms")},
              {MarkedCaption(QStringLiteral("规格"), false, this), field("gg")},
              {MarkedCaption(QStringLiteral("天/次"), true, this), field("cs")},
              {MarkedCaption(QStringLiteral("单价"), true, this), field("dj")},
              {MarkedCaption(QStringLiteral("数量"), true, this), field("sl")},
              {MarkedCaption(QStringLiteral("预算金额"), false, this), field("ysje", true)},
              {MarkedCaption(QStringLiteral("实际金额"), false, this), field("sjje", true)},
              {MarkedCaption(QStringLiteral("是否有服务费"), true, this),
               pickList(nr, "sffwf", {QStringLiteral("是"), QStringLiteral("否")}, this)},
              {MarkedCaption(QStringLiteral("备注"), false, this), field("memo")}},
             2);
    const QVector<FormAction*> buttons =
        bottomButtons(this, outer, {{"保存", [this] { save(); }}, {"关闭", [this] { reject(); }}});
    SaveAction = buttons[0];
    CloseAction = buttons[1];
}

// Checks the entries, fills in the budget amount and posts the row into the item set in memory.
// Nothing goes to the server here, and the application's totals are not touched until the editor's
// save() works them out from the items.
bool Tschdnrf::save() {
    ClientDataSet* nr = list_.cds_schdnr;
    if (!not_black(this,
                   {{"lb", "类别"}, {"mc", "项目名称"}, {"dj", "单价"}, {"sl", "数量"}, {"cs", "天/次"}}))
        return false;
    // Checked apart from the other required fields because its message asks for a choice instead
    // of saying that the field may not be empty.
    if (shown(findChild<QWidget*>(QStringLiteral("sffwf"))).isEmpty()) {
        Say(QStringLiteral("请选择是否有服务费"));
        return false;
    }
    const double budget = ActivityItemBudget(shown(findChild<QWidget*>(QStringLiteral("dj"))),
                                             shown(findChild<QWidget*>(QStringLiteral("sl"))),
                                             shown(findChild<QWidget*>(QStringLiteral("cs"))));
    PutField(nr, "ysje", budget);
    nr->Post();
    accept();
    return true;
}

// Shows the opinions of levels 1 to 3 side by side, so the reviewer can read the others, and opens
// for writing just the one of the given level. The reviewer and the time are read-only, as
// review() has already filled them in.
Tschdshf::Tschdshf(Tschdmlf& list, int level, QWidget* parent)
    : EntryForm(parent), list_(list), level_(level) {
    setObjectName(QStringLiteral("schdshf"));
    setWindowTitle(QStringLiteral("市场活动审核"));
    setCloseQuestionEnabled(false); // what is left unapplied stays with the editor
    ClientDataSet* ml = list.cds_schdml;
    auto* outer = new QVBoxLayout(this);
    auto* choice = new QGroupBox(QStringLiteral("选择处理方式"), this);
    auto* choiceRow = new QHBoxLayout(choice);
    Passed = new QRadioButton(QStringLiteral("审核通过"), choice);
    Refused = new QRadioButton(QStringLiteral("审核不通过"), choice);
    Passed->setChecked(true);
    choiceRow->addWidget(Passed);
    choiceRow->addWidget(Refused);
    outer->addWidget(choice);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("PageControl1"));
    for (int i = 1; i <= 3; ++i) {
        auto* page = new QWidget(Pages);
        auto* grid = new QGridLayout(page);
        const QByteArray n = QByteArray::number(i);
        grid->addWidget(new QLabel(QStringLiteral("审核意见："), page), 0, 0);
        // For level 2 the memo of page 2, bound to shyj2, can be written, while those of pages 1
        // and 3 are read-only.
        auto* opinion = qobject_cast<DBMemo*>(CreateBoundControl(
            ml, {.field = QLatin1String("shyj" + n), .editor = Editor::Memo, .readOnly = i != level}, page));
        // The plain input background marks the one memo that takes text.
        if (i == level) opinion->setStyleSheet(QStringLiteral("background-color: palette(base)"));
        grid->addWidget(opinion, 0, 1, 1, 3);
        grid->addWidget(new QLabel(QStringLiteral("审核日期"), page), 1, 0);
        QWidget* stamp = CreateBoundControl(ml,
                                            {.field = QLatin1String("shsj" + n),
                                             .editor = Editor::Text,
                                             .readOnly = true,
                                             .editMask = QStringLiteral("!9999/99/99 99:99:99;0;_")},
                                            page);
        stamp->setMinimumWidth(150);
        grid->addWidget(stamp, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("审核人"), page), 1, 2);
        grid->addWidget(CreateBoundControl(ml, {.field = QLatin1String("shr" + n), .readOnly = true}, page),
                        1, 3);
        Pages->addTab(page, i == 1   ? QStringLiteral("部门经理")
                            : i == 2 ? QStringLiteral("总经理")
                                     : QStringLiteral("市场部"));
    }
    // Levels count from 1 and tabs from 0, so level 2 opens tab 1. The level must lie between 1
    // and 3 to match a page.
    Pages->setCurrentIndex(level - 1);
    outer->addWidget(Pages, 1);
    const QVector<FormAction*> buttons =
        bottomButtons(this, outer, {{"审核", [this] { reviewIt(); }}, {"退出", [this] { reject(); }}});
    ReviewAction = buttons[0];
    ExitAction = buttons[1];
}

// A pass stores result 1 and keeps the status review() has set; a refusal stores result 0 and sets
// the status to 1. If applying fails, the dialog stays open for another try and reviewed() is not
// set, so the editor refreshes its state only after a review that was stored.
void Tschdshf::reviewIt() {
    ClientDataSet* ml = list_.cds_schdml;
    if (Passed->isChecked()) {
        PutField(ml, "shjg", QStringLiteral("1"));
    } else {
        PutField(ml, "shjg", QStringLiteral("0"));
        PutField(ml, "zt", QStringLiteral("1"));
    }
    ml->Post();
    if (!appliedOrTold(ml, QStringLiteral("审核失败，请检查网络后重试．"))) return;
    Say(QStringLiteral("审核成功．"));
    reviewed_ = true;
    accept();
}

} // namespace tarvik
