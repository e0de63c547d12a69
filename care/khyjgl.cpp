/*
 * Searches customer opinions by date range and state, and edits one of them in a sheet. List and
 * sheet share dm2->khyj_cds: the sheet shows the row the list stands on, and stepping through
 * sheets moves the list along. A new opinion is appended and numbered before the sheet opens, and
 * the sheet must be told so through OpenMode before it is shown. The state is not typed but
 * derived from plan and result at each save, and the same words serve the list as filter.
 */
#include "care/khyjgl.h"

#include "care/caresql.h"
#include "care/rowmarks.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "core/dbgrid.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/shuchu.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/failurewords.h"

#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The position in this array is the tab's index. Entries 1 to 3 are also the values compared with
// ZT, so they must stay equal to the words OpinionState returns.
const char* const kOpinionTabs[] = {"全部", "未处理", "在处理", "已处理"};

// The tab of all opinions also shows the state and the mobile. On the other tabs the state would
// be the same in each row, so it is left out.
QVector<GridColumn> opinionColumns(bool all) {
    QVector<GridColumn> out{{QStringLiteral("sxh"), S("序号")},    {QStringLiteral("YJDH"), S("意见单号")},
                            {QStringLiteral("WTSH"), S("委托书号")}, {QStringLiteral("DW_CZ"), S("客户名称")},
                            {QStringLiteral("XH"), S("车型")},      {QStringLiteral("CPH"), S("车牌号")},
                            {QStringLiteral("CCRQ"), all ? S("购车日期") : S("出厂日期")},
                            {QStringLiteral("FWGW"), S("服务顾问")}, {QStringLiteral("KHYJ"), S("客户意见")},
                            {QStringLiteral("TCRQ"), S("提出日期")}, {QStringLiteral("TCSJ"), S("提出时间")},
                            {QStringLiteral("ZRR"), S("责任人")}};
    if (all) out << GridColumn(QStringLiteral("ZT"), S("处理状态"));
    out << GridColumn(QStringLiteral("CLJG"), S("处理结果")) << GridColumn(QStringLiteral("CLRQ"), S("处理日期"))
        << GridColumn(QStringLiteral("CLR"), S("处理人")) << GridColumn(QStringLiteral("XXLY"), S("信息来源"));
    if (all) out << GridColumn(QStringLiteral("SJ"), S("客户手机"));
    return out;
}

// Gives an empty string for a closed dataset or a missing field, the same as for a blank value.
QString sheetText(ClientDataSet* ds, const char* field) {
    const Field* f = ds->Active() ? ds->FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

} // namespace

// The result outranks the plan: a result without a plan already gives 已处理, a plan alone gives 在处理,
// and two blanks give 未处理. Spaces count as blank.
QString OpinionState(const QString& plan, const QString& result) {
    if (!result.trimmed().isEmpty()) return S("已处理");
    return plan.trimmed().isEmpty() ? S("未处理") : S("在处理");
}

// ---------------------------------------------------------------- the list

Tkhyjgl_f::Tkhyjgl_f()
    : ListForm({.formName = QStringLiteral("khyjgl_f"),
                .caption = S("客户意见"),
                .dataSet = dm2->khyj_cds,
                .layoutKey = QStringLiteral("KHYJ"),
                .keyFields = QStringLiteral("YJDH")}) {
    // The row number is set up while the dataset is closed; one that is already open when the list
    // is built is left as it is.
    if (!dm2->khyj_cds->Active()) AddRowNumber(dm2->khyj_cds);
    rq1 = addFilter(S("提出日期"), new DBDateEdit);
    rq1->setObjectName(QStringLiteral("rq1"));
    rq2 = addFilter(S("至"), new DBDateEdit);
    rq2->setObjectName(QStringLiteral("rq2"));
    const ListTabPages pages = PutTabsOverGrid(this, "bsSkinPageControl1",
                                               {S(kOpinionTabs[0]), S(kOpinionTabs[1]), S(kOpinionTabs[2]), S(kOpinionTabs[3])});
    Tabs = pages.tabs;
    pages.stack->addWidget(grid());
    grid()->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    grid()->setColumns(opinionColumns(true));
    grid()->setCellPainter(PaintRowNumber);
    // The grid's own sorting is off because a click on a title sorts the dataset instead. The
    // sheet steps through that same dataset, so its order follows the list.
    grid()->setTitleSort(false);
    connect(grid(), &DataGrid::titleClicked, this,
            [](const QString& field) { SortDataSetByColumn(dm2->khyj_cds, QString(), field); });
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { open_btn->run(); });
    // Connected after the tabs have been added, since a tab bar also reports a change when its
    // first tab comes in, and that would start a search during construction. The columns are
    // exchanged before the search fills them.
    connect(Tabs, &QTabBar::currentChanged, this, [this](int i) {
        grid()->setColumns(opinionColumns(i == 0));
        searchClick();
    });
    search_btn = addAction({.caption = S("检索")}, [this] { searchClick(); });
    close_btn = addCloseAction(S("关闭"));
    open_btn = addAction({.caption = S("打开")}, [this] { openClick(); });
    export_btn = addAction({.caption = S("导出")}, [this] { exportClick(); });
    columns_btn = addAction({.caption = S("列")}, [this] { ChooseGridColumns(QStringLiteral("KHYJ"), grid()); });
    columns_btn->setToolTip(S("自定义标题列"));
    new_btn = addAction({.caption = S("新建")}, [this] { newClick(); });
    // The dataset outlives the form, so it is closed with the list; the next list then finds it
    // closed and sets up the row number again.
    releaseWhenClosed([] { dm2->khyj_cds->Close(); });
}

void Tkhyjgl_f::firstShown() {
    ListForm::firstShown();
    RunGuarded([this] {
        QString d, t;
        GetServerDate(&d, &t, true);
        // The range runs from the first of the server's current month to its today: opened on the
        // 17th, it covers days 1 to 17. The workstation's clock plays no part.
        const QDate today = QDate::fromString(d, QStringLiteral("yyyyMMdd"));
        rq1->setValue(QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyyMMdd")));
        rq2->setValue(d);
        LoadGridLayout(QStringLiteral("KHYJ"), grid());
    });
}

QueryBuilder Tkhyjgl_f::buildQuery() {
    QueryBuilder q(CareSql("opinions"), {{QStringLiteral("jxsh"), DealerCode},
                                         {QStringLiteral("d1"), rq1->value()},
                                         {QStringLiteral("d2"), rq2->value()}});
    // Tab 0 adds no condition. Tab 2, for example, adds ZT = 在处理.
    if (Tabs->currentIndex() > 0)
        q.where(QStringLiteral("ZT = :zt"), {{QStringLiteral("zt"), S(kOpinionTabs[Tabs->currentIndex()])}});
    return q;
}

void Tkhyjgl_f::searchClick() {
    try {
        // The query is built inside the try as well, so an error in its making is told with the
        // same words as one from the database.
        const QueryBuilder q = buildQuery();
        q.applyTo(*dataSet());
        dataSet()->Open();
    } catch (const Error&) {
        ShowError(FailureWords(S("没有找到要处理的意见单！   ")));
    }
}

void Tkhyjgl_f::newClick() {
    QString date, time;
    GetServerDate(&date, &time, true);
    ClientDataSet* ds = dataSet();
    // An open list keeps its rows and gets the new one added; a closed dataset is opened on the
    // empty query, just to have something to append to.
    if (!ds->Active()) OpenWith(*ds, CareSql("opinion_empty"));
    QString number;
    // The number is drawn for the dealer and the month, the first six digits of the compact date.
    // It has to be set here, since the sheet shows it in a disabled field.
    QueryString(CareSql("opinion_number"), QStringLiteral("zyh"), number,
                {{QStringLiteral("ny"), ServerDateCompact.left(6)}, {QStringLiteral("jxsh"), DealerCode}});
    ds->Append();
    ds->FieldByName(QStringLiteral("YJDH")).SetAsString(number);
    ds->FieldByName(QStringLiteral("FWZH")).SetAsString(DealerCode);
    ds->FieldByName(QStringLiteral("TCRQ")).SetAsString(date);
    ds->FieldByName(QStringLiteral("TCSJ")).SetAsString(time.left(4));
    Tkhyjgl_khyj_f sheet(this);
    sheet.OpenMode = QStringLiteral("new");
    ExecModal(sheet);
    // The order counts: Cancel drops a row still in edit or insert, then CancelUpdates takes back
    // what was posted but not saved. Without both, an abandoned new sheet could stay in the list.
    if (ds->State() != dsBrowse) ds->Cancel();
    if (ds->ChangeCount() > 0) ds->CancelUpdates();
}

// OpenMode is not set to "new" here, so the sheet treats the row as registered and locks its
// customer fields.
void Tkhyjgl_f::openClick() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    Tkhyjgl_khyj_f sheet(this);
    ExecModal(sheet);
}

void Tkhyjgl_f::exportClick() {
    if (!dataSet()->Active() || dataSet()->IsEmpty()) return;
    Tshuchu_f dialog;
    dialog.ExecuteExport(grid(), QStringLiteral("khyjgl"), S("客户意见"));
}

// ---------------------------------------------------------------- the sheet

Tkhyjgl_khyj_f::Tkhyjgl_khyj_f(QWidget* parent) : DocumentForm(dm2->khyj_cds, parent) {
    setObjectName(QStringLiteral("khyjgl_khyj_f"));
    setWindowTitle(S("客户意见"));
    // The base class's question is switched off because done() asks its own about pending changes.
    setCloseQuestionEnabled(false);
    setSaveWords({.failed = S("客户意见单数据信息保存失败！！！            "),
                  .caption = S("错误"),
                  .failedIcon = MsgIcon::Error});
    QToolBar* bar = CareToolBar(this, static_cast<QVBoxLayout*>(layout()), 0);
    auto add = [this, bar](const char* name, const char* caption, std::function<void()> body) {
        return CareTool(this, bar, {.caption = S(caption)}, std::move(body), name);
    };
    close_btn = add("close_btn", "关闭", [this] { reject(); });
    // The object names sz_btn and xz_btn are used from outside: the return-visit form finds the
    // buttons by them to hide them, so a rename has to be made in both places.
    prior_btn = add("sz_btn", "上张", [this] { move(false); });
    next_btn = add("xz_btn", "下张", [this] { move(true); });
    save_btn = add("save_btn", "保存", [this] { saveClick(); });
    setFieldsPerRow(3);
    const std::pair<const char*, const char*> fields[] = {
        {"YJDH", "意见单号"}, {"dph", "底盘号"},     {"DW_CZ", "客户名称"},   {"XH", "车型"},
        {"CPH", "车牌号"},    {"CCRQ", "购车日期"},  {"TCRQ", "提出日期"},    {"TCSJ", "提出时间"},
        {"ZRR", "操作员"},    {"CLRQ", "处理日期"},  {"CLSJ", "处理时间"},    {"CLR", "处理人"},
        {"CLWBRQ", "完毕日期"}, {"CLWBSJ", "完毕时间"}, {"XXLY", "信息来源"}, {"SJ", "手机号码"},
        {"BGDH", "办公电话"}, {"JTDH", "家庭电话"},  {"jsr", "指定接收人"},   {"hfqx", "回复限期"},
        {"FWGW", "销售顾问"}};
    for (const auto& [f, label] : fields)
        addField({.field = QLatin1String(f), .label = S(label), .editor = Editor::Text});
    control(QStringLiteral("YJDH"))->setEnabled(false);
    control(QStringLiteral("DW_CZ"))->setToolTip(S("输入客户名称后按Tab键，系统将自动查询改客户信息"));
    // Leaving this field is what starts the customer lookup, through eventFilter.
    control(QStringLiteral("DW_CZ"))->installEventFilter(this);
    setFieldsPerRow(1);
    addField({.field = "KHYJ", .label = S("客户意见"), .editor = Editor::Memo});
    addField({.field = "CLFA", .label = S("处理方案"), .editor = Editor::Memo});
    addField({.field = "CLJG", .label = S("处理结果"), .editor = Editor::Text});
    status_label = new QLabel(this);
    status_label->setObjectName(QStringLiteral("status_label"));
    status_label->setFrameShape(QFrame::Box);
    bodyLayout()->addWidget(status_label);
}

// Just the three known states are shown; a blank state, as on a new sheet, or another word empties
// the label.
void Tkhyjgl_khyj_f::showState() {
    const QString zt = sheetText(master(), "ZT");
    const bool known = zt == S("未处理") || zt == S("在处理") || zt == S("已处理");
    status_label->setText(known ? zt : QString());
}

void Tkhyjgl_khyj_f::firstShown() {
    const bool fresh = OpenMode == QLatin1String("new");
    // A new sheet takes its customer; an existing one keeps what was registered.
    for (const char* f : {"dph", "XXLY", "DW_CZ", "XH", "SJ", "BGDH", "CCRQ", "JTDH", "CPH", "ZRR", "TCRQ", "TCSJ",
                          "FWGW", "jsr", "hfqx", "KHYJ"})
        if (auto* e = qobject_cast<QLineEdit*>(control(QLatin1String(f))))
            e->setReadOnly(!fresh);
        else if (auto* m = qobject_cast<DBMemo*>(control(QLatin1String(f))))
            m->setReadOnly(!fresh);
    // Locked in both modes, because beforeApply writes these stamps. The cast is used without a
    // test, so the five fields must remain line edits.
    for (const char* f : {"CLRQ", "CLR", "CLSJ", "CLWBRQ", "CLWBSJ"})
        qobject_cast<QLineEdit*>(control(QLatin1String(f)))->setReadOnly(true);
    control(QStringLiteral("CLFA"))->setFocus();
    showState();
}

// The event is passed on after the lookup, so the field's own handling of the lost focus still
// takes place.
bool Tkhyjgl_khyj_f::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched == control(QStringLiteral("DW_CZ")))
        RunGuarded([this] { customerLeft(); });
    return DocumentForm::eventFilter(watched, event);
}

void Tkhyjgl_khyj_f::customerLeft() {
    // The name is read from the control and not from the dataset: the filter runs before the field
    // handles the focus change, so the dataset may still hold the old name.
    const QString name = ControlText(control(QStringLiteral("DW_CZ"))).trimmed();
    if (name.isEmpty() || !master()->Active()) return;
    // The customer among the dealer's own archives.
    PrivateQuery q;
    if (!q.open(CareSql("archive_of_customer"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("yhmc"), name}}))
        return;
    ClientDataSet* ds = master();
    // Reached only when the archive query succeeded; otherwise the sheet keeps what was typed.
    if (ds->State() == dsBrowse) ds->Edit();
    // The values replace what stands in the sheet, blanks included. JTDH joins two archive fields
    // without a separator, so 021 and 1234567 give 0211234567.
    const QPair<const char*, QString> values[] = {
        {"dph", q.text(QStringLiteral("dph"))}, {"XXLY", q.text(QStringLiteral("xxly"))},
        {"XH", q.text(QStringLiteral("xh"))},   {"SJ", q.text(QStringLiteral("lxdh"))},
        {"JTDH", q.text(QStringLiteral("dhqh")) + q.text(QStringLiteral("dwdh"))},
        {"CPH", q.text(QStringLiteral("cph"))}, {"ZRR", OperatorName}, {"FWGW", q.text(QStringLiteral("xsy"))}};
    for (const auto& [f, v] : values)
        ds->FieldByName(QLatin1String(f)).SetAsString(v);
    // The post leaves the row in browse state with a pending change, which is still unsaved and
    // can be taken back through CancelUpdates.
    ds->Post();
}

// The platform's save: no checks; the time of saving and the state's stamps written last, a failure
// told as an error, the success after the state shown.
bool Tkhyjgl_khyj_f::saveClick() {
    if (!master()->Active()) {
        ShowWarning(S("没有数据可以保存！   "));
        return false;
    }
    return save();
}

void Tkhyjgl_khyj_f::beforeApply() {
    ClientDataSet* ds = master();
    // Stamped with the server's time of the save.
    QString date, time;
    GetServerDate(&date, &time);
    // Puts colons into the six digits of the time: 140509 becomes 14:05:09.
    const QString clock =
        time.left(2) + QLatin1Char(':') + time.mid(2, 2) + QLatin1Char(':') + time.mid(4, 2);
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QStringLiteral("UpdateRQ")).SetAsString(GetServerTimeText());
    const QString zt = OpinionState(sheetText(ds, "CLFA"), sheetText(ds, "CLJG"));
    ds->FieldByName(QStringLiteral("ZT")).SetAsString(zt);
    // A save with a plan but no result renews date, time and handler of the handling. Once there
    // is a result, the completion stamps are written instead and the earlier ones stay; a sheet
    // finished in one step gets no handling stamps from here. 未处理 writes neither set.
    if (zt == S("在处理")) {
        ds->FieldByName(QStringLiteral("CLRQ")).SetAsString(date);
        ds->FieldByName(QStringLiteral("CLSJ")).SetAsString(clock);
        ds->FieldByName(QStringLiteral("CLR")).SetAsString(OperatorName);
    } else if (zt == S("已处理")) {
        ds->FieldByName(QStringLiteral("CLWBRQ")).SetAsString(date);
        ds->FieldByName(QStringLiteral("CLWBSJ")).SetAsString(clock);
    }
}

void Tkhyjgl_khyj_f::afterSave() {
    // The state is shown before the dataset is reopened, while the saved row is still the current
    // one.
    showState();
    ShowInfo(S("恭喜你，数据信息保存成功！！！            "));
    ReopenQuietly(*master());
}

void Tkhyjgl_khyj_f::move(bool forward) {
    ClientDataSet* ds = master();
    if (!ds->Active()) return;
    // Stepping away posts the edit into the dataset but does not save it. It counts as a pending
    // change, about which done() asks later.
    if (ds->State() != dsBrowse) ds->Post();
    if (forward)
        ds->Next();
    else
        ds->Prior();
    showState();
}

void Tkhyjgl_khyj_f::done(int result) {
    ClientDataSet* ds = master();
    // Closing without acceptance first posts an open edit, because ChangeCount does not include a
    // row until it is posted. Yes discards the pending changes, No leaves them in the dataset, and
    // the form closes either way.
    if (result != QDialog::Accepted && ds && ds->Active()) {
        if (ds->State() != dsBrowse) ds->Post();
        if (ds->ChangeCount() > 0 &&
            MessageBox(S("你已对此记录做了一些修改，要放弃修改吗？"), S("警告"), MsgIcon::Question, {mbYes, mbNo}) == mbYes)
            ds->CancelUpdates();
    }
    DocumentForm::done(result);
}

} // namespace tarvik
