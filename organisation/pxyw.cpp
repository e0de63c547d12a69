/*
 * Lists the manufacturer's training notices for a date range and lets the dealer answer a notice
 * with the staff it sends. The list and the notice form share one dataset, dm->pxmltmp_cds: a
 * search fills it, afterSearch() nests the dealer's receipt rows in it, and the form shows the row
 * on which the list stands. The search has to come first, because the form's constructor binds its
 * receipt grid to the nested rows. Add() and Change() copy a picked staff member into those rows,
 * Remove() takes one out, and Upload() saves them, with checkRules() holding the conditions.
 */
#include "organisation/pxyw.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "organisation/downloads.h"
#include "organisation/exchangesql.h"
#include "organisation/orgexchange.h"
#include "organisation/slct.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "prospects/visitforms.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

namespace tarvik {

namespace {

// Set by the form's constructor and reset to null by QPointer when the form is destroyed, so
// Instance() never returns a dangling pointer after the form has been closed.
QPointer<Tpxyw> g_noticeForm;

// The pairs are field name and caption, both UTF-8, and their order becomes the order of the
// grid's columns.
QVector<GridColumn> columnsOf(std::initializer_list<std::pair<const char*, const char*>> list) {
    QVector<GridColumn> out;
    for (const auto& [f, c] : list)
        out << GridColumn(QString::fromUtf8(f), QString::fromUtf8(c));
    return out;
}

} // namespace

// Works on the current row of the shared dataset, so the list and the notice form can both use it
// without passing a notice.
void DownloadTrainingNotice() {
    const QString url = RowText(dm->pxmltmp_cds, "url");
    if (url.isEmpty()) {
        MessageBox(QStringLiteral("没有通知文件。                "), QStringLiteral("提示信息"),
                   MsgIcon::Information);
        return;
    }
    StartHttpDownload(url);
}

// ---------------------------------------------------------------- the list

Tpxywgl::Tpxywgl()
    : ExchangeList({.list = {.formName = QStringLiteral("pxywgl"),
                             .caption = QStringLiteral("培训业务通知"),
                             .dataSet = dm->pxmltmp_cds,
                             .keyFields = QStringLiteral("bh")},
                    .countCaption = QStringLiteral("共计单据数："),
                    .searchRight = QStringLiteral("B070501"),
                    .emptyText = QString(31, QLatin1Char(' ')),
                    .emptyDelayMs = 500}) {
    // The test of dm covers a list that closes after the data module has gone.
    releaseWhenClosed([] {
        if (dm) dm->pxmltmp_cds->Close();
    });
    setStatusTabs(
        {{"所  有", ""}, {"未培训", "zt='1'"}, {"已培训", "zt='2'"}},
        columnsOf({{"url", "附件"},      {"tzbh", "通知编号"}, {"bxbh", "培训编号"}, {"bxlb", "培训类别"},
                   {"zt", "状态"},       {"rq", "发布日期"},   {"bm", "发布部门"},   {"tzbt", "培训项目"},
                   {"qc", "期次"},       {"pxcs", "培训城市"}, {"qddd", "签到地点"}, {"qdsj", "签到时间"},
                   {"yqrs", "邀请人数"}, {"sdrs", "实到人数"}, {"qjrs", "请假人数"}, {"wfkrs", "无反馈人数"},
                   {"zsfy", "住宿费用"}, {"pxfy", "培训费用"}, {"lxr", "联系人"},    {"lxdh", "联系电话"},
                   {"tzrmc", "发布人"}}),
        columnsOf({{"url", "附件"},
                   {"tzbh", "培训编号"},
                   {"rq", "发布日期"},
                   {"bxlb", "培训类别"},
                   {"tzbt", "培训项目"},
                   {"bm", "发布部门"},
                   {"lxr", "联系人"},
                   {"lxdh", "联系电话"},
                   {"tzrmc", "发布人"}}));
    // The codes "1" and "2" are the same ones the status tabs filter on, so a new status has to be
    // added in both places.
    grid()->setCellPainter(
        ExchangeCellPainter({.statusField = QStringLiteral("zt"),
                             .statusLabels = {{QStringLiteral("1"), QStringLiteral("未培训")},
                                              {QStringLiteral("2"), QStringLiteral("已培训")}},
                             .attachmentFields = {QStringLiteral("url")}}));
    ClientDataSet* ds = dataSet();
    SearchAction = addAction({.caption = QStringLiteral("检索")}, [this] { RunSearch(); });
    DownloadAction =
        addAction({.caption = QStringLiteral("下载"), .rightCode = QStringLiteral("B070502"), .needsRow = ds},
                  [] { DownloadTrainingNotice(); });
    OpenAction = addAction({.caption = QStringLiteral("打开"), .rightCode = QStringLiteral("B070503")},
                           [this] { OpenNotice(); });
    FindAction = addAction({.caption = QStringLiteral("查找")}, [] {});
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    // Comes last, when tabs, painter and actions exist. During construction a virtual call reaches
    // the overrides of this class only, so a class derived from this one could not change this
    // first search.
    RunSearch();
}

// The query is kept as well as returned: afterSearch() needs the same text and parameters to fetch
// the receipts of exactly the notices found. The parameter name jxsh is used again there, in the
// condition on fwzh, and must stay the same in both.
QueryBuilder Tpxywgl::buildQuery() {
    QueryBuilder q(ExchangeSql("training_notices"), {{QStringLiteral("jxsh"), DealerCode}});
    q.dateRange(QStringLiteral("rq"), rq1_dtp->value(), rq2_dtp->value());
    lastQuery_ = q;
    return q;
}

// Reuses the search's own SQL to select the receipts, linked to their notice by bh and ordered by
// xh. The nested field pxywnr made here is the one Receipts() looks for.
void Tpxywgl::afterSearch() {
    // The receipt rows come along, only the dealer's own.
    NestDetails(
        dataSet(), QStringLiteral("pxywml"), lastQuery_.sql(), lastQuery_.params(), QStringLiteral("bh"),
        {{QStringLiteral("pxywnr"), QStringLiteral(" order by xh"), QStringLiteral(" and fwzh = :jxsh")}});
}

// At most one notice form is opened from here: an open one is moved to the current row and brought
// to the front, otherwise a new one is made. The new form deletes itself on closing, so no pointer
// to it is kept here. ShowRow() runs in both cases, since the constructor does not fill in the
// status, the date or the rights to edit.
void Tpxywgl::OpenNotice() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    Tpxyw* form = Tpxyw::Instance();
    if (!form) {
        form = new Tpxyw(this);
        form->setAttribute(Qt::WA_DeleteOnClose);
    }
    form->ShowRow();
    form->show();
    form->raise();
}

// ---------------------------------------------------------------- the notice form

Tpxyw* Tpxyw::Instance() {
    return g_noticeForm.data();
}

// Builds the form once; what depends on the row is left to ShowRow(). The form is not modal, so
// the user can go back to the list and open another notice while it is up, which is why Instance()
// is needed.
Tpxyw::Tpxyw(QWidget* parent) : ExchangeEditor(dm->pxmltmp_cds, "pxyw", "培训业务通知单", parent) {
    g_noticeForm = this;
    setModal(false);
    setCloseQuestion(QStringLiteral("确实要放弃修改吗？"));
    SetUploadSave(*this, QStringLiteral("回执信息已成功上传。           "));
    DownloadAction = addTool("下载", [] { DownloadTrainingNotice(); });
    UploadAction = addTool("上传", [this] { Upload(); });
    addMoveTools(QStringLiteral("确实要放弃修改吗？？             "), QStringLiteral("确实要放弃修改吗？"));
    addCloseTool();

    auto* title = new QLabel(QStringLiteral("培训业务通知单"), this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    bodyLayout()->addWidget(title);
    rq_dtp = new DBDateEdit(this);
    rq_dtp->setObjectName(QStringLiteral("rq_dtp"));
    // Shown but never edited; ShowRow() sets its value by hand.
    rq_dtp->setEnabled(false);
    bodyLayout()->addWidget(rq_dtp);
    badge_lbl = new QLabel(this);
    badge_lbl->setObjectName(QStringLiteral("badge_lbl"));
    badge_lbl->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    bodyLayout()->addWidget(badge_lbl);

    auto* notice = new QGroupBox(QStringLiteral("培训业务通知"), this);
    auto* noticeGrid = new QGridLayout(notice);
    bodyLayout()->addWidget(notice);
    // The fields added from here on go into this grid, until the next setFieldGrid() call.
    setFieldGrid(noticeGrid);
    setFieldsPerRow(3);
    const std::pair<const char*, const char*> header[] = {
        {"bm", "发布部门"},    {"tzbh", "通知编号"}, {"lxdh", "电话"},     {"lxr", "联系人"},
        {"tzbt", "培训项目"},  {"bxbh", "培训编号"}, {"bxlb", "培训类别"}, {"tznr", "培训内容"},
        {"cxrq1", "参训日期"}, {"cxrq2", "至"},      {"pxdd", "培训地点"}, {"qc", "期次"},
        {"qdsj", "签到时间"},  {"qddd", "签到地点"}, {"pxcs", "培训城市"}, {"pxfy", "培训费用"},
        {"zsfy", "住宿费用"}};
    for (const auto& [f, c] : header)
        addField({.field = QString::fromUtf8(f),
                  .label = QString::fromUtf8(c),
                  .editor = Editor::Text,
                  .readOnly = true});

    auto* receipt = new QGroupBox(QStringLiteral("回执函"), this);
    auto* receiptLayout = new QVBoxLayout(receipt);
    bodyLayout()->addWidget(receipt, 1);
    pxnr_dbg = new DataGrid(receipt);
    pxnr_dbg->setObjectName(QStringLiteral("pxnr_dbg"));
    pxnr_dbg->setToolTip(QStringLiteral("通过右击菜单进行相应操作"));
    pxnr_dbg->setColumns(
        columnsOf({{"xm", "姓名"},       {"xb", "性别"},       {"sfzh", "身份证号"}, {"whcd", "学历"},
                   {"zw", "职务"},       {"mz", "民族"},       {"sg", "身高"},       {"dh", "电话"},
                   {"sj", "手机"},       {"hzrq", "回执日期"}, {"bdbz", "报到标志"}, {"bdrq", "报到日期"},
                   {"fjh", "房间号"},    {"cj", "笔试成绩"},   {"sjcj", "实践成绩"}, {"fs1", "成绩1"},
                   {"fs2", "成绩2"},     {"fs3", "成绩3"},     {"fs4", "成绩4"},     {"fs", "总成绩"},
                   {"sftg", "是否通过"}, {"zsbh", "证书编号"}, {"memo", "备注"}}));
    receiptLayout->addWidget(pxnr_dbg, 1);
    auto* below = new QWidget(receipt);
    auto* belowGrid = new QGridLayout(below);
    belowGrid->setContentsMargins(0, 0, 0, 0);
    receiptLayout->addWidget(below);
    setFieldGrid(belowGrid);
    // Without the nested receipts the grid stays unbound and the boxes below it are not made.
    // OpenNotice() creates the form only when the dataset is open and has a row. Of these boxes
    // only 请假原因 can be written in, and ShowRow() decides when.
    if (ClientDataSet* receipts = Receipts()) {
        pxnr_dbg->setDataSet(receipts);
        addField(
            {.field = QStringLiteral("qjyy"), .label = QStringLiteral("请假原因"), .editor = Editor::Text},
            receipts);
        for (const auto& [f, c] : {std::pair{"shyj", "审核意见"},
                                   {"spyj", "审批意见"},
                                   {"shr", "审核人"},
                                   {"shrq", "审核日期"},
                                   {"spr", "审批人"},
                                   {"sprq", "审批日期"}})
            addField({.field = QString::fromUtf8(f),
                      .label = QString::fromUtf8(c),
                      .editor = Editor::Text,
                      .readOnly = true},
                     receipts);
    }
    // Ends the redirection, so that a field added later does not land under the receipt grid.
    setFieldGrid(nullptr);

    pxnr_ppm = new QMenu(this);
    AddPerson = pxnr_ppm->addAction(QStringLiteral("增加"));
    AddPerson->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    ChangePerson = pxnr_ppm->addAction(QStringLiteral("修改"));
    ChangePerson->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
    pxnr_ppm->addSeparator();
    RemovePerson = pxnr_ppm->addAction(QStringLiteral("删除        "));
    RemovePerson->setShortcut(QKeySequence(QStringLiteral("Ctrl+Del")));
    // Actions that belong only to a closed popup menu do not react to their shortcuts. Adding them
    // to the form as well makes the keys work anywhere in its window.
    for (QAction* a : {AddPerson, ChangePerson, RemovePerson}) {
        a->setShortcutContext(Qt::WindowShortcut);
        QWidget::addAction(a);
    }
    // Qt does not support exceptions that leave a slot, hence the wrapper around each of the three
    // handlers.
    connect(AddPerson, &QAction::triggered, this, [this] { RunGuarded([this] { Add(); }); });
    connect(ChangePerson, &QAction::triggered, this, [this] { RunGuarded([this] { Change(); }); });
    connect(RemovePerson, &QAction::triggered, this, [this] { RunGuarded([this] { Remove(); }); });
    // A double click on a locked notice changes nothing, because Change() tests editable_ itself.
    connect(pxnr_dbg, &DataGrid::rowDoubleClicked, this, [this] { ChangePerson->trigger(); });
    pxnr_dbg->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt reports this position in viewport coordinates, so it is the viewport
    // that maps it; mapping from the grid would shift the menu by the header and frame.
    connect(pxnr_dbg, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pxnr_ppm->exec(pxnr_dbg->viewport()->mapToGlobal(at)); });
}

// Null when the dataset is closed or no receipts were nested into it, so callers have to test the
// result before using it.
ClientDataSet* Tpxyw::Receipts() const {
    ClientDataSet* ds = master();
    if (!ds->Active() || !ds->FindField(QStringLiteral("pxywnr"))) return nullptr;
    return ds->NestedDataSet(QStringLiteral("pxywnr"));
}

// Brings the form in line with the current row. setEditableFor() comes before the lines that read
// editable_. With status "1" or none the receipt can be edited and there is no badge; with "2" the
// 已培训 badge appears and upload, the three person actions and the 请假原因 box are locked.
void Tpxyw::ShowRow() {
    ClientDataSet* ds = master();
    const QString zt = RowText(ds, "zt");
    setEditableFor({QString(), QStringLiteral("1")});
    rq_dtp->setValue(RowText(ds, "rq"));
    badge_lbl->setText(zt == QLatin1String("2") ? QStringLiteral("已培训") : QString());
    badge_lbl->setVisible(zt == QLatin1String("2"));
    UploadAction->setEnabled(editable_);
    for (QAction* a : {AddPerson, ChangePerson, RemovePerson})
        a->setEnabled(editable_);
    SetBoxWritable(control(QStringLiteral("qjyy")), editable_);
}

// Copies the staff member on whom dm->zg_cds stands into the current receipt row, stamps it with
// the operator and the server's date, and posts it. The caller must have picked someone and placed
// receipts on the right row. Three fields change on the way: zymc becomes xm, lxdh becomes dh, and
// sg is stored as an integer, so "175" gives 175 while an empty or non-numeric text gives 0.
void Tpxyw::takeStaff(ClientDataSet* receipts) {
    ClientDataSet* staff = dm->zg_cds;
    PutText(receipts, "xm", RowText(staff, "zymc"));
    for (const char* f : {"xb", "whcd", "zw", "sj", "mz", "jl"})
        PutText(receipts, f, RowText(staff, f));
    PutText(receipts, "dh", RowText(staff, "lxdh"));
    receipts->FieldByName(QStringLiteral("sg")).SetAsInteger(RowText(staff, "sg").toInt());
    PutText(receipts, "czydm", OperatorCode);
    PutText(receipts, "czymc", OperatorName);
    PutText(receipts, "hzrq", ServerDateCompact);
    PutText(receipts, "hzzt", QStringLiteral("1"));
    receipts->Post();
}

// Nothing is touched until a staff member with a name has been picked, so cancelling the picker
// leaves the receipt as it was.
void Tpxyw::Add() {
    ClientDataSet* receipts = Receipts();
    if (!editable_ || !receipts) return;
    if (!PickStaffMember(this)) return;
    const QString name = RowText(dm->zg_cds, "zymc");
    if (name.isEmpty()) return;
    // The manufacturer's empty placeholder gives way to the first person.
    if (receipts->RecordCount() == 1) {
        // Only a sole row without a name is dropped. The scan below then finds no rows and the new
        // person becomes the first; a sole row that has a name stays.
        receipts->First();
        if (RowText(receipts, "xm").isEmpty()) receipts->Delete();
    }
    // People are compared by name alone. On a match the cursor stays on the row already there and
    // nothing is added.
    for (receipts->First(); !receipts->Eof(); receipts->Next())
        if (RowText(receipts, "xm") == name) return;
    receipts->Append();
    // These two keys tie the row to the notice and the dealer, and afterSearch() selects receipts
    // by them. They have to be set before takeStaff(), which posts the row.
    PutText(receipts, "bh", RowText(master(), "bh"));
    PutText(receipts, "fwzh", DealerCode);
    takeStaff(receipts);
}

// Overwrites the person on the current row and leaves its keys bh and fwzh alone, so the row still
// belongs to the same notice and dealer.
void Tpxyw::Change() {
    ClientDataSet* receipts = Receipts();
    if (!editable_ || !receipts || receipts->IsEmpty()) return;
    if (!PickStaffMember(this)) return;
    if (RowText(dm->zg_cds, "zymc").isEmpty()) return;
    takeStaff(receipts);
}

// The question defaults to No, so a stray Enter keeps the person.
void Tpxyw::Remove() {
    ClientDataSet* receipts = Receipts();
    if (!editable_ || !receipts || receipts->IsEmpty()) return;
    if (MessageBox(QStringLiteral("确定要删除该名单吗？             "), QStringLiteral("警告信息"),
                   MsgIcon::Warning, {mbYes, mbNo}, mbNo) != mbYes)
        return;
    receipts->Delete();
}

// The platform's save, from 上传: "没有数据需要保存" before the checks. The notice's 实到人数 and 请假人数
// grow on the server by the people this save adds (see the save rule of pxywnr), so that receipts
// of two dealers uploaded at once both count.
void Tpxyw::Upload() {
    // Clicking a tool button does not take the focus from the box being edited, so that box is
    // left explicitly, before save() looks at the data.
    leaveBox();
    if (!editable_ || !Receipts()) return;
    save();
}

// Tests the notice number first and the receipt second, so the user sees one message at a time.
// Receipts() is used without a null test here because Upload() has made that test before calling
// save().
bool Tpxyw::checkRules() {
    if (RowText(master(), "tzbh").isEmpty()) {
        MessageBox(QStringLiteral("单据信息不完整，请修改。       "), QStringLiteral("出错信息"),
                   MsgIcon::Error);
        return false;
    }
    if (Receipts()->IsEmpty()) {
        MessageBox(QStringLiteral("回执内容不能为空，请修改。       "), QStringLiteral("出错信息"),
                   MsgIcon::Error);
        return false;
    }
    return true;
}

} // namespace tarvik
