/*
 * Lists a dealer's applications for test-drive cars by date and review stage, and edits one
 * application with two vehicle lists nested in it. List and editor work on the shared
 * dm2->cds_scsjml; the nested lists are set up by nestVehicleLists once that set is open, after a
 * search or after the empty opening in NewApplication. A new application gets its number only in
 * beforeApply, which then copies it onto the vehicle rows before everything is applied. A
 * successful save or deletion ends in RefreshReportList.
 */
#include "organisation/scsjml.h"

#include "core/datam.h"
#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "organisation/orgsql.h"
#include "organisation/reportsql.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "pricing/pricingui.h"
#include "prospects/visitforms.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

constexpr const char* kApplicationEmpty = "scsjml_empty";

// The stage code is the position plus one: code 1 is the first entry. StageLabel and the status
// filter both count to 8, so a stage added here needs both changed.
const char* const kStages[] = {"商务代表未审核",   "商务代表已审核",   "中心经理已审核",
                               "网络管理员已审核", "网络科科长已审核", "市场网络部部长已审核",
                               "市场总监已审核",   "总经理已审批"};

// The two vehicle lists nested in each application of the statement.
void nestVehicleLists(ClientDataSet* applications, const QString& sql, const Params& params) {
    // sql and params must be those the applications were opened with, so that the lists belong to
    // the same rows; zyh ties a vehicle row to its application.
    NestDetails(applications, QStringLiteral("scsjml"), sql, params, QStringLiteral("zyh"),
                {{QStringLiteral("scsjnrlc"), QString()}, {QStringLiteral("scsjnrxc"), QString()}});
}

// A column shown but not edited.
class ShownOnlyDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Given no editor, Qt's view does not start editing the cell, so one column can stay closed in
    // a grid that is editable as a whole.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override {
        return nullptr;
    }
};

} // namespace

// The source is only stored here and first called by items(). It may therefore use values set
// after the delegate is made, as ModelChoice does with AuthorisedSeries.
ChoiceOnlyDelegate::ChoiceOnlyDelegate(std::function<QStringList()> items, QObject* parent)
    : QStyledItemDelegate(parent), source_(std::move(items)) {}

QStringList ChoiceOnlyDelegate::items() const {
    // A flag, not a test for an empty list, so that an answer without entries is also kept and the
    // source is not asked again.
    if (!filled_) {
        items_ = source_();
        filled_ = true;
    }
    return items_;
}

QWidget* ChoiceOnlyDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex&) const {
    auto* box = new QComboBox(parent);
    box->setEditable(false);
    box->addItems(items());
    return box;
}

// findText gives -1 for a value that is not in the list, so the box opens with nothing selected.
// Unless the user then picks an entry, setModelData writes nothing and the old value stays in the
// cell.
void ChoiceOnlyDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor))
        box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
}

void ChoiceOnlyDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor); box && box->currentIndex() >= 0)
        model->setData(index, box->currentText(), Qt::EditRole);
}

// Takes one digit from 1 to 8 after trimming: 3 gives kStages[2], 中心经理已审核. The length test turns
// away forms that toInt would accept, such as 08 or +3.
QString Tscsjmlf::StageLabel(const QString& code) {
    bool ok = false;
    const int n = code.trimmed().toInt(&ok);
    return ok && n >= 1 && n <= 8 && code.trimmed().size() == 1 ? QString::fromUtf8(kStages[n - 1])
                                                                : QString();
}

Tscsjmlf::Tscsjmlf()
    : DatedReportList({.formName = QStringLiteral("scsjmlf"),
                       .caption = QStringLiteral("试乘试驾车申请"),
                       .dataSet = dm2->cds_scsjml,
                       .keyFields = QStringLiteral("zyh")},
                      QStringLiteral("申请日期"), "scsjml_search") {
    // Closing the list closes its shared data set; the lambda holds nothing of the form and tests
    // dm2, which may be gone at shutdown.
    releaseWhenClosed([] {
        if (dm2) dm2->cds_scsjml->Close();
    });
    StatusBox = addFilter(QStringLiteral("状态"), new QComboBox);
    StatusBox->setObjectName(QStringLiteral("zt_box"));
    // This entry sits at index 0, which buildQuery reads as no restriction. Those after it carry
    // their stage code as item data, so the entry at index 1 holds 1.
    StatusBox->addItem(QStringLiteral("所有"));
    for (int i = 0; i < 8; ++i)
        StatusBox->addItem(QString::fromUtf8(kStages[i]), QString::number(i + 1));
    const ReportListActions actions = AddReportListActions(
        this, QStringLiteral("B0606"), [this] { NewApplication(); }, [this] { OpenApplication(); },
        [this] { DeleteApplication(); });
    SearchAction = actions.search;
    CloseAction = actions.close;
    NewAction = actions.create;
    OpenAction = actions.open;
    DeleteAction = actions.remove;
    grid()->setColumns({{"zyh", "流水号"},
                        {"zt", "状态"},
                        {"shzt", "审核状态"},
                        {"sqr", "申请人"},
                        {"sqrq", "申请日期"},
                        {"lxr", "联系人"},
                        {"lxdh", "联系电话"},
                        {"memo", "备注"}});
    // Codes become words only on the screen. A new application has shzt cleared by beforeApply and
    // so shows an empty review result, neither 通过 nor 未通过.
    grid()->setCellPainter([](const CellContext& c, CellStyle& s) {
        const QString name = c.field.FieldName().toLower();
        const QString code = c.value.toString().trimmed();
        if (name == QLatin1String("zt")) s.text = StageLabel(code);
        if (name == QLatin1String("shzt"))
            s.text = code == QLatin1String("1")   ? QStringLiteral("通过")
                     : code == QLatin1String("0") ? QStringLiteral("未通过")
                                                  : QString();
    });
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
    grid()->setFocus();
}

QueryBuilder Tscsjmlf::buildQuery() {
    QueryBuilder q = DatedReportList::buildQuery();
    if (StatusBox->currentIndex() > 0 &&
        StatusBox->currentText() == StatusBox->itemText(StatusBox->currentIndex()))
        q.where(QStringLiteral("zt = :zt"), {{QStringLiteral("zt"), StatusBox->currentData().toString()}});
    return q;
}

// buildQuery runs again here and must give what the search has just used, so it may depend on
// nothing that a search changes; otherwise the vehicle lists would not fit the applications.
void Tscsjmlf::afterSearch() {
    const QueryBuilder q = buildQuery();
    nestVehicleLists(dataSet(), q.sql(), q.params());
}

void Tscsjmlf::NewApplication() {
    // Read before anything is appended, so that a dealer without a company record leaves the list
    // untouched. Its sqcx goes to the editor, which then need not run the same query.
    PrivateQuery company;
    if (!company.open(ReportSql("scsj_company"), {{QStringLiteral("jxsh"), DealerCode}})) {
        Say(QStringLiteral("未找到该销售公司的授权车系."));
        return;
    }
    ClientDataSet* ds = dataSet();
    // Before the first search the set is closed and has no nested lists, yet the editor's
    // constructor asks for both; after a search, afterSearch has already nested them.
    if (!ds->Active()) {
        OpenWith(*ds, ReportSql(kApplicationEmpty));
        nestVehicleLists(ds, ReportSql(kApplicationEmpty), {});
    }
    ds->Append();
    ds->FieldByName(QStringLiteral("sqr")).SetAsString(OperatorName);
    for (const char* field : {"xsgsdm", "fxc", "swdb"})
        ds->FieldByName(QString::fromLatin1(field)).SetAsString(company.text(QString::fromLatin1(field)));
    ds->FieldByName(QStringLiteral("sqrq")).SetAsString(ServerDateCompact);
    Tscsjnrf editor(this, company.text(QStringLiteral("sqcx")));
    editor.OpenMode = QStringLiteral("new");
    ExecModal(editor);
}

// The status is compared as text: empty or 1 leaves Save enabled, 2 and above disable it. No
// series is passed, so the editor reads the dealer's authorised series itself.
void Tscsjmlf::OpenApplication() {
    ClientDataSet* ds = dataSet();
    if (!HasRows(ds)) return;
    Tscsjnrf editor(this);
    editor.OpenMode = QStringLiteral("edit");
    // From the business representative's review on, the application is the manufacturer's.
    if (OrgText(ds, "zt") > QLatin1String("1")) editor.SaveAction->setEnabled(false);
    ExecModal(editor);
}

void Tscsjmlf::DeleteApplication() {
    ClientDataSet* ds = dataSet();
    if (!HasRows(ds)) return;
    if (!AskYes(QStringLiteral(" 确认要删除该申请报告？  "))) return;
    // Its two vehicle lists go with it, in the same transaction.
    for (const char* list : {"scsjnrlc", "scsjnrxc"}) {
        // The lists are those of the current application, so they are emptied before it is
        // deleted. Each pass deletes the first row until none is left, as a deletion already moves
        // the next row up.
        ClientDataSet* lines = ds->NestedDataSet(QString::fromLatin1(list));
        while (!lines->IsEmpty()) {
            lines->First();
            lines->Delete();
        }
    }
    ds->Delete();
    if (!ApplyChanges(*ds)) {
        // Drops the deletions still pending, so that a later save does not carry them out after
        // all.
        ds->CancelUpdates();
        Say(QStringLiteral(" 该申请报告删除失败，请重试。 "));
        return;
    }
    Say(QStringLiteral(" 该申请报告删除成功。 "));
    RefreshReportList(ds, kApplicationEmpty, this);
}

Tscsjnrf::Tscsjnrf(QWidget* parent, std::optional<QString> series) : DocumentForm(dm2->cds_scsjml, parent) {
    setObjectName(QStringLiteral("scsjnrf"));
    setWindowTitle(QStringLiteral("试乘试驾车申请"));
    setCloseQuestion(QStringLiteral("确认放弃保存吗？"));
    QToolBar* bar = EditorToolBar(this);
    CloseAction = AddToolAction(this, bar, QStringLiteral("关闭"), [this] { reject(); });
    SaveAction = AddToolAction(this, bar, QStringLiteral("保存"), [this] { Save(); });
    setFieldsPerRow(2);
    addField({.field = QStringLiteral("lxr"),
              .label = QStringLiteral("联系人"),
              .required = true,
              .requiredMessage = QStringLiteral("请输入联系人。")});
    addField({.field = QStringLiteral("lxdh"),
              .label = QStringLiteral("联系电话"),
              .required = true,
              .gbkWidth = 19,
              .requiredMessage = QStringLiteral("请输入联系电话。")});
    addField({.field = QStringLiteral("memo"), .label = QStringLiteral("备注")});
    addField({.field = QStringLiteral("zyh"), .label = QStringLiteral("流水号"), .readOnly = true});
    addDataSet(inUse());
    addDataSet(requested());
    setSaveWords({.failed = QStringLiteral("信息保存失败。"), .saved = QStringLiteral("信息保存成功。")});
    watchDataSet(inUse());
    watchDataSet(requested());

    auto section = [this](const char* title) {
        auto* caption = new QLabel(QString::fromUtf8(title), this);
        bodyLayout()->addWidget(caption);
        auto* row = new QHBoxLayout;
        bodyLayout()->addLayout(row);
        return row;
    };
    QHBoxLayout* inUseRow = section("本年度已申请试乘试驾/服务/代步用车状况：");
    inUseRow->addWidget(new QLabel(QStringLiteral("车架号"), this));
    VinEdit = new QLineEdit(this);
    VinEdit->setObjectName(QStringLiteral("cjh_edit"));
    UpperCaseInput(VinEdit);
    inUseRow->addWidget(VinEdit);
    // The object name decides the caption: lc_add keeps 添加, lc_del ends in del and becomes 删除. A
    // new delete button must therefore keep that ending.
    auto button = [this](QHBoxLayout* row, const char* name, std::function<void()> body) {
        auto* a = new FormAction({.caption = QStringLiteral("添加")}, std::move(body), this);
        if (QLatin1String(name).endsWith(QLatin1String("del"))) a->setText(QStringLiteral("删除"));
        QAbstractButton* b = a->makeButton(this);
        b->setObjectName(QString::fromLatin1(name));
        row->addWidget(b);
        return a;
    };
    AddInUseAction = button(inUseRow, "lc_add", [this] { AddInUse(); });
    DeleteInUseAction = button(inUseRow, "lc_del", [this] {
        if (HasRows(inUse())) inUse()->Delete();
    });
    inUseRow->addStretch(1);
    InUseGrid = new DataGrid(this);
    InUseGrid->setObjectName(QStringLiteral("lcGrid"));
    InUseGrid->setDataSet(inUse());
    InUseGrid->setColumns(
        {{"dph", "车架号"}, {"xh", "车型"}, {"clys", "颜色"}, {"sprq", "上牌日期"}, {"ckms", "车况描述"}});
    InUseGrid->setEditable(true);
    InUseGrid->setTitleSort(false);
    // The archive's values are shown, not typed.
    for (const char* field : {"dph", "xh", "clys"})
        InUseGrid->setItemDelegateForColumn(InUseGrid->modelColumnOf(QString::fromLatin1(field)),
                                            new ShownOnlyDelegate(InUseGrid));
    // Greys the same three columns that were given the ShownOnlyDelegate above; the two lists of
    // names must be kept in step.
    InUseGrid->setCellPainter([](const CellContext& c, CellStyle& s) {
        const QString name = c.field.FieldName().toLower();
        if (name == QLatin1String("dph") || name == QLatin1String("xh") || name == QLatin1String("clys"))
            s.background = QColor(0xe0, 0xe0, 0xe0);
    });
    bodyLayout()->addWidget(InUseGrid, 1);

    QHBoxLayout* requestedRow = section("申请车辆信息：");
    AddRequestedAction = button(requestedRow, "xc_add", [this] { AddRequested(); });
    DeleteRequestedAction = button(requestedRow, "xc_del", [this] {
        if (HasRows(requested())) requested()->Delete();
    });
    requestedRow->addStretch(1);
    RequestedGrid = new DataGrid(this);
    RequestedGrid->setObjectName(QStringLiteral("xcGrid"));
    RequestedGrid->setDataSet(requested());
    RequestedGrid->setColumns(
        {{"xh", "车型"}, {"clys", "颜色"}, {"sl", "数量"}, {"zk", "折扣"}, {"clyt", "车辆用途"}});
    RequestedGrid->setEditable(true);
    RequestedGrid->setTitleSort(false);
    ModelChoice = new ChoiceOnlyDelegate(
        [this] {
            return ReportColumn("scsj_models", {{QStringLiteral("sqcx"), AuthorisedSeries}});
        },
        RequestedGrid);
    // The colours are those of the model of the row first chosen for, kept for the editor.
    ColourChoice = new ChoiceOnlyDelegate(
        [this] {
            return ReportColumn("scsj_colours", {{QStringLiteral("xh"), OrgText(requested(), "xh")}});
        },
        RequestedGrid);
    auto* uses = new ChoiceOnlyDelegate(
        [] {
            return QStringList{QStringLiteral("试驾车"), QStringLiteral("代步车"), QStringLiteral("服务车")};
        },
        RequestedGrid);
    // Columns are found by field name, so their order in setColumns may change. The view does not
    // own a delegate set this way; the grid given as its parent frees it.
    for (const auto& [field, delegate] : {std::pair<const char*, ChoiceOnlyDelegate*>{"xh", ModelChoice},
                                          {"clys", ColourChoice},
                                          {"clyt", uses}})
        RequestedGrid->setItemDelegateForColumn(RequestedGrid->modelColumnOf(QString::fromLatin1(field)),
                                                delegate);
    bodyLayout()->addWidget(RequestedGrid, 1);
    resize(900, 640);

    // A passed series counts even when it is an empty text; only nullopt leads to the query below.
    // The return ends the constructor for new applications, so set-up that both cases need belongs
    // above this test.
    if (series) {
        AuthorisedSeries = *series;
        return;
    }
    PrivateQuery company;
    if (company.open(ReportSql("scsj_company"), {{QStringLiteral("jxsh"), DealerCode}}))
        AuthorisedSeries = company.text(QStringLiteral("sqcx"));
    else
        Say(QStringLiteral("未找到该销售公司的授权车系."));
}

Tscsjnrf::~Tscsjnrf() {
    // The stock list reads its rows anew when it is shown again.
    if (dm) dm->cds_kcgl->Close();
}

ClientDataSet* Tscsjnrf::inUse() const {
    return master()->NestedDataSet(QStringLiteral("scsjnrlc"));
}

ClientDataSet* Tscsjnrf::requested() const {
    return master()->NestedDataSet(QStringLiteral("scsjnrxc"));
}

// Accepts only a vehicle that the archive query finds: an empty box is ignored, an unknown number
// is reported, and neither adds a row. Model and colour are copied from the archive.
void Tscsjnrf::AddInUse() {
    const QString vin = VinEdit->text().trimmed();
    if (vin.isEmpty()) return;
    PrivateQuery archive;
    if (!archive.open(ReportSql("scsj_vehicle"), {{QStringLiteral("dph"), vin}})) {
        Say(QStringLiteral("客户档案找不到该车信息，请核对。"));
        return;
    }
    ClientDataSet* lines = inUse();
    lines->Append();
    lines->FieldByName(QStringLiteral("zyh")).SetAsString(OrgText(master(), "zyh"));
    lines->FieldByName(QStringLiteral("dph")).SetAsString(vin);
    lines->FieldByName(QStringLiteral("xh")).SetAsString(archive.text(QStringLiteral("xh")));
    lines->FieldByName(QStringLiteral("clys")).SetAsString(archive.text(QStringLiteral("clys")));
    lines->Post();
}

// Posts a row holding just the application's number, still empty in a new application; the other
// columns are then filled in the grid.
void Tscsjnrf::AddRequested() {
    ClientDataSet* lines = requested();
    lines->Append();
    lines->FieldByName(QStringLiteral("zyh")).SetAsString(OrgText(master(), "zyh"));
    lines->Post();
}

// The platform's save: contact and telephone required, a new application numbered after the checks
// with its vehicle rows, the outcome told, the list read again.
void Tscsjnrf::Save() {
    save();
}

void Tscsjnrf::beforeApply() {
    ClientDataSet* ds = master();
    // The second test keeps the number of a failed save, so that a retry in the same editor does
    // not draw another. The number is drawn for the month: 20240315 passes 202403.
    if (OpenMode == QLatin1String("new") && OrgText(ds, "zyh").isEmpty()) {
        const QString number = DrawWorkNumber(QStringLiteral("scsjml"), ServerDateCompact.left(6));
        if (ds->State() == dsBrowse) ds->Edit();
        ds->FieldByName(QStringLiteral("zyh")).SetAsString(number);
        ds->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
        ds->FieldByName(QStringLiteral("jxsjc")).SetAsString(DealerShortName);
        ds->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("1"));
        ds->FieldByName(QStringLiteral("shzt")).Clear();
    }
    // The vehicle rows carry the application's number.
    const QString number = OrgText(ds, "zyh");
    for (ClientDataSet* lines : {inUse(), requested()}) {
        // Settles a row still being edited in the grid before the walk moves the cursor. Only rows
        // with a different number are then edited, so saving again does not mark untouched
        // vehicles as changed.
        lines->CheckBrowseMode();
        for (lines->First(); !lines->Eof(); lines->Next())
            if (OrgText(lines, "zyh") != number) {
                lines->Edit();
                lines->FieldByName(QStringLiteral("zyh")).SetAsString(number);
                lines->Post();
            }
    }
}

void Tscsjnrf::afterSave() {
    RefreshReportList(master(), kApplicationEmpty, parentWidget());
}

} // namespace tarvik
