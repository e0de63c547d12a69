/*
 * Gift packages are handled through two record sets owned by the list form: the package headers
 * and the lines of one package. Creating or opening a package loads the line set for it and then
 * runs the detail dialog modally on both sets, without copying them. The dialog in turn hands the
 * line set to the chooser and to the line editor as their target. Its save stamps the key on the
 * lines and applies header and lines together. Deleting bypasses the record sets: it runs two
 * statements by key and then repeats the search.
 */
#include "decorations/jplb.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "decorations/htzhxz.h"
#include "decorations/xszsbj.h"
#include "decorations/zsrules.h"
#include "decorations/zssql.h"
#include "platform/data/applytogether.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Builds a closed record set on the same server connection as `cds_pub`; callers open it later
// with their own query. The handler shows a message for a refused row. The detail dialog replaces
// that handler on the header set but leaves it on the line set.
ClientDataSet* packageDataSet(const char* name, const char* provider, QObject* parent) {
    auto* ds = new ClientDataSet(QLatin1String(name), parent);
    ds->SetRemoteServer(dm->cds_pub->RemoteServer());
    ds->SetProviderName(QLatin1String(provider));
    ds->OnReconcileError = [](ClientDataSet& d, const QString& message, RowChange::Kind kind) {
        return ReportRejectedRow(RejectReport::ShowMessage, d, message, kind);
    };
    return ds;
}

// The three trimmed values that identify a package, read from the header's current row. The branch
// comes from the row and not from BranchCode, because the list also shows packages of other
// branches.
Params packageKey(const ClientDataSet& header) {
    auto text = [&](const char* f) { return header.FieldByName(QLatin1String(f)).AsString().trimmed(); };
    return {{QStringLiteral("jxsh"), text("jxsh")}, {QStringLiteral("fgsh"), text("fgsh")},
            {QStringLiteral("lbbh"), text("lbbh")}};
}

} // namespace

Tjplbf::Tjplbf()
    : ListForm({.formName = QStringLiteral("jplbf"),
                .caption = S("精品礼包"),
                .dataSet = packageDataSet("cds_jplb", "dsp_pub", nullptr),
                .layoutKey = QStringLiteral("jplb"),
                .keyFields = QStringLiteral("jxsh;fgsh;lbbh")}) {
    cds_jplb = dataSet();
    // The set was created without a parent because the form did not exist yet while the arguments
    // of its base class were being evaluated. From here on the form owns it.
    cds_jplb->setParent(this);
    cds_jplbmx = packageDataSet("cds_jplbmx", "dsp_ddtj", this);
    lbbh_edit = addFilter(S("礼包编号"), new QLineEdit);
    lbbh_edit->setObjectName(QStringLiteral("lbbh_edit"));
    SearchAction = addAction({.caption = S("检索")}, [this] { search(); });
    CloseAction = addCloseAction(S("关闭"));
    NewAction = addAction({.caption = S("增加")}, [this] { NewClick(); });
    OpenAction = addAction({.caption = S("打开")}, [this] { OpenClick(); });
    DeleteAction = addAction({.caption = S("删除")}, [this] { DeleteClick(); });
    grid()->setColumns({{"lbbh", S("礼包编号")}, {"lbmc", S("礼包名称")}, {"cx", S("车系")}, {"lbje", S("礼包金额")}});
    // A double-click runs the same action as the open button, so both ways in behave alike.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
}

Tjplbf::~Tjplbf() = default;

// Searches at once, so the list is filled without a click; it is maximised only when the form sits
// in a subwindow.
void Tjplbf::firstShown() {
    if (QWidget* w = subWindow()) w->showMaximized();
    SearchAction->run();
}

// Restricts by dealer but not by branch; the number typed in the filter is added as a further
// term.
QueryBuilder Tjplbf::buildQuery() {
    QueryBuilder q(ZsSql("packages"), {{QStringLiteral("jxsh"), DealerCode}});
    AddContainsTerm(q, QStringLiteral("lbbh"), QStringLiteral("lbbh"), lbbh_edit->text());
    return q;
}

// Needs an open list, since a row is appended to it. The line set is opened with a statement that
// takes no key, because a new package has no number yet.
void Tjplbf::NewClick() {
    if (!cds_jplb->Active()) return;
    Tjplbmxf detail(cds_jplb, cds_jplbmx, this);
    cds_jplb->Append();
    detail.EditMode = QStringLiteral("new");
    OpenWith(*cds_jplbmx, ZsSql("package_lines_empty"));
    ExecModal(detail);
}

void Tjplbf::OpenClick() {
    if (!HasRows(cds_jplb)) return;
    Tjplbmxf detail(cds_jplb, cds_jplbmx, this);
    detail.EditMode = QStringLiteral("open");
    // Loads the lines before the dialog runs, by the key of the row that is current in the list.
    OpenWith(*cds_jplbmx, ZsSql("package_lines"), packageKey(*cds_jplb));
    ExecModal(detail);
}

void Tjplbf::DeleteClick() {
    if (!HasRows(cds_jplb)) return;
    // Anything but an explicit yes leaves the package alone.
    if (MessageBox(S("您确定要删除该记录吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    // The package and its lines go in one server transaction.
    const Params key = packageKey(*cds_jplb);
    // Both statements share one key, and the lines are deleted before the header they belong to.
    const bool deleted = RunInOneTransaction(
        {{ZsSql("package_delete_lines"), key},
         {QStringLiteral("delete from t_jplb where jxsh = :jxsh and fgsh = :fgsh and lbbh = :lbbh"), key}});
    if (!deleted) {
        MessageBox(S("   信息删除失败！    "), S("信息"), MsgIcon::Warning);
        return;
    }
    MessageBox(S("   信息删除成功！    "), S("信息"), MsgIcon::Information);
    // The deletion went past the record set, so the list has to be read again to lose the row.
    search();
}

// --- the detail form

Tjplbmxf::Tjplbmxf(ClientDataSet* headerSet, ClientDataSet* lineSet, QWidget* parent)
    : EntryForm(parent), header(headerSet), lines(lineSet) {
    // The dialog edits the caller's sets in place and owns neither of them.
    setObjectName(QStringLiteral("jplbmxf"));
    setWindowTitle(S("精品礼包明细"));
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    SaveAction = AddToolAction(this, bar, S("保存"), [this] { SaveClick(); });
    CloseAction = AddToolAction(this, bar, S("关闭"), [this] { reject(); });
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    // Places a caption and its bound editor as a pair: logical column 1 becomes grid columns 2 and
    // 3, logical column 0 becomes 0 and 1. The editor's object name is its field name.
    auto edit = [&](const char* field, const char* label, int row, int col, bool upper) {
        auto* e = new DBEdit(this);
        e->setObjectName(QLatin1String(field));
        e->setDataField(header, QLatin1String(field));
        if (upper) UpperCaseInput(e);
        // The label names its field in what the server refuses of it.
        auto* caption = new QLabel(S(label), this);
        caption->setBuddy(e);
        grid->addWidget(caption, row, col * 2, Qt::AlignRight);
        grid->addWidget(e, row, col * 2 + 1);
        return e;
    };
    lbmc = edit("lbmc", "礼包名称", 0, 0, false);
    lbbh = edit("lbbh", "礼包编号", 0, 1, true);
    cx = TypedList([] {
        return DistinctValues(ZsSql("package_series"),
                              {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("fgsh"), BranchCode}});
    });
    // The list box is created without a parent, so it is given one here, and is then bound to the
    // header like the other editors.
    cx->setParent(this);
    cx->setObjectName(QStringLiteral("cx"));
    cx->setDataField(header, QStringLiteral("cx"));
    auto* seriesCaption = new QLabel(S("车系"), this);
    seriesCaption->setBuddy(cx);
    grid->addWidget(seriesCaption, 1, 0, Qt::AlignRight);
    grid->addWidget(cx, 1, 1);
    lbje = edit("lbje", "礼包金额", 1, 1, true);
    lineGrid = new DataGrid(this);
    lineGrid->setObjectName(QStringLiteral("lineGrid"));
    lineGrid->setDataSet(lines);
    lineGrid->setColumns({{"clss", S("所属")},
                          {"zsdm", S("精品编码")},
                          {"mc", S("精品名称")},
                          {"xsj", S("原价")},
                          {"sl", S("数量")},
                          {"zkj", S("结算价")},
                          {"lb", S("类别")}});
    layout->addWidget(lineGrid, 1);
    auto* add = new QPushButton(S("增加精品"), this);
    add->setObjectName(QStringLiteral("addItems"));
    // Otherwise Enter in one of the fields could press this button and open the chooser.
    add->setAutoDefault(false);
    layout->addWidget(add, 0, Qt::AlignLeft);
    connect(add, &QPushButton::clicked, this, [this] { RunGuarded([this] { AddItemsClick(); }); });
    connect(lineGrid, &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { EditLine(); }); });
    watchDataSet(header);
    setCloseQuestion(S("确实要放弃修改吗？"), S("警告信息"));
    // Replaces the handler set at creation, so that the save can tell a refused header from a
    // refused line.
    header->OnReconcileError = [this](ClientDataSet& d, const QString& message, RowChange::Kind kind) {
        headerRejected_ = true;
        return ReportRejectedRow(RejectReport::ShowMessage, d, message, kind);
    };
    resize(760, 480);
}

bool Tjplbmxf::hasPendingEdits() {
    return EntryForm::hasPendingEdits();
}

// Cancel drops a row still being edited; CancelUpdates drops changes already posted but not
// applied. The second is needed after a failed save, which has posted the header.
void Tjplbmxf::discardEdits() {
    // Leaving without saving drops the header's changes; picked lines stay until the lines are read again.
    if (header->State() != dsBrowse) header->Cancel();
    header->CancelUpdates();
}

// The catalogue is read again before the chooser opens. Picked items go into the line set, and the
// button for adding a whole package is hidden, since a package is what is being filled here.
void Tjplbmxf::AddItemsClick() {
    ReopenDealerCatalogue();
    Thtzhxzf chooser(this);
    chooser.CallerForm = QStringLiteral("jplb");
    chooser.TargetDataSet = lines;
    chooser.HeaderDataSet = header;
    chooser.setPackageHidden(true);
    ExecModal(chooser);
}

void Tjplbmxf::EditLine() {
    if (!HasRows(lines)) return;
    Txszsbjf editor(this);
    editor.CallerForm = QStringLiteral("jplb");
    editor.TargetDataSet = lines;
    editor.HeaderDataSet = header;
    ExecModal(editor);
}

// The order matters: the header is posted first, then its number is copied to the lines, then both
// are applied. A failed save leaves the dialog open with the entries in place, so the user can
// correct them and save again.
void Tjplbmxf::SaveClick() {
    if (EditMode == QLatin1String("new")) {
        EditRow(*header);
        header->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
        header->FieldByName(QStringLiteral("fgsh")).SetAsString(BranchCode);
    }
    EditRow(*header);
    header->Post();
    // Lines may have been picked before the number was typed or changed, so each one receives the
    // final number now.
    const QString number = lbbh->text().trimmed();
    lines->CheckBrowseMode();
    for (lines->First(); !lines->Eof(); lines->Next()) {
        lines->Edit();
        lines->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
        lines->FieldByName(QStringLiteral("fgsh")).SetAsString(BranchCode);
        lines->FieldByName(QStringLiteral("lbbh")).SetAsString(number);
        lines->Post();
    }
    // The header and its lines are written in one server transaction.
    headerRejected_ = false;
    int rejected = 0;
    try {
        rejected = ApplyUpdatesTogether({header, lines}, 0);
    } catch (const Error& e) {
        LogCaught();
        // An exception counts as one refused row, so it takes the same failure path.
        rejected = 1;
    }
    if (rejected > 0) {
        // When the header was refused, its handler has already shown the reason; a second message
        // would only repeat the failure.
        if (!headerRejected_) Say(S("信息保存失败,请检查编号是否重复。"));
        return;
    }
    Say(S("信息保存成功。"));
    accept();
}

} // namespace tarvik
