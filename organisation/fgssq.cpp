/*
 * Lists a dealer's applications for secondary outlets and edits one at a time in a modal form. The
 * list, the editor and the series picker share one client data set and its current row: the list
 * appends or selects the row, the editor's bound controls change it, and the picker writes its
 * result into the same row. Nothing reaches the server until the editor's Save posts the row and
 * applies the changes. An attachment goes to the FTP server first, so that the row can carry its
 * remote name. The status field zt decides whether the row may still be saved.
 */
#include "organisation/fgssq.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "organisation/orgreports.h"
#include "organisation/orgsql.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/controlfactory.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "platform/win/ftp.h"
#include "pricing/pricingui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {

const QString kApplicationHint = QStringLiteral("提示");

// OutletApplicationStatus, in code order "1" … "8".
const QStringList kStatusLabels = {QStringLiteral("商务代表未审核"),   QStringLiteral("商务代表已审核"),
                                   QStringLiteral("中心经理已审核"),   QStringLiteral("网络管理员已审核"),
                                   QStringLiteral("网络科科长已审核"), QStringLiteral("市场网络部部长已审核"),
                                   QStringLiteral("市场总监已审核"),   QStringLiteral("总经理已审批")};

// Position decides the binding: the editor gives entry n the fields shr<n>, shrq<n> and shyj<n>,
// counting from 1. Reordering the entries would put a reviewer's opinion under another reviewer's
// title.
const QStringList kReviewSteps = {QStringLiteral("商务代表"),       QStringLiteral("中心经理"),
                                  QStringLiteral("网络管理员"),     QStringLiteral("网络科长"),
                                  QStringLiteral("市场网络部部长"), QStringLiteral("市场总监"),
                                  QStringLiteral("总经理")};

// Whether the manufacturer's review of the current application has begun (its state past "1").
bool reviewBegun(const ClientDataSet* ds) {
    // This is a text comparison, which works because the codes are single digits: "2" to "8" count
    // as begun, while "1" and the empty status of a row not yet saved do not.
    return OrgText(ds, "zt") > QStringLiteral("1");
}

// Edit is called only from the browse state. A row that is being inserted or is already in edit
// keeps its state and its pending values, so several calls in a row build up one change. Posting
// is left to Save.
void putApplication(ClientDataSet* ds, const char* field, const QVariant& value) {
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QString::fromUtf8(field)).SetValue(value);
}

} // namespace

// --- the list

Tfgssqf::Tfgssqf()
    : ListForm({.formName = QStringLiteral("fgssqf"),
                .caption = QStringLiteral("二级网点申请报告"),
                .dataSet = OrgDataSet(QStringLiteral("cds_fgssqml"), QStringLiteral("dsp_fgssq"), nullptr),
                .keyFields = QStringLiteral("zyh")}) {
    // The data set is created in the base class initialiser, before this form can serve as a
    // parent. Taking it over here ties its lifetime to the form. The editors receive the same
    // pointer and do not own it.
    cds_fgssqml = dataSet();
    cds_fgssqml->setParent(this);
    StatusBox = addFilter(QStringLiteral("状态"), new QComboBox);
    StatusBox->setObjectName(QStringLiteral("zt_box"));
    // This entry is deliberately not part of kStatusLabels: buildQuery looks the chosen text up
    // there, gets -1 for it and adds no status condition.
    StatusBox->addItem(QStringLiteral("所有"));
    StatusBox->addItems(kStatusLabels);
    grid()->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid()->setColumns({{"zyh", "流水号"},
                        {"fgsmc", "二级网点名称"},
                        {"sqrq", "申请日期"},
                        {"sqr", "申请人"},
                        {"zt", "状态"},
                        {"shzt", "审核状态"},
                        {"fgssqsq", "拟授权商圈"}});
    // Only the displayed text changes; the data set keeps the codes. In zt, "3" shows
    // kStatusLabels[2], while an empty or non-numeric value converts to 0 and shows blank. In
    // shzt, a value other than "1" or "0" shows blank, as for a new application, which is saved
    // with an empty result.
    grid()->setCellPainter([](const CellContext& c, CellStyle& style) {
        const QString name = c.field.FieldName().toLower();
        const QString code = c.value.toString().trimmed();
        if (name == QLatin1String("zt")) {
            const int i = code.toInt();
            style.text = i >= 1 && i <= kStatusLabels.size() ? kStatusLabels[i - 1] : QString();
            style.foreground = Qt::red;
        } else if (name == QLatin1String("shzt")) {
            style.text = code == QLatin1String("1")   ? QStringLiteral("通过")
                         : code == QLatin1String("0") ? QStringLiteral("未通过")
                                                      : QString();
            style.foreground = Qt::red;
        }
    });
    SearchAction = addAction({.caption = QStringLiteral("检索"), .rightCode = QStringLiteral("B060701")},
                             [this] { RunSearch(); });
    NewAction = addAction({.caption = QStringLiteral("新建"), .rightCode = QStringLiteral("B060702")},
                          [this] { NewApplication(); });
    OpenAction = addAction({.caption = QStringLiteral("打开"), .rightCode = QStringLiteral("B060703")},
                           [this] { OpenApplication(); });
    DeleteAction = addAction({.caption = QStringLiteral("删除"), .rightCode = QStringLiteral("B060704")},
                             [this] { DeleteApplication(); });
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    // A double click runs the action instead of calling OpenApplication, so it takes the same
    // route as the button.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
}

Tfgssqf::~Tfgssqf() = default;

// The dealer number is always bound, so the search stays within the dealer's own applications. The
// status is found by the position of its label: "中心经理已审核" has index 2 and is searched as zt = "3".
QueryBuilder Tfgssqf::buildQuery() {
    QueryBuilder q(OrgSql("application_search"), {{QStringLiteral("jxsh"), DealerCode}});
    const int status = int(kStatusLabels.indexOf(StatusBox->currentText()));
    if (status >= 0)
        q.optional(QStringLiteral("zt = :zt"), QStringLiteral("zt"), QString::number(status + 1));
    return q;
}

void Tfgssqf::RunSearch() {
    search();
}

void Tfgssqf::NewApplication() {
    // The sales company is looked up before a row is appended, so a failed lookup leaves the list
    // untouched. Its codes are copied into the application below.
    PrivateQuery companies;
    if (!companies.open(OrgSql("sales_companies"), {{QStringLiteral("jxsh"), DealerCode}})) {
        Say(QStringLiteral("未找到该销售公司的授权车系."));
        return;
    }
    ClientDataSet* ds = cds_fgssqml;
    AppendReport(ds, "fgssq_empty",
                 {{"sqr", OperatorName},
                  {"xsgsdm", companies.text(QStringLiteral("xsgsdm"))},
                  {"fxc", companies.text(QStringLiteral("fxc"))},
                  {"swdb", companies.text(QStringLiteral("swdb"))},
                  {"jxsjc", DealerShortName},
                  {"sqrq", ServerDateCompact}});
    Tfgssqnrf editor(ds, this);
    // Must be set before the form is shown: firstShown reads it to preset the check fields, and
    // Save reads it to assign the number and the starting status.
    editor.EditMode = QStringLiteral("new");
    ExecModal(editor);
}

// EditMode stays empty here, so saving keeps the application's number, status and review result.
// Once the review has begun the form still opens for reading, but with its save action disabled.
void Tfgssqf::OpenApplication() {
    ClientDataSet* ds = cds_fgssqml;
    if (!HasRows(ds)) return;
    Tfgssqnrf editor(ds, this);
    editor.SaveAction->setEnabled(!reviewBegun(ds));
    ExecModal(editor);
}

void Tfgssqf::DeleteApplication() {
    ClientDataSet* ds = cds_fgssqml;
    // The deletion works on the data set's current row, so there is nothing to do in an empty
    // list.
    if (!HasRows(ds)) return;
    DeleteCurrentReport(ds, QStringLiteral(" 确认要删除该申请报告？  "),
                        QStringLiteral(" 该申请报告删除失败，请重试。 "),
                        QStringLiteral(" 该申请报告删除成功。 "), "fgssq_empty", this);
}

// --- the editor

Tfgssqnrf::Tfgssqnrf(ClientDataSet* applications, QWidget* parent)
    : EntryForm(parent), applications_(applications) {
    setObjectName(QStringLiteral("fgssqnrf"));
    setWindowTitle(QStringLiteral("二级网点申请报告"));
    watchDataSet(applications);
    auto* outer = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, outer);
    SaveAction = AddToolAction(this, bar, QStringLiteral("保存"), [this] { Save(); });
    CloseAction = AddToolAction(this, bar, QStringLiteral("关闭"), [this] { reject(); });

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    auto* layout = new QVBoxLayout(body);
    // A group of label/control pairs, `perRow` pairs to a row.
    const auto group = [&](const QString& title, int perRow) {
        auto* box = new QGroupBox(title, body);
        auto* grid = new QGridLayout(box);
        layout->addWidget(box);
        return std::pair{grid, perRow};
    };
    // These three variables are the layout cursor shared by the two lambdas below. A call of start
    // must come before the first field, because current is null until then.
    int placed = 0;
    QGridLayout* current = nullptr;
    int perRow = 2;
    const auto field = [&](const char* name, const char* label, Editor editor = Editor::Auto,
                           bool readOnly = false, const char* checkText = nullptr) {
        // The control edits the shared row directly, so Save has no values to collect from the
        // form.
        QWidget* c = CreateBoundControl(
            applications_, {.field = QString::fromUtf8(name), .editor = editor, .readOnly = readOnly}, body);
        if (auto* check = qobject_cast<QCheckBox*>(c); check && checkText)
            check->setText(QString::fromUtf8(checkText));
        // Keys are stored in lower case because control() lowers the name it is asked for.
        controls_.insert(QString::fromUtf8(name).toLower(), c);
        // Each pair takes two grid columns. With three pairs to a row, the fifth field (placed =
        // 4) gets row 1 and column 2 for its label, and column 3 for its control.
        const int row = placed / perRow, column = (placed % perRow) * 2;
        current->addWidget(new QLabel(QString::fromUtf8(label), body), row, column);
        current->addWidget(c, row, column + 1);
        ++placed;
        return c;
    };
    const auto start = [&](const QString& title, int pairs) {
        // Each group has its own grid, so the count restarts at 0 with it; otherwise the first
        // field would land in a later row or column.
        std::tie(current, perRow) = group(title, pairs);
        placed = 0;
    };
    start(QString(), 2);
    field("sqr", "申请人", Editor::Text, true);
    field("jxsjc", "经销商名称", Editor::Text, true);
    field("fgsmc", "拟发展二级网点名称");
    {
        // Text and button must share one grid cell, which the field lambda cannot do. The block
        // therefore repeats its steps by hand: register the control, place the label and the
        // widget, and advance placed so that the next field does not land on the same cell. The
        // text is read-only, which leaves the picker to fill it.
        auto* series = new QWidget(body);
        auto* row = new QHBoxLayout(series);
        row->setContentsMargins(0, 0, 0, 0);
        QWidget* text = CreateBoundControl(
            applications_, {.field = QStringLiteral("sqcx"), .editor = Editor::Text, .readOnly = true},
            series);
        controls_.insert(QStringLiteral("sqcx"), text);
        row->addWidget(text, 1);
        SeriesButton = new QToolButton(series);
        SeriesButton->setObjectName(QStringLiteral("sqcx_btn"));
        SeriesButton->setText(QStringLiteral("…"));
        connect(SeriesButton, &QToolButton::clicked, this, [this] { ChooseSeries(); });
        row->addWidget(SeriesButton);
        current->addWidget(new QLabel(QStringLiteral("授权车型"), body), placed / perRow,
                           (placed % perRow) * 2);
        current->addWidget(series, placed / perRow, (placed % perRow) * 2 + 1);
        ++placed;
    }
    field("sqrq", "申请日期", Editor::Text, true);
    field("sqsq", "授权商圈");
    field("fgssqsq", "拟授权商圈");
    start(QStringLiteral("二级网点所在地状况"), 3);
    field("cls", "轿车总保有量（辆）", Editor::Digits);
    field("smacls", "本品牌总保有量（辆）", Editor::Digits);
    field("sfsmafwz", "是否有服务站", Editor::Check, false, "有");
    start(QStringLiteral("当地竞品网点情况"), 2);
    field("yjwdjp1", "一级网点数(Zelvaro)", Editor::Digits);
    field("ejwdjp1", "二级网点数(Zelvaro)", Editor::Digits);
    field("yjwdjp2", "一级网点数(奇瑞)", Editor::Digits);
    field("ejwdjp2", "二级网点数(奇瑞)", Editor::Digits);
    field("yjwdjp3", "一级网点数(比亚迪)", Editor::Digits);
    field("ejwdjp3", "二级网点数(比亚迪)", Editor::Digits);
    start(QStringLiteral("二级网点申请单位情况"), 2);
    field("lxr", "联系人");
    field("lxdh", "联系电话");
    field("lxsj", "手机");
    field("cz", "传真");
    field("ztdz", "展厅地址");
    field("ztmj", "展厅面积", Editor::Digits);
    field("sfdlzt", "是否独立展厅", Editor::Check, false, "是");
    field("sffgsfwz", "是否具备维修站", Editor::Check, false, "具备");
    field("sfwxzz", "维修资质", Editor::Check, false, "是");

    ReviewPages = new QTabWidget(body);
    ReviewPages->setObjectName(QStringLiteral("PageControl1"));
    // Steps count from 1 to match the field names, hence the step - 1 for the title. Step 3, for
    // instance, binds shr3, shrq3 and shyj3 under "网络管理员". The controls are read-only, since the
    // dealer may only look at the review.
    for (int step = 1; step <= kReviewSteps.size(); ++step) {
        auto* page = new QWidget(ReviewPages);
        auto* grid = new QGridLayout(page);
        const auto bound = [&](const QString& name, Editor editor) {
            QWidget* c =
                CreateBoundControl(applications_, {.field = name, .editor = editor, .readOnly = true}, page);
            controls_.insert(name, c);
            return c;
        };
        grid->addWidget(new QLabel(QStringLiteral("审核人"), page), 0, 0);
        grid->addWidget(bound(QStringLiteral("shr%1").arg(step), Editor::Text), 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("审核日期"), page), 0, 2);
        grid->addWidget(bound(QStringLiteral("shrq%1").arg(step), Editor::Text), 0, 3);
        grid->addWidget(bound(QStringLiteral("shyj%1").arg(step), Editor::Memo), 1, 0, 1, 4);
        ReviewPages->addTab(page, kReviewSteps[step - 1]);
    }
    layout->addWidget(ReviewPages, 1);

    auto* attachment = new QHBoxLayout;
    attachment->addWidget(new QLabel(QStringLiteral("附件"), body));
    // Not bound to the data set: it holds a local path, while the field url holds the remote name.
    // It therefore starts empty even for an application that already has an archive, and leaving
    // it empty keeps that archive's url.
    AttachmentBox = new QLineEdit(body);
    AttachmentBox->setObjectName(QStringLiteral("fj_edit"));
    AttachmentBox->setReadOnly(true);
    attachment->addWidget(AttachmentBox, 1);
    AttachmentButton = new QToolButton(body);
    AttachmentButton->setObjectName(QStringLiteral("fj_btn"));
    AttachmentButton->setText(QStringLiteral("…"));
    AttachmentButton->setToolTip(QStringLiteral("选择附件"));
    connect(AttachmentButton, &QToolButton::clicked, this, [this] { ChooseAttachment(); });
    attachment->addWidget(AttachmentButton);
    layout->addLayout(attachment);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    resize(860, 720);
}

// Ignores the case of the name and returns null for a field that has no control on the form.
QWidget* Tfgssqnrf::control(const QString& field) const {
    return controls_.value(field.toLower());
}

void Tfgssqnrf::firstShown() {
    // The button is hidden as well as saving being disabled, because the picker would otherwise
    // still write into the shared row.
    if (reviewBegun(applications_)) SeriesButton->hide();
    // A new row gets an explicit 0 in its four check fields, so a box that the user never touches
    // is stored as "no" and not as an empty value.
    if (EditMode == QLatin1String("new"))
        for (const char* flag : {"sfsmafwz", "sfdlzt", "sffgsfwz", "sfwxzz"})
            putApplication(applications_, flag, 0);
}

// Save calls this for a new application, not the opening of the editor, so a form closed without
// an attempt to save draws no number.
QString Tfgssqnrf::getzyh() {
    return DrawWorkNumber(QStringLiteral("fgssqml"), ServerDateCompact);
}

QString Tfgssqnrf::get_file(const QString& path) {
    return FileExtensionOf(path);
}

void Tfgssqnrf::ChooseAttachment() {
    FileDialogRequest request;
    request.caption = QStringLiteral("选择附件存放位置");
    // The dialog reopens in the folder of the previous choice. Cancelling it returns an empty
    // path, which leaves that choice in place.
    if (!AttachmentBox->text().trimmed().isEmpty())
        request.initialDir = QFileInfo(AttachmentBox->text()).absolutePath();
    const QString path = OpenFileDialog(request);
    if (!path.isEmpty()) AttachmentBox->setText(path);
}

void Tfgssqnrf::ChooseSeries() {
    // The dialog's result is not needed: its Add has already written the series into the row, and
    // closing it any other way writes nothing.
    Tfgssqnrcxf picker(applications_, this);
    ExecModal(picker);
}

// Returns true when Save may go on: nothing was chosen, the archive was sent before, or it has
// just been sent. On false the user has already seen the reason, so the caller adds no message.
// The local checks run before the server is contacted.
bool Tfgssqnrf::uploadAttachment() {
    const QString local = AttachmentBox->text().trimmed();
    if (local.isEmpty()) return true;
    const QFileInfo info(local);
    if (!info.exists()) {
        MessageBox(QStringLiteral("找不到指定的附件，请检查路径！"), QStringLiteral("警告"),
                   MsgIcon::Warning);
        return false;
    }
    // The extension is compared in upper case, so ".rar" and ".Rar" pass alike. The returned
    // extension includes its dot.
    if (get_file(local).toUpper() != QLatin1String(".RAR")) {
        MessageBox(QStringLiteral("上传的文件格式必须为rar，请核对。"), kApplicationHint,
                   MsgIcon::Information);
        return false;
    }
    if (info.size() > 804800) {
        MessageBox(QStringLiteral("文件大于800K，请处理后再上传！             "), QStringLiteral("警告信息"),
                   MsgIcon::Information);
        return false;
    }
    // Sent already by an earlier save of this opening that the server then refused: url holds it.
    if (uploaded_ == local) return true;
    // The name is built from the server's clock, so it does not depend on how the dealer's
    // computer is set.
    QString date, time;
    GetServerDate(&date, &time);
    const FtpAccount account{dm->ServerAddress, dm->FtpPort, dm->FtpUser, dm->FtpPassword};
    // A name no other archive took (two saves in one second must not replace each other's file).
    FreeNameFailure nameFailure = FreeNameFailure::None;
    const QString remote =
        FreeAttachmentName(account, AttachmentRemoteName(dm->FtpBaseFolder, QStringLiteral("fgs"), date + time, QString()),
                           get_file(local), applications_->FieldByName(QStringLiteral("url")).Size(), 5000, &nameFailure);
    // Translates a failed name search into the upload's failure kinds, so one pair of messages
    // serves both steps. With an empty name the upload below is skipped and this value stands;
    // otherwise FtpStoreFile can report its own cause.
    FtpFailure failure = nameFailure == FreeNameFailure::Unreachable ? FtpFailure::Connect : FtpFailure::Transfer;
    QString error;
    if (remote.isEmpty() || !FtpStoreFile(account, local, remote, FtpMode::Passive, 5000, &failure, &error)) {
        if (failure == FtpFailure::Connect)
            MessageBox(QStringLiteral("连接ftp服务器失败，请检查网络。"), kApplicationHint,
                       MsgIcon::Information);
        else
            MessageBox(QStringLiteral("附件上传失败，请检查网络是否畅通！"), QStringLiteral("警告"),
                       MsgIcon::Warning);
        return false;
    }
    // Reached only after a successful transfer. A failed one leaves the previous url in the row,
    // so it never points to an archive that did not arrive.
    putApplication(applications_, "url", remote);
    // Remembers the local path, not the remote name, because that is what the next save compares.
    // Choosing another archive makes the two differ and starts a new upload.
    uploaded_ = local;
    return true;
}

void Tfgssqnrf::Save() {
    ClientDataSet* ds = applications_;
    if (OrgText(ds, "fgsmc").isEmpty()) {
        Say(QStringLiteral("请输入二级网点名称。"));
        return;
    }
    // The upload comes before the numbering, so a rejected or failed attachment draws no
    // application number and leaves the form open for another try.
    if (!uploadAttachment()) return;
    // Status "1" is the state before the first review, which keeps the application editable when
    // it is reopened. An existing application skips this block and keeps what it has.
    if (EditMode == QLatin1String("new")) {
        putApplication(ds, "zyh", getzyh());
        putApplication(ds, "jxsh", DealerCode);
        putApplication(ds, "jxsjc", DealerShortName);
        putApplication(ds, "zt", QStringLiteral("1"));
        putApplication(ds, "shzt", QString());
    }
    // The pending edit must be posted before the changes are applied, as ApplyChanges sends posted
    // rows. A row in the browse state has nothing to post.
    if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Post();
    // If the server refuses, the form stays open with the user's input, and an archive already
    // sent is not sent again.
    if (!ApplyChanges(*ds)) {
        Say(QStringLiteral("信息保存失败。  "));
        return;
    }
    Say(QStringLiteral("信息保存成功。 "));
    accept();
}

// --- the series picker

Tfgssqnrcxf::Tfgssqnrcxf(ClientDataSet* applications, QWidget* parent)
    : QDialog(parent), applications_(applications) {
    setObjectName(QStringLiteral("fgssqnrcxf"));
    setWindowTitle(QStringLiteral("授权车系选择"));
    // A table in memory only, never sent to the server: zt holds the tick as "1" or "0", and sqcx
    // the series name to be written.
    cds_sqcx = new ClientDataSet(QStringLiteral("cds_sqcx"), this);
    cds_sqcx->AddFieldDef(QStringLiteral("zt"), FieldType::String, 1);
    cds_sqcx->AddFieldDef(QStringLiteral("sqcx"), FieldType::String, 200);
    cds_sqcx->CreateDataSet();
    auto* outer = new QVBoxLayout(this);
    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("sqcx_grid"));
    Grid->setDataSet(cds_sqcx);
    Grid->setColumns({{"zt", "选择", 48}, {"sqcx", "车系", 260}});
    Grid->setEditable(true);
    Grid->setCellPainter([](const CellContext& c, CellStyle& style) {
        if (c.field.FieldName() != QLatin1String("zt")) return;
        style.text = c.value.toString().trimmed() == QLatin1String("1") ? QStringLiteral("√") : QString();
        style.foreground = Qt::red;
        style.alignment = Qt::AlignCenter;
    });
    // Only a double click in the tick column toggles; one on the series name does nothing.
    connect(Grid, &DataGrid::rowDoubleClicked, this, [this](int row) {
        if (Grid->currentIndex().column() == Grid->modelColumnOf(QStringLiteral("zt"))) Toggle(row);
    });
    outer->addWidget(Grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    AddAction = new FormAction(
        {.caption = QStringLiteral("添加")}, [this] { Add(); }, this);
    buttons->addWidget(AddAction->makeButton(this));
    CloseAction = new FormAction(
        {.caption = QStringLiteral("关闭")}, [this] { reject(); }, this);
    buttons->addWidget(CloseAction->makeButton(this));
    outer->addLayout(buttons);
    resize(360, 420);
}

void Tfgssqnrcxf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can receive several show events. Without the flag, a later one would refill the
    // list and tick everything again, losing the user's choices.
    if (!filled_) {
        filled_ = true;
        Fill();
    }
}

void Tfgssqnrcxf::Fill() {
    // Set here too, so that a direct call before the dialog is shown is not repeated by showEvent.
    filled_ = true;
    cds_sqcx->EmptyDataSet();
    const QStringList authorised = OrgColumn("authorised_series", {{QStringLiteral("jxsh"), DealerCode}});
    if (authorised.isEmpty()) {
        Say(QStringLiteral("未找到该销售公司的授权车系."));
        return;
    }
    const QString text = authorised.first();
    PrivateQuery prices;
    prices.open(OrgSql("price_series"));
    QStringList series;
    for (prices->First(); !prices->Eof(); prices->Next()) {
        const QString code = prices.text(QStringLiteral("sqcx"));
        // A series is offered when its code occurs in the authorised text. The check for an empty
        // code is essential, since each string contains the empty string and such a row would
        // always be accepted.
        if (code.isEmpty() || !text.contains(code)) continue;
        const QString name = prices.text(QStringLiteral("cxms")) + prices.text(QStringLiteral("fl"));
        // Several price rows can give the same name, because it is joined from cxms and fl. It is
        // listed once, at the place of its first occurrence.
        if (!series.contains(name)) series << name;
    }
    for (const QString& name : series) {
        cds_sqcx->Append();
        cds_sqcx->FieldByName(QStringLiteral("zt")).SetValue(QStringLiteral("1"));
        cds_sqcx->FieldByName(QStringLiteral("sqcx")).SetValue(name);
        cds_sqcx->Post();
    }
    // Appending leaves the cursor on the last row; this returns it to the top of the list.
    cds_sqcx->First();
}

void Tfgssqnrcxf::Toggle(int row) {
    // Grid rows count from 0 and record numbers from 1, so row 0 is record 1. A row outside the
    // list, such as -1, is ignored.
    if (row < 0 || row >= cds_sqcx->RecordCount()) return;
    cds_sqcx->SetRecNo(row + 1);
    // Read after the move, so it is the tick of the clicked row. Any value other than "1" counts
    // as unticked and becomes "1".
    const bool ticked =
        cds_sqcx->FieldByName(QStringLiteral("zt")).AsString().trimmed() == QLatin1String("1");
    cds_sqcx->Edit();
    cds_sqcx->FieldByName(QStringLiteral("zt")).SetValue(ticked ? QStringLiteral("0") : QStringLiteral("1"));
    cds_sqcx->Post();
}

void Tfgssqnrcxf::Add() {
    // The grid is editable, so a cell may still be in edit; posting it first lets the loop below
    // see its value.
    if (cds_sqcx->State() != dsBrowse) cds_sqcx->Post();
    QStringList ticked;
    for (cds_sqcx->First(); !cds_sqcx->Eof(); cds_sqcx->Next())
        if (cds_sqcx->FieldByName(QStringLiteral("zt")).AsString().trimmed() == QLatin1String("1"))
            ticked << cds_sqcx->FieldByName(QStringLiteral("sqcx")).AsString();
    // Replaces the earlier selection rather than adding to it: with A and C ticked and B not, the
    // field becomes "A,C", and with no ticks it becomes empty. The value stays in the local row
    // until the editor saves.
    putApplication(applications_, "sqcx", ticked.join(QLatin1Char(',')));
    accept();
}

} // namespace tarvik
