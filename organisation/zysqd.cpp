/*
 * Lists a service station's staff applications and edits one of them at a time, both on the shared
 * cds_zysqd dataset. The list reads a date range once and turns its five pages into a status
 * filter on those rows; the form opens on the current row, so its next and previous buttons walk
 * through the same filtered rows. SetState derives everything from the row's status and must
 * follow each change of row. Upload finishes the box being typed in, resets the status if needed
 * and hands over to the platform's save, for which checkRules decides what must be filled in.
 */
#include "organisation/zysqd.h"

#include "core/datam.h"
#include "core/datecheck.h"
#include "core/listtabs.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "organisation/fgs.h"
#include "organisation/fwzzy.h"
#include "organisation/orgexchange.h"
#include "organisation/orgsql.h"
#include "organisation/sitesql.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "prospects/prospectcolumns.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

const QString kStaffWarn = QStringLiteral("警告信息");
const QString kStaffError = QStringLiteral("出错信息");
const QString kStaffQuestion = QStringLiteral("当前数据信息已被修改，确认放弃吗？             ");

// The pages and their statuses ("" for every application).
const char* const kStaffPageStatus[] = {"", "1", "2", "6", "3"};

// Both the check on leaving a box and the one in SimulateEnter go through this list, so a new date
// field added here gets both.
const char* const kStaffDateFields[] = {"jhlgrq", "jhsgrq", "csrq", "ksgzsj"};

// Works on a copy of the staff editor's list. The blank entry is dropped, and 汉族 is removed before
// it is put in front so that it does not appear twice.
QStringList nationalities() {
    // "汉族" first, the others as the staff editor lists them.
    QStringList all = Tfwzzy::EthnicGroups();
    all.removeAll(QString());
    all.removeAll(QStringLiteral("汉族"));
    all.prepend(QStringLiteral("汉族"));
    return all;
}

// Hands back the grid for the fields and, through box, the frame around it, which a caller keeps
// only if it has to show or hide the section later.
QGridLayout* group(QVBoxLayout* body, QGroupBox** box, const QString& title) {
    *box = new QGroupBox(title);
    auto* grid = new QGridLayout(*box);
    body->addWidget(*box);
    return grid;
}

} // namespace

// Trims first because the column is padded: "2 " still gives 同意. A code that is not in the table,
// an empty one included, reads 未知.
QString StaffChangeStatus(const QString& code) {
    static const QHash<QString, QString> labels = {{QStringLiteral("1"), QStringLiteral("未审核")},
                                                   {QStringLiteral("2"), QStringLiteral("同意")},
                                                   {QStringLiteral("6"), QStringLiteral("不同意")},
                                                   {QStringLiteral("3"), QStringLiteral("已审批")}};
    return labels.value(code.trimmed(), QStringLiteral("未知"));
}

// ---------------------------------------------------------------- the list

Tzysqdgl::Tzysqdgl()
    : ListForm({.formName = QStringLiteral("zysqdgl"),
                .caption = QStringLiteral("服务站人员离职、变更、 新增申请表"),
                .dataSet = dm->cds_zysqd,
                .keyFields = QStringLiteral("sqrq;sqsj"),
                .filtersPerRow = 4}) {
    ClientDataSet* ds = dataSet();
    // The filter function is removed along with the filter itself, since the dataset lives on in
    // the data module after this form has closed.
    releaseWhenClosed([ds] {
        ds->SetFiltered(false);
        ds->OnFilterRecord = nullptr;
        ds->Close();
    });
    auto* range = new QGroupBox(QStringLiteral("报告单范围"));
    range->setObjectName(QStringLiteral("bgdfw_grb"));
    auto* row = new QHBoxLayout(range);
    FromEdit = new DBDateEdit;
    FromEdit->setObjectName(QStringLiteral("ksrq"));
    ToEdit = new DBDateEdit;
    ToEdit->setObjectName(QStringLiteral("jsrq"));
    CountLabel = new QLabel(QStringLiteral("0"));
    CountLabel->setObjectName(QStringLiteral("count_lbl"));
    row->addWidget(new QLabel(QStringLiteral("起止申请日期")));
    row->addWidget(FromEdit);
    row->addWidget(ToEdit);
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("共计单据数：")));
    row->addWidget(CountLabel);
    addFilter(QString(), range);
    WaitLabel = addFilter(QString(), new QLabel);
    WaitLabel->setObjectName(QStringLiteral("wait_lbl"));

    const QVector<GridColumn> all = {{"sqrq", "申请日期"},
                                     {"zt", "状态"},
                                     {"xz", "性质"},
                                     {"lgrmc", "离岗人"},
                                     {"jhlgrq", "计划离岗日期"},
                                     {"zgsj", "在岗时间"},
                                     {"sgrmc", "上岗人"},
                                     {"jhsgrq", "上岗日期"},
                                     {"xb", "性别"},
                                     {"csrq", "出生日期"},
                                     {"whcd", "学历"},
                                     {"zy", "专业"},
                                     {"jsdj", "技术等级"},
                                     {"dnsp", "电脑水平"},
                                     {"zw", "岗位名称"},
                                     {"lxdh", "联系电话"},
                                     {"sj", "手机"},
                                     {"email", "电子邮箱"},
                                     {"jl", "简历"},
                                     {"memo", "备注"},
                                     {"czymc", "申请人"},
                                     {"shrq1", "初审日期"},
                                     {"shrmc1", "初审人"},
                                     {"shsm1", "初审说明"},
                                     {"shrq2", "复审日期"},
                                     {"shrmc2", "复审人"},
                                     {"shsm2", "复审说明"}};
    QVector<GridColumn> others = all;
    // Removes the status column, which is second in the list above; on a page limited to one
    // status it would repeat the same value. Moving zt within the list means changing this index.
    others.removeAt(1);
    // The tab captions must stay in the order of kStaffPageStatus, because the tab's index picks
    // the status.
    const ListTabPages pages =
        PutTabsOverGrid(this, "PageControl1",
                        {QStringLiteral("所  有"), QStringLiteral("未审核"), QStringLiteral("同意"),
                         QStringLiteral("不同意"), QStringLiteral("已审批")},
                        TabPlace::Below);
    Pages = pages.tabs;
    pages.stack->addWidget(grid());
    // Changes only what the cell displays, in words and in red; the dataset keeps the code, which
    // the filter and the delete check compare.
    auto paint = [](const CellContext& c, CellStyle& style) {
        if (c.field.FieldName().compare(QLatin1String("zt"), Qt::CaseInsensitive) != 0) return;
        style.text = StaffChangeStatus(c.value.toString());
        style.foreground = Qt::red;
    };
    // The first page uses the list form's own grid, already in the stack; the other four are
    // created here as grid2 to grid5 on the same dataset.
    for (int i = 0; i < 5; ++i) {
        DataGrid* g = i == 0 ? grid() : new DataGrid;
        if (i) {
            g->setObjectName(QStringLiteral("grid%1").arg(i + 1));
            g->setDataSet(ds);
            pages.stack->addWidget(g);
        }
        g->setColumns(i == 0 ? all : others);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setCellPainter(paint);
        // OpenAction is created further down; the handler looks it up at the double click, not
        // now.
        connect(g, &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
    }
    QStackedWidget* stack = pages.stack;
    connect(Pages, &QTabBar::currentChanged, this, [this, stack](int page) {
        stack->setCurrentIndex(page);
        pageChanged();
    });

    SearchAction = addAction({.caption = QStringLiteral("检索")}, [this] { RunSearch(); });
    NewAction = addAction({.caption = QStringLiteral("新建")}, [this] { NewApplication(); });
    CloseAction = addCloseAction(QStringLiteral("退出"));
    DeleteAction = addAction({.caption = QStringLiteral("删除")}, [this] { DeleteApplication(); });
    OpenAction = addAction({.caption = QStringLiteral("打开")}, [this] { OpenApplication(); });

    // The range opens on the current month: for 20240315 it runs from 20240301 to 20240315.
    const QString today = ProspectToday();
    FromEdit->setValue(today.left(6) + QStringLiteral("01"));
    ToEdit->setValue(today);
    // Must come after the dates and the tabs are in place, as the search reads the one and resets
    // the other.
    RunSearch();
}

// Limits the rows to the logged-in dealer and the chosen dates. The order by date and time matches
// the list's key fields.
QueryBuilder Tzysqdgl::buildQuery() {
    QueryBuilder q(SiteSql("staff_changes"), {{QStringLiteral("fwzh"), DealerCode}});
    q.dateRange(QStringLiteral("sqrq"), FromEdit->value(), ToEdit->value());
    q.orderBy(QStringLiteral("sqrq, sqsj"));
    return q;
}

// Returns to the first page, reads the rows and only then sets filter, count and message.
void Tzysqdgl::RunSearch() {
    ClientDataSet* ds = dataSet();
    {
        // Without the block, resetting the tab would run pageChanged on the old rows. The stack is
        // switched by hand for the same reason: its handler is silenced too.
        const QSignalBlocker block(Pages);
        Pages->setCurrentIndex(0);
        static_cast<QStackedWidget*>(grid()->parentWidget())->setCurrentIndex(0);
    }
    if (!ReadRowsOrTell(ds, buildQuery(), WaitLabel)) return;
    // Called directly because the blocked signal did not; on the first page it switches the filter
    // off and counts the rows just read.
    pageChanged();
    // Tested after the filter is off, so the message speaks of the whole date range and not of one
    // status.
    WaitLabel->setText(ds->IsEmpty() ? QStringLiteral("您选择的范围内没有数据记录。") : QString());
}

void Tzysqdgl::SetPage(int page) {
    Pages->setCurrentIndex(page);
}

// Filters the rows already read by the page's status and recounts them. The third page, for
// instance, keeps the rows whose status is "2".
void Tzysqdgl::pageChanged() {
    ClientDataSet* ds = dataSet();
    // The status is compared trimmed (a fixed-width column).
    const QString status = QString::fromLatin1(kStaffPageStatus[qBound(0, Pages->currentIndex(), 4)]);
    // The status is captured by value, since the dataset calls this function long after
    // pageChanged has returned.
    ds->OnFilterRecord = [status](ClientDataSet& row) { return OrgText(&row, "zt") == status; };
    // On the first page the status is empty and the filter goes off altogether; left on, it would
    // match only rows without a status.
    ds->SetFiltered(!status.isEmpty());
    CountLabel->setText(QString::number(ds->Active() ? ds->RecordCount() : 0));
}

// The row is prepared before the form is shown, so SetState has already run once when firstShown
// calls it again.
void Tzysqdgl::NewApplication() {
    Tzysqd form(this);
    form.NewDocument();
    ExecModal(form);
}

// Nothing is passed to the form: it takes the dataset's current row, so the row under the cursor
// is the one that opens.
void Tzysqdgl::OpenApplication() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    Tzysqd form(this);
    ExecModal(form);
}

// Deletes the current row after two hurdles: it must not have been reviewed yet, and the operator
// must confirm, with No as the preset answer.
void Tzysqdgl::DeleteApplication() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    if (OrgText(ds, "zt") != QLatin1String("1")) {
        MessageBox(QStringLiteral("此报告已审核，不能删除。                    "), kStaffWarn,
                   MsgIcon::Warning);
        return;
    }
    if (MessageBox(QStringLiteral("确认要删除选中的报告单吗？                "), kStaffWarn,
                   MsgIcon::Question, {mbYes, mbNo}, mbNo) != mbYes)
        return;
    ds->Delete();
    if (!ApplyChanges(*ds)) {
        // The row has so far been deleted only in the local dataset; cancelling the updates brings
        // it back into the list when the server did not take the deletion.
        ds->CancelUpdates();
        MessageBox(QStringLiteral("报告单作废出错，请重试。            "), kStaffError, MsgIcon::Error);
        return;
    }
    CountLabel->setText(QString::number(ds->RecordCount()));
}

// ---------------------------------------------------------------- the application form

Tzysqd::Tzysqd(QWidget* parent) : DocumentForm(dm->cds_zysqd, parent) {
    setObjectName(QStringLiteral("zysqd"));
    setWindowTitle(QStringLiteral("服务站人员离职、变更、 新增申请表"));
    setMaximumWidth(700);
    // The platform's own question is off because closeQuery asks one itself; otherwise there could
    // be two.
    setCloseQuestionEnabled(false);
    SetUploadSave(*this, QStringLiteral("数据保存成功。           "));
    QToolBar* bar = DialogToolBar(this);
    CloseAction = AddBarAction(this, bar, {.caption = QStringLiteral("关闭")}, [this] { reject(); });
    UploadAction = AddBarAction(this, bar, {.caption = QStringLiteral("上传")}, [this] { Upload(); });
    UploadAction->setToolTip(QStringLiteral("将报告单上传到服务器"));
    NextAction = AddBarAction(this, bar, {.caption = QStringLiteral("下张")}, [this] { Move(true); });
    PriorAction = AddBarAction(this, bar, {.caption = QStringLiteral("上张")}, [this] { Move(false); });
    NewAction = AddBarAction(this, bar, {.caption = QStringLiteral("新单")}, [this] { NewDocument(); });

    // The stamp is a framed label above the fields, hidden until SetState finds a status that has
    // a wording for it.
    Stamp = new QLabel(this);
    Stamp->setObjectName(QStringLiteral("stamp_lbl"));
    Stamp->setFrameShape(QFrame::Box);
    Stamp->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    Stamp->hide();
    bodyLayout()->insertWidget(0, Stamp, 0, Qt::AlignRight);

    setFieldsPerRow(2);
    addField({.field = QStringLiteral("fwzh"), .label = QStringLiteral("经销商号"), .readOnly = true});
    addField({.field = QStringLiteral("sqrq"),
              .label = QStringLiteral("申请日期"),
              .readOnly = true,
              .editMask = QStringLiteral("!9999/99/00;0;_")});
    // The values here are compared as text elsewhere: showKindGroup looks for 离职, checkRules for
    // 离职 and 新增. Changing a wording means changing those places as well.
    KindBox = qobject_cast<DBComboBox*>(
        addField({.field = QStringLiteral("xz"),
                  .label = QStringLiteral("性质"),
                  .editor = Editor::Combo,
                  .codes = {QStringLiteral("新增"), QStringLiteral("变更"), QStringLiteral("离职")}}));
    // These codes are the list the box is built with; the fill set below answers with the table's
    // posts, or with nothing when the application is read-only.
    PostBox = qobject_cast<DBComboBox*>(addField(
        {.field = QStringLiteral("zw"),
         .label = QStringLiteral("岗位名称"),
         .editor = Editor::Combo,
         .codes = {QStringLiteral("站长"), QStringLiteral("服务经理"), QStringLiteral("销售经理"),
                   QStringLiteral("备件经理"), QStringLiteral("维修经理"), QStringLiteral("客户专员"),
                   QStringLiteral("技术总监"), QStringLiteral("服务顾问"), QStringLiteral("综合管理员"),
                   QStringLiteral("质量管理员"), QStringLiteral("迎宾员"), QStringLiteral("保修员"),
                   QStringLiteral("总结/统计员"), QStringLiteral("维修技师"), QStringLiteral("工具管理员"),
                   QStringLiteral("备件业务员"), QStringLiteral("备件库管员")}}));
    // The post list comes from the positions table each time it drops down while the row may change.
    PostBox->setDropDownFill([this] { return Writable ? OrgColumn("positions", {}) : QStringList(); });

    QVBoxLayout* body = bodyLayout();
    // Directs the addField calls that follow into the given section's grid. That target stays in
    // force until it is changed, so it has to be reset once the last section is built.
    const auto place = [this](QGridLayout* grid, std::initializer_list<FieldSpec> specs) {
        setFieldGrid(grid);
        for (const FieldSpec& s : specs)
            addField(s);
    };
    const auto text = [](const char* field, const char* label) {
        return FieldSpec{
            .field = QString::fromUtf8(field), .label = QString::fromUtf8(label), .editor = Editor::Text};
    };
    const auto memo = [](const char* field, const char* label) {
        return FieldSpec{
            .field = QString::fromUtf8(field), .label = QString::fromUtf8(label), .editor = Editor::Memo};
    };
    const auto pick = [](const char* field, const char* label, const QStringList& codes) {
        return FieldSpec{.field = QString::fromUtf8(field),
                         .label = QString::fromUtf8(label),
                         .editor = Editor::Combo,
                         .codes = codes};
    };
    const QStringList grades{QStringLiteral("高"), QStringLiteral("中"), QStringLiteral("低")};
    // Reused for the sections that are never hidden; only LeavingGroup and PersonGroup are kept,
    // for showKindGroup.
    QGroupBox* box = nullptr;
    place(group(body, &LeavingGroup, QStringLiteral("离职")),
          {text("lgrmc", "离岗人姓名："), text("jhlgrq", "计划离岗日期："), text("zgsj", "在岗时间：")});
    place(group(body, &PersonGroup, QStringLiteral("个人概况")),
          {text("sgrmc", "上岗人/变更人姓名："),
           pick("xb", "性别：", {QStringLiteral("男"), QStringLiteral("女")}),
           pick("whcd", "学历：",
                {QStringLiteral("博士"), QStringLiteral("硕士"), QStringLiteral("本科"),
                 QStringLiteral("大专"), QStringLiteral("中专"), QStringLiteral("高中"),
                 QStringLiteral("初中"), QStringLiteral("小学")}),
           pick("jsdj", "技术等级：", grades), text("csrq", "出生日期："), text("jhsgrq", "计划上岗日期："),
           pick("mz", "民族：", nationalities()), text("zzmm", "政治面貌："),
           pick("hyzk", "婚姻状况：", {QStringLiteral("已婚"), QStringLiteral("未婚")}),
           text("ksgzsj", "开始工作时间："), text("jg", "籍贯："), text("xjzd", "现居住地：")});
    place(group(body, &box, QStringLiteral("联系方式")),
          {text("sj", "手机："), text("email", "电子邮箱："), text("lxdh", "办公室电话：")});
    place(group(body, &box, QStringLiteral("教育背景")),
          {memo("jl", "受教育经历："), text("zy", "专业："), text("wyyz", "外语语种："),
           text("wysp", "外语水平："), pick("dnsp", "电脑水平：", grades)});
    place(group(body, &box, QStringLiteral("个人简历")),
          {memo("gzjl", "工作经历："), memo("zgzs", "资格证书："), memo("shjl", "所获奖励：")});
    place(group(body, &box, QStringLiteral("备注")), {memo("memo", "备注")});
    // The reviews are the manufacturer's: shown only.
    const auto review = [](const char* field, const char* label, Editor editor) {
        return FieldSpec{.field = QString::fromUtf8(field),
                         .label = QString::fromUtf8(label),
                         .editor = editor,
                         .readOnly = true};
    };
    // Builds both review sections from one pattern: step 1 gives shrmc1, shrq1 and shsm1, step 2
    // the same names ending in 2.
    for (int step = 1; step <= 2; ++step) {
        // The joined names are temporaries that last until the end of the place call; review turns
        // each into a QString of its own before that.
        const QByteArray n = QByteArray::number(step);
        place(group(body, &box, step == 1 ? QStringLiteral("初审") : QStringLiteral("复审")),
              {review(("shrmc" + n).constData(), "审核人", Editor::Text),
               review(("shrq" + n).constData(), "审核日期", Editor::Text),
               review(("shsm" + n).constData(), "审核说明", Editor::Memo)});
    }
    // Ends the placing into sections, so that a field added later does not land in the second
    // review.
    setFieldGrid(nullptr);

    for (const char* f : kStaffDateFields) {
        const QString field = QString::fromLatin1(f);
        auto* edit = qobject_cast<QLineEdit*>(control(field));
        if (!edit) continue;
        // A corrected date is written to the row and not just shown, which first needs the row in
        // edit state. The field name is captured by value because the loop variable is gone by
        // then.
        CheckDateWhenLeft(edit, [this, field](const QString& corrected) {
            ClientDataSet* ds = master();
            if (ds->State() == dsBrowse) ds->Edit();
            ds->FieldByName(field).SetAsString(corrected);
        });
    }
    // Shows the section that suits the chosen kind and leads on to the post, the next thing to
    // fill in.
    connect(KindBox, &DBComboBox::valueChosen, this, [this] {
        showKindGroup();
        PostBox->setFocus();
    });
    // Continues with the first name box of the section that is visible: the leaver's for 离职,
    // otherwise that of the person taking up the post.
    connect(PostBox, &DBComboBox::valueChosen, this, [this] {
        QWidget* next =
            control(kind() == QStringLiteral("离职") ? QStringLiteral("lgrmc") : QStringLiteral("sgrmc"));
        if (next) next->setFocus();
    });
}

// Read from the row and not from the box, so it is also right after moving to another application.
QString Tzysqd::kind() const {
    return OrgText(master(), "xz");
}

void Tzysqd::firstShown() {
    SetState();
}

// One of the two sections is visible at a time. Any kind other than 离职, an empty one included,
// shows the personal details.
void Tzysqd::showKindGroup() {
    const bool leaving = kind() == QStringLiteral("离职");
    LeavingGroup->setVisible(leaving);
    PersonGroup->setVisible(!leaving);
}

// Derives the section shown, the stamp, the upload button and the locks from the current row, so
// it has to run after each new, opened or changed row.
void Tzysqd::SetState() {
    ClientDataSet* ds = master();
    // These eight are the fields the constructor builds read-only: station, application date and
    // the two reviews. The two places must be kept in step.
    static const QStringList fixed{QStringLiteral("fwzh"),  QStringLiteral("sqrq"),  QStringLiteral("shrmc1"),
                                   QStringLiteral("shrq1"), QStringLiteral("shsm1"), QStringLiteral("shrmc2"),
                                   QStringLiteral("shrq2"), QStringLiteral("shsm2")};
    Writable = false;
    UploadAction->setEnabled(false);
    showKindGroup();
    const QString status = OrgText(ds, "zt");
    // Status "1" and an empty status have no entry, so an application still waiting for review
    // carries no stamp.
    static const QHash<QString, QString> stamps = {{QStringLiteral("2"), QStringLiteral("同意")},
                                                   {QStringLiteral("6"), QStringLiteral("不同意")},
                                                   {QStringLiteral("3"), QStringLiteral("已审批")},
                                                   {QStringLiteral("0"), QStringLiteral("已作废")}};
    // A voided application stays read-only: its rows name no drafter who could take it up again.
    Writable = status.isEmpty() || status == QLatin1String("1");
    // The button follows the same flag that Upload tests and that the post list consults.
    UploadAction->setEnabled(Writable);
    Stamp->setText(stamps.value(status));
    Stamp->setVisible(stamps.contains(status));
    SetFieldsReadOnly(*this, !Writable, fixed);
    // Typing into the drop-downs is refused: only their lists serve.
    KindBox->setListOnly(true);
    PostBox->setListOnly(true);
}

// Starts an application on a fresh row, after asking about unsaved changes in the present one; a
// refusal leaves everything as it was.
void Tzysqd::NewDocument() {
    if (!MayDiscardChanges(master(), kStaffQuestion)) return;
    ClientDataSet* ds = master();
    // The form can be used without the list having read anything: the dataset is then opened with
    // a statement of its own so that a row can be appended.
    if (!ds->Active()) OpenWith(*ds, SiteSql("staff_change_none"));
    // The two local values are not used afterwards; the row takes the ServerDateCompact and
    // ServerTimeCompact globals, which are read after this call.
    QString date, time;
    GetServerDate(&date, &time, true);
    ds->Append();
    PutText(ds, "fwzh", DealerCode);
    PutText(ds, "sqrq", ServerDateCompact);
    PutText(ds, "sqsj", ServerTimeCompact);
    PutText(ds, "zt", QStringLiteral("1"));
    PutText(ds, "czymc", OperatorName);
    // Run after the status is set, since the row's "1" is what makes the boxes writable.
    SetState();
    // When the list calls this before showing the form, there is no visible box to focus yet; the
    // new button on the open form does get here.
    if (isVisible()) PostBox->setFocus();
}

// Finishes the box being typed in as leaving it would, and returns false if the upload must wait.
// A date box is checked on the spot and gives its verdict; from other boxes the focus simply moves
// on.
bool Tzysqd::SimulateEnter() {
    QWidget* focused = focusWidget();
    if (auto* edit = qobject_cast<QLineEdit*>(focused)) {
        for (const char* f : kStaffDateFields)
            if (control(QString::fromLatin1(f)) == edit) return CheckDateNow(edit);
    }
    // Moves the focus only if it lies within this form; with no focused box there is nothing to
    // finish.
    if (focused && isAncestorOf(focused)) focusNextChild();
    return true;
}

// The platform's save, from 上传: the application marked not reviewed, "没有数据需要保存" before the
// checks, which hang on the kind.
void Tzysqd::Upload() {
    // Comes before the row is looked at, so that input still in the box is dealt with first and a
    // wrong date ends the upload here.
    if (!SimulateEnter()) return;
    if (!Writable) return;
    ClientDataSet* ds = master();
    // Written only when it differs, so that uploading an untouched application does not itself
    // count as a change.
    if (OrgText(ds, "zt") != QLatin1String("1")) PutText(ds, "zt", QStringLiteral("1"));
    save();
}

// Without a kind the required fields cannot be known, so it is checked first. Returning false
// refuses the application.
bool Tzysqd::checkRules() {
    const QString k = kind();
    if (k.isEmpty()) {
        MessageBox(QStringLiteral("性质不能为空。       "), kStaffError, MsgIcon::Error);
        KindBox->setFocus();
        return false;
    }
    // The post is required for each kind. A 变更 needs only the name besides, so it passes without a
    // birth date, while 新增 also asks for starting date, sex, birth date, education and mobile
    // number.
    QStringList required{QStringLiteral("zw")};
    if (k == QStringLiteral("离职"))
        required << QStringLiteral("lgrmc") << QStringLiteral("zgsj") << QStringLiteral("jhlgrq");
    else if (k == QStringLiteral("新增"))
        required << QStringLiteral("sgrmc") << QStringLiteral("jhsgrq") << QStringLiteral("xb")
                 << QStringLiteral("csrq") << QStringLiteral("whcd") << QStringLiteral("sj");
    else
        required << QStringLiteral("sgrmc");
    // Checks what the boxes display, not what the row holds; blanks alone count as empty. The
    // first gap ends the check with a general message that does not name the field.
    for (const QString& field : required)
        if (ControlText(control(field)).trimmed().isEmpty()) {
            MessageBox(QStringLiteral("单据信息不完整，请修改。       "), kStaffError, MsgIcon::Error);
            return false;
        }
    return true;
}

// Steps through the shared dataset, so the page chosen in the list decides which applications come
// up. The question about unsaved changes comes first, while the changed row is still the current
// one.
void Tzysqd::Move(bool forward) {
    if (!MayDiscardChanges(master(), kStaffQuestion)) return;
    ClientDataSet* ds = master();
    if (forward)
        ds->Next();
    else
        ds->Prior();
    // The neighbouring application may have another kind and status, so section, stamp and locks
    // are worked out afresh.
    SetState();
}

// Puts the same question as Move and NewDocument, so each way of leaving a changed application
// gives the operator the chance to stay.
bool Tzysqd::closeQuery() {
    return MayDiscardChanges(master(), kStaffQuestion);
}

} // namespace tarvik
