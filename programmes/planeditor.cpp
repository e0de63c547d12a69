/*
 * Builds and runs the editor window for six kinds of plan, with the list's plan family deciding
 * which boxes, tabs, checks and messages apply. The controls are bound to the list's own plan set,
 * so typing changes the list's current record, and save() later applies it to the server. save()
 * runs in a fixed order: checks, server time, remote rows, attachment, numbers, then one apply,
 * after which finishSave() closes the window or keeps it for more editing. Item and media lines
 * open in a dialog of their own, except in the remote plan, which edits its two row sets here and
 * saves them with the plan.
 */
#include "programmes/planeditor.h"

#include "core/datam.h"
#include "core/datecheck.h"
#include "core/dispatch.h"
#include "core/moneytext.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/sjxz.h"
#include "platform/data/applytogether.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/ui/controlfactory.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/pictureslots.h"
#include "platform/win/ftp.h"
#include "pricing/pricingui.h"
#include "pricing/pzjg.h"
#include "programmes/editorparts.h"
#include "programmes/planlines.h"
#include "programmes/planlist.h"
#include "programmes/plansql.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The position in this list is the picture's slot number: the picture control is built from it,
// and store and ShowP() look up the plan's column by it. A change of order would put pictures into
// other slots.
const QStringList kPictureColumns{QStringLiteral("pic"),  QStringLiteral("pic1"), QStringLiteral("pic2"),
                                  QStringLiteral("pic3"), QStringLiteral("pic4"), QStringLiteral("pic5"),
                                  QStringLiteral("pic6"), QStringLiteral("pic7")};

// The width a remote attachment name may take: the plan's url column.
constexpr int kUrlWidth = 50;

bool isKind(const PlanFamily& f, std::initializer_list<PlanKind> kinds) {
    for (PlanKind k : kinds)
        if (f.kind == k) return true;
    return false;
}

} // namespace

// The editor works on sets that belong to the list, so the list must outlive it; it is also the
// window's parent. The widgets are built here, while the data that depends on the opened plan is
// fetched in firstShown().
PlanEditor::PlanEditor(PlanListForm& list)
    : EntryForm(&list), list_(list), family_(list.family()), plans_(list.planSet()) {
    const PlanFamily& f = family_;
    // The object name is the family's form name without its first character, so "Tkycxnrf" would
    // become "kycxnrf".
    setObjectName(QString::fromLatin1(f.editorForm).mid(1));
    setWindowTitle(QString::fromUtf8(f.caption));
    watchDataSet(plans_);
    // The remote plan's rows are edited in this window and saved with the plan, so their two sets
    // are watched as well.
    if (f.kind == PlanKind::Remote) {
        watchDataSet(list_.itemSet());
        watchDataSet(list_.mediaSet());
    }
    setCloseQuestion(QStringLiteral("确认放弃保存吗？"), QStringLiteral("警告信息"), MsgIcon::Warning, false);

    auto* outer = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, outer);
    if (f.kind == PlanKind::Opening) bar->setIconSize(QSize(32, 32));
    SaveAction = AddToolAction(this, bar, QStringLiteral("保存"), [this] { save(); });
    // There is nothing to store yet when the window is built; finishSave() switches the action off
    // again after a save that keeps the window open.
    SaveAction->setEnabled(false);
    // The action exists only for a family with an item form, and never for the remote plan, whose
    // rows sit on a tab of this window. Code that uses it has to test the pointer first, as
    // finishSave() does; the same holds for the media action.
    if (f.kind != PlanKind::Remote && f.itemForm)
        ItemsAction = AddToolAction(this, bar, QStringLiteral("项目"),
                                    f.kind == PlanKind::Opening ? QStringLiteral("输入促销计划项目情况") : QString(),
                                    [this] { showLines(true); });
    if (f.kind != PlanKind::Remote && f.mediaForm)
        MediaAction = AddToolAction(this, bar, QStringLiteral("媒体"),
                                    f.kind == PlanKind::Opening ? QStringLiteral("输入促销计划媒体情况") : QString(),
                                    [this] { showLines(false); });
    CloseAction = AddToolAction(this, bar, f.kind == PlanKind::Opening ? QStringLiteral("退出") : QStringLiteral("关闭"),
                                [this] { reject(); });

    // The document scrolls inside the window: header, tabs, pictures and attachment.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    auto* layout = new QVBoxLayout(body);
    auto* header = new QGridLayout;
    // The header joins the body's layout before it is filled, so Qt moves the controls, created
    // with the editor as parent, into the scrolling body as they are added.
    layout->addLayout(header);
    buildHeader(header);
    Tabs = new QTabWidget(body);
    Tabs->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(Tabs, 1);
    buildTabs();
    buildPicturesAndAttachment(layout);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    resize(900, 680);
}

PlanEditor::~PlanEditor() = default;

// Every box made here is bound to the plan set. The editor kind arrives as an int and is cast
// back, so callers must pass a value of Editor. Without a parent the box belongs to the editor
// until a layout moves it.
QWidget* PlanEditor::bound(const char* field, int editor, bool readOnly, QWidget* parent) {
    return CreateBoundControl(plans_, {.field = QLatin1String(field), .editor = Editor(editor), .readOnly = readOnly},
                              parent ? parent : this);
}

// Fills the grid from top to bottom with a running row number, since the company line and the
// service station box appear only for some kinds. The dates and the amounts go in as nested
// layouts spanning the columns beside or below the captions.
void PlanEditor::buildHeader(QGridLayout* grid) {
    const PlanFamily& f = family_;
    int row = 0;
    // For the promotion editor the box is never made, which is why firstShown() tests the pointer
    // before it fills in a name.
    if (f.kind != PlanKind::Promotion) {
        CompanyBox = new QLineEdit(this);
        CompanyBox->setObjectName(QStringLiteral("xsgs_edt"));
        CompanyBox->setEnabled(false);
        grid->addWidget(MarkedCaption(QStringLiteral("销售公司"), false, this), row, 0);
        grid->addWidget(CompanyBox, row, 1, 1, 3);
        ++row;
    }
    grid->addWidget(MarkedCaption(QString::fromUtf8(f.plannerCaption), true, this), row, 0);
    grid->addWidget(bound("qhfzr", int(Editor::Text)), row, 1);
    if (f.kind == PlanKind::Remote) {
        grid->addWidget(MarkedCaption(QStringLiteral("服务站名称"), true, this), row, 2);
        grid->addWidget(bound("fwzjc", int(Editor::Text)), row, 3);
    }
    ++row;
    grid->addWidget(MarkedCaption(QStringLiteral("活动开始日期"), true, this), row, 0);
    auto* dates = new QHBoxLayout;
    // Start and end date share one line under the caption of the start date. Each box writes its
    // corrected date back into its own field, hence the name captured by value for the callbacks.
    for (const char* field : {"hdksrq", "hdjsrq"}) {
        auto* box = qobject_cast<QLineEdit*>(bound(field, int(Editor::Text)));
        const QString name = QLatin1String(field);
        // The check can fire when focus leaves the box while the set is closed or lacks the
        // column, so both are tested before the corrected date is written.
        CheckDateWhenLeft(box, [this, name](const QString& corrected) {
            if (plans_->Active() && plans_->FindField(name))
                PutField(plans_, name.toLatin1().constData(), corrected);
        });
        dates->addWidget(box);
        // Only the promotion editor has a button beside each date that opens a date picker.
        if (f.kind == PlanKind::Promotion) {
            auto* dots = new QPushButton(QStringLiteral("..."), this);
            dots->setObjectName(name + QStringLiteral("_btn"));
            dots->setAutoDefault(false);
            dots->setMaximumWidth(28);
            connect(dots, &QPushButton::clicked, this, [this, name] {
                if (plans_->Active()) PickDateInto(*plans_, name, this);
            });
            dates->addWidget(dots);
        }
        if (name == QLatin1String("hdksrq")) dates->addWidget(new QLabel(QStringLiteral("至"), this));
    }
    grid->addLayout(dates, row, 1, 1, 3);
    ++row;

    // The amounts, read-only, as the maker's side and the items left them.
    QVector<std::pair<const char*, const char*>> amounts;
    if (isKind(f, {PlanKind::Promotion, PlanKind::Roadshow}))
        amounts = {{"项目费用", "xmfy"}, {"媒体费用", "mtfy"}, {"商家申请费用", "hjfy"}, {"公司审批费用", "tgbxjhj"},
                   {"公司核销费用", "sbhjfy"}};
    else if (f.kind == PlanKind::QuotaAd)
        amounts = {{"经销商申请费用", "hjfy"}, {"公司审批费用", "tgbxjhj"}, {"公司核销费用", "sbhjfy"}};
    else if (f.kind == PlanKind::Remote)
        amounts = {{"商家申请费用", "hjfy"}, {"公司审批费用", "tgbxjhj"}, {"公司核销费用", "sbhjfy"}};
    else
        amounts = {{"项目费用", "xmfy"},         {"媒体费用", "mtfy"},         {"合计费用", "hjfy"},
                   {"办事处项目限价", "bscxjxm"}, {"办事处媒体限价", "bscxjmt"}, {"办事处合计限价", "bscxjhj"},
                   {"大区项目限价", "dqxjxm"},    {"大区媒体限价", "dqxjmt"},    {"大区合计限价", "dqxjhj"},
                   {"推广部项目限价", "tgbxjxm"}, {"推广部媒体限价", "tgbxjmt"}, {"推广部合计限价", "tgbxjhj"},
                   {"核销项目费用", "sbxmfy"},    {"核销媒体费用", "sbmtfy"},    {"核销合计费用", "sbhjfy"}};
    auto* money = new QGridLayout;
    for (int i = 0; i < amounts.size(); ++i) {
        QWidget* box = bound(amounts[i].second, int(Editor::Text), true);
        box->setStyleSheet(QStringLiteral("background: #e0e0e0"));
        money->addWidget(new QLabel(QString::fromUtf8(amounts[i].first), this), i / 3, (i % 3) * 2, Qt::AlignRight);
        money->addWidget(box, i / 3, (i % 3) * 2 + 1);
    }
    grid->addLayout(money, row, 0, 1, 4);
}

// The competitors' promotions of last month: a row per brand (columns pp<n>xh, pp<n>zt, pp<n>nr,
// pp<n>xlfx) under 车型, 主题, 内容 and the analysis column.
QWidget* PlanEditor::competitors(const QString& title, const QString& analysis, const QStringList& brands,
                                 QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(group);
    const QStringList columns{QStringLiteral("车型"), QStringLiteral("主题"), QStringLiteral("内容"), analysis};
    for (int c = 0; c < columns.size(); ++c)
        grid->addWidget(new QLabel(columns[c], group), 0, c + 1, Qt::AlignCenter);
    // A brand's position decides its columns: the second brand's theme is stored in pp2zt.
    // Changing the order of a brand list would show entries already stored under a different
    // brand, so new brands belong at the end, and only where the plan has columns for them.
    for (int i = 0; i < brands.size(); ++i) {
        grid->addWidget(new QLabel(brands[i], group), i + 1, 0);
        int c = 1;
        for (const char* part : {"xh", "zt", "nr", "xlfx"}) {
            // The name is kept in a variable because bound() gets a bare pointer into it, which
            // has to stay valid during the call.
            const QByteArray field = "pp" + QByteArray::number(i + 1) + part;
            grid->addWidget(bound(field.constData(), int(Editor::Text), false, group), i + 1, c++);
        }
    }
    return group;
}

// The promotion, in-quota, special terminal and opening plans all fall to the default branch.
// firstShown() chooses the opening tab by number, so a change in the order of the tabs has to be
// followed there.
void PlanEditor::buildTabs() {
    switch (family_.kind) {
    case PlanKind::Roadshow:
        buildRoadshowTabs();
        break;
    case PlanKind::Remote:
        buildRemoteTabs();
        break;
    default:
        buildStandardTabs();
    }
}

// The promotion, in-quota, special terminal and opening editors: four tabs (the promotion editor a
// fifth, its prospects).
void PlanEditor::buildStandardTabs() {
    const PlanFamily& f = family_;
    // Theme and place carry the mark in all these editors but the promotion one, where save() does
    // not ask for a theme either.
    const bool marks = f.kind != PlanKind::Promotion;
    struct Box {
        const char* caption;
        const char* field;
        Editor editor;
        bool marked;
    };
    // Makes one tab of captions and bound boxes, a line for each entry. The tabs appear in the
    // order of the calls, which gives them the numbers that firstShown() relies on.
    const auto page = [&](const char* title, std::initializer_list<Box> boxes) {
        auto* w = new QWidget(Tabs);
        auto* grid = new QGridLayout(w);
        int row = 0;
        for (const Box& b : boxes) {
            grid->addWidget(MarkedCaption(QString::fromUtf8(b.caption), b.marked, w), row, 0, Qt::AlignTop);
            grid->addWidget(bound(b.field, int(b.editor), false, w), row, 1);
            ++row;
        }
        Tabs->addTab(w, QString::fromUtf8(title));
    };
    page("市场分析", {{"活动背景", "hdbj", Editor::Memo, false},
                      {"竞争对手\n分析", "jzdsfx", Editor::Memo, false},
                      {"销售现状", "xsxz", Editor::Memo, false}});
    page("活动/展会内容", {{"活动主题", "hdzt", Editor::Text, marks},
                           {"活动地点", "hddd", Editor::Text, marks},
                           {"活动形式", "hdxs", Editor::Memo, false},
                           {"活动实施", "hdss", Editor::Memo, false}});
    page("效果预估", {{"销售预估", "xsyg", Editor::Memo, false},
                      {"人流量及\n目标客户量\n预估", "llyg", Editor::Memo, false},
                      {"品牌建设\n效果预估", "ppjsxgyg", Editor::Memo, false}});
    page("广告内容", {{"软文广告", "rwggnr", Editor::Memo, false}, {"电台广告", "dtggnr", Editor::Memo, false}});
    if (f.kind == PlanKind::Promotion) {
        auto* grid = new DataGrid(Tabs);
        grid->setObjectName(QStringLiteral("gkjd_grid"));
        grid->setToolTip(QStringLiteral("双击打开"));
        // The prospects the plan brought in, in a set of the editor's own (the prospect list's set may
        // be open in another form).
        auto* prospects = new ClientDataSet(QStringLiteral("cds_gkjd"), this);
        prospects->SetProviderName(QStringLiteral("dsp_gkjd"));
        prospects->SetRemoteServer(dm->SocketConnection1);
        grid->setDataSet(prospects);
        grid->setColumns({{QStringLiteral("zyh"), QStringLiteral("流水号")},
                          {QStringLiteral("khdw"), QStringLiteral("客户名称")},
                          {QStringLiteral("lxdh"), QStringLiteral("联系电话")},
                          {QStringLiteral("khlb"), QStringLiteral("客户级别")},
                          {QStringLiteral("jqrq"), QStringLiteral("接洽日期")},
                          {QStringLiteral("czy"), QStringLiteral("销售员")},
                          {QStringLiteral("zhjg"), QStringLiteral("状态")}});
        // The number of the new tab is remembered for the handler below, so tabs inserted in front
        // of it later would break the comparison there.
        const int page = Tabs->addTab(grid, QStringLiteral("潜在客户"));
        connect(Tabs, &QTabWidget::currentChanged, this, [this, page, prospects](int index) {
            if (index != page) return;
            // The prospects are fetched each time the tab is chosen and not when the window opens.
            // The query therefore uses the plan number of that moment and shows what the server
            // holds then.
            OpenWith(*prospects, ProgrammeSql("plan_prospects"),
                     {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("zyh"), PlanField(plans_, "zyh")}});
        });
    }
}

// Builds the three roadshow tabs. Some columns carry another meaning here than in the standard
// tabs: hdss is the time of the activity and not its execution, and ppjsxgyg is the sales forecast
// and not the brand effect. Anything that reads these columns has to look at the plan's kind
// first.
void PlanEditor::buildRoadshowTabs() {
    // 市场分析: the sales, the channels of the last three months, the competitors' promotions.
    auto* analysis = new QWidget(Tabs);
    auto* a = new QVBoxLayout(analysis);
    auto* sales = new QHBoxLayout;
    sales->addWidget(MarkedCaption(QStringLiteral("销售现状"), true, analysis));
    sales->addWidget(bound("xsxz", int(Editor::Text), false, analysis), 1);
    a->addLayout(sales);
    auto* background = new QGroupBox(QStringLiteral("活动背景"), analysis);
    auto* b = new QGridLayout(background);
    auto* lead = new QHBoxLayout;
    lead->addWidget(new QLabel(QStringLiteral("我司前三个月实现终端销量"), background));
    lead->addWidget(bound("zdxl", int(Editor::Digits), false, background));
    lead->addWidget(new QLabel(QStringLiteral("辆，其中客户信息获知渠道分析如下："), background));
    lead->addStretch();
    b->addLayout(lead, 0, 0, 1, 9);
    const char* channels[] = {"报纸", "电台", "电视", "网络", "车展/巡展", "展厅", "亲友/同事", "其他"};
    // Each channel takes one grid column, shifted by one because column 0 holds the line captions.
    // Count and share are separate fields, so the fifth channel uses qd5 and qdbl5, and the share
    // is typed in, not worked out from the counts.
    for (int i = 0; i < 8; ++i) {
        b->addWidget(new QLabel(QString::fromUtf8(channels[i]), background), 1, i + 1, Qt::AlignCenter);
        const QByteArray count = "qd" + QByteArray::number(i + 1), share = "qdbl" + QByteArray::number(i + 1);
        b->addWidget(bound(count.constData(), int(Editor::Digits), false, background), 2, i + 1);
        b->addWidget(bound(share.constData(), int(Editor::Digits), false, background), 3, i + 1);
    }
    b->addWidget(new QLabel(QStringLiteral("成交数量"), background), 2, 0);
    b->addWidget(new QLabel(QStringLiteral("所占比例(%)"), background), 3, 0);
    a->addWidget(background);
    a->addWidget(competitors(QStringLiteral("竞争对手上月促销活动"), QStringLiteral("终端销量分析"),
                             {QStringLiteral("奇瑞"), QStringLiteral("力帆"), QStringLiteral("比亚迪"), QStringLiteral("富康")},
                             analysis));
    Tabs->addTab(analysis, QStringLiteral("市场分析"));

    auto* content = new QWidget(Tabs);
    auto* c = new QGridLayout(content);
    int row = 0;
    // A line's third value makes its box read-only; of these four only the theme is.
    for (const auto& [text, field, readOnly] :
         {std::tuple{"活动主题", "hdzt", true}, std::tuple{"活动时间", "hdss", false}, std::tuple{"活动地点", "hddd", false},
          std::tuple{"活动内容", "hdxs", false}}) {
        c->addWidget(MarkedCaption(QString::fromUtf8(text), true, content), row, 0);
        c->addWidget(bound(field, int(Editor::Text), readOnly, content), row++, 1);
    }
    auto* note = new QLabel(QStringLiteral("注意：把没有的活动内容删除即可。"), content);
    note->setStyleSheet(QStringLiteral("color: red"));
    c->addWidget(note, row++, 1);
    // After the note, row points to the empty line below it. Giving that line the stretch keeps
    // the boxes together at the top of the tab.
    c->setRowStretch(row, 1);
    Tabs->addTab(content, QStringLiteral("活动内容"));

    auto* effect = new QWidget(Tabs);
    auto* e = new QGridLayout(effect);
    row = 0;
    for (const auto& [text, field] :
         {std::pair{"预计\n人流量", "llyg"}, std::pair{"预计\n目标客户量", "xsyg"}, std::pair{"销售预计", "ppjsxgyg"}}) {
        e->addWidget(MarkedCaption(QString::fromUtf8(text), true, effect), row, 0, Qt::AlignTop);
        e->addWidget(bound(field, int(Editor::Memo), false, effect), row++, 1);
    }
    Tabs->addTab(effect, QStringLiteral("效果预估"));
}

// Builds the analysis tab and two tabs of editable rows. The list's media set holds the route and
// its item set the cost items, so "media" stands for the route wherever the remote plan is handled
// in this code.
void PlanEditor::buildRemoteTabs() {
    auto* analysis = new QWidget(Tabs);
    auto* a = new QVBoxLayout(analysis);
    auto* sales = new QHBoxLayout;
    sales->addWidget(MarkedCaption(QStringLiteral("销售现状"), false, analysis));
    sales->addWidget(bound("xsxz", int(Editor::Text), false, analysis), 1);
    a->addLayout(sales);
    auto* background = new QGroupBox(QStringLiteral("活动背景"), analysis);
    auto* b = new QGridLayout(background);
    b->addWidget(new QLabel(QStringLiteral("序号"), background), 0, 0, 1, 2);
    b->addWidget(new QLabel(QStringLiteral("活  动  城  镇"), background), 1, 0, 1, 2);
    b->addWidget(new QLabel(QStringLiteral("非出租\n车保有\n量（辆）"), background), 2, 0, 2, 1);
    b->addWidget(new QLabel(QStringLiteral("保修期内"), background), 2, 1);
    b->addWidget(new QLabel(QStringLiteral("保修期外"), background), 3, 1);
    // Six towns side by side, in columns 2 to 7 because the captions take the first two. Town 3
    // uses hdcz3 for its name, bxn3 for the cars within warranty and bxw3 for those beyond it.
    for (int i = 0; i < 6; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        b->addWidget(new QLabel(QString::fromLatin1(n), background), 0, i + 2, Qt::AlignCenter);
        b->addWidget(bound(("hdcz" + n).constData(), int(Editor::Text), false, background), 1, i + 2);
        b->addWidget(bound(("bxn" + n).constData(), int(Editor::Digits), false, background), 2, i + 2);
        b->addWidget(bound(("bxw" + n).constData(), int(Editor::Digits), false, background), 3, i + 2);
    }
    a->addWidget(background);
    a->addWidget(competitors(QStringLiteral("竞品上月促销活动"), QStringLiteral("效果分析"),
                             {QStringLiteral("奇瑞"), QStringLiteral("力帆"), QStringLiteral("比亚迪"), QStringLiteral("夏利"),
                              QStringLiteral("长安铃木")},
                             analysis));
    Tabs->addTab(analysis, QStringLiteral("市场分析"));

    // The route and the cost items: a grid with "增加" and "删除" each.
    const auto rowsPage = [&](const QString& title, ClientDataSet* ds, const QVector<GridColumn>& columns,
                              DataGrid** gridOut, bool items) {
        auto* page = new QWidget(Tabs);
        auto* v = new QVBoxLayout(page);
        auto* buttons = new QHBoxLayout;
        auto* add = new QPushButton(QStringLiteral("增加"), page);
        auto* remove = new QPushButton(QStringLiteral("删除"), page);
        add->setObjectName(items ? QStringLiteral("xm_add") : QStringLiteral("mt_add"));
        remove->setObjectName(items ? QStringLiteral("xm_del") : QStringLiteral("mt_del"));
        for (QPushButton* b2 : {add, remove}) {
            b2->setAutoDefault(false);
            buttons->addWidget(b2);
        }
        buttons->addStretch();
        v->addLayout(buttons);
        auto* grid = new DataGrid(page);
        grid->setObjectName(items ? QStringLiteral("xm_grid") : QStringLiteral("mt_grid"));
        grid->setDataSet(ds);
        grid->setColumns(columns);
        grid->setEditable(!items); // the items become editable with their first "增加"
        v->addWidget(grid, 1);
        *gridOut = grid;
        connect(add, &QPushButton::clicked, this, [ds, grid, items] {
            // The rows are opened only in firstShown(), so the buttons do nothing as long as the
            // set is closed.
            if (!ds->Active()) return;
            if (items) grid->setEditable(true);
            ds->Append();
            // A new cost item starts with a rate of 3 per kilometre, which the user can change in
            // the grid.
            if (items) ds->FieldByName(QStringLiteral("dczcfy")).SetAsFloat(3);
        });
        connect(remove, &QPushButton::clicked, this, [ds] {
            // Deletes from the local set only; the server learns of it when save() applies the
            // rows together with the plan.
            if (ds->Active() && !ds->IsEmpty()) ds->Delete();
        });
        Tabs->addTab(page, title);
    };
    rowsPage(QStringLiteral("活动计划"), list_.mediaSet(),
             {{QStringLiteral("bh"), QStringLiteral("编号")},
              GridColumn(QStringLiteral("cfsj"), QStringLiteral("出发时间（年/月/日/时）"), 180),
              {QStringLiteral("cfdd"), QStringLiteral("出发地点")},
              GridColumn(QStringLiteral("ddsj"), QStringLiteral("到达时间（年/月/日/时）"), 180),
              {QStringLiteral("dddd"), QStringLiteral("到达地点")},
              {QStringLiteral("fwzjc"), QStringLiteral("修理厂名称")},
              {QStringLiteral("lxr"), QStringLiteral("联系人")},
              {QStringLiteral("lxdh"), QStringLiteral("电话")},
              GridColumn(QStringLiteral("cls"), QStringLiteral("到达预计车辆数（辆）"), 170)},
             &RouteGrid, false);
    rowsPage(QStringLiteral("项目"), list_.itemSet(),
             {{QStringLiteral("bh"), QStringLiteral("编号")},
              {QStringLiteral("xczt"), QStringLiteral("宣传主题")},
              {QStringLiteral("cfdd"), QStringLiteral("出发地点")},
              {QStringLiteral("dddd"), QStringLiteral("到达地点")},
              GridColumn(QStringLiteral("gls"), QStringLiteral("两地间距离（公里）"), 150),
              GridColumn(QStringLiteral("cls"), QStringLiteral("工作用车（辆）"), 120),
              GridColumn(QStringLiteral("dczcfy"), QStringLiteral("每公里支持费用（元/公里）"), 200),
              {QStringLiteral("zfy"), QStringLiteral("费用")}},
             &ItemGrid, true);
    // The cost of a line is shown but not typed. The plan's total does not read this column:
    // numberRemoteRows() multiplies vehicles, distance and rate itself.
    list_.itemSet()->DeclareField(QStringLiteral("zfy")).SetReadOnly(true);
}

// The picture control knows nothing of the plan; three callbacks connect it: canChange asks
// whether a change is allowed, store writes one slot into the plan record, and view shows a
// picture at full size. ShowP() goes the other way and fills the slots.
void PlanEditor::buildPicturesAndAttachment(QVBoxLayout* layout) {
    const PlanFamily& f = family_;
    auto* toggleRow = new QHBoxLayout;
    auto* toggle = new QPushButton(QStringLiteral("显示/隐藏图片"), this);
    toggle->setObjectName(QStringLiteral("sh_spb"));
    toggle->setAutoDefault(false);
    PicturesToggle = toggle;
    toggleRow->addWidget(toggle);
    toggleRow->addStretch();
    layout->addLayout(toggleRow);
    Pictures = new PictureSlots(kPictureColumns, this);
    // The limits are in bytes: 204800 is 200 times 1024, and 2048000 is 2000 times 1024, a little
    // below a full 2 megabytes of 2097152. The messages name the limits in words and have to be
    // changed together with the numbers.
    Pictures->setLimits({.jpegMax = 204800,
                         .jpegTooLarge = QStringLiteral("JPG文件大于200K，请处理后再上传！             "),
                         .bitmapMax = 2048000,
                         .bitmapTooLarge = QStringLiteral("BMP文件大于2M，请处理后再上传！            ")});
    Pictures->hide();
    Pictures->canChange = [this] {
        // Pictures can be changed only while the plan record is being edited or inserted; while it
        // is merely browsed the slots just show them.
        return plans_->Active() && (plans_->State() == dsEdit || plans_->State() == dsInsert);
    };
    // Writes the picture into the current record, where it waits for the next save. A closed set
    // or a missing column is passed over without a message.
    Pictures->store = [this](int slot, const QByteArray& value) {
        if (!plans_->Active()) return;
        Field* field = plans_->FindField(kPictureColumns[slot]);
        if (!field) return;
        // The record has to be in an editing state before a field takes a value. The field's
        // read-only mark is lifted before the write and is not set again.
        StartEditing(plans_);
        field->SetReadOnly(false);
        field->SetValue(value);
    };
    Pictures->view = [this](const QImage& picture) {
        // The viewer is one shared window, so its size is set on each use and does not depend on
        // who used it last.
        Tviewform* viewer = Tviewform::instance();
        viewer->resize(578, 383);
        viewer->showPicture(QPixmap::fromImage(picture));
        ExecModal(*viewer);
    };
    connect(toggle, &QPushButton::clicked, this, [this] {
        if (Pictures->isVisible()) {
            Pictures->hide();
        } else {
            Pictures->show();
            Pictures->setFocus();
        }
    });
    layout->addWidget(Pictures);
    // The picture area starts hidden and this button is what shows it, so hiding the button leaves
    // the promotion editor without pictures.
    if (f.kind == PlanKind::Promotion) toggle->hide(); // the promotion editor offers no picture actions

    auto* attachment = new QHBoxLayout;
    attachment->addWidget(new QLabel(QStringLiteral("附件"), this));
    AttachmentBox = new QLineEdit(this);
    AttachmentBox->setObjectName(QStringLiteral("url_edt"));
    // The text is a local path chosen through the dialog and not the stored attachment name.
    // upload() sends whatever file it names and takes an empty box to mean that there is nothing
    // to send.
    AttachmentBox->setReadOnly(true);
    attachment->addWidget(AttachmentBox, 1);
    auto* choose = new QPushButton(QStringLiteral("..."), this);
    choose->setObjectName(QStringLiteral("url_spt"));
    choose->setToolTip(QStringLiteral("选择附件"));
    choose->setAutoDefault(false);
    AttachmentButton = choose;
    // The guard wraps the whole choice, so an error raised in it is dealt with there and does not
    // escape into Qt's event handling.
    connect(choose, &QPushButton::clicked, this, [this] { RunGuarded([this] { chooseAttachment(); }); });
    attachment->addWidget(choose);
    if (f.attachmentNote) {
        auto* note = new QLabel(QStringLiteral("注意：（附件大小为500K之内，格式建议使用rar压缩）"), this);
        note->setStyleSheet(QStringLiteral("color: red"));
        attachment->addWidget(note);
    }
    layout->addLayout(attachment);
}

// Runs when the window first appears, by which time the list has set OpenMode and the plan record.
// It picks the tab, fills in the sales company and, for the remote plan, opens the two row sets.
// The tab numbers follow the order in which the build functions added the tabs.
void PlanEditor::firstShown() {
    const PlanFamily& f = family_;
    // The opening tab: the analysis for the promotion and roadshow editors, the items for the remote
    // one, the content for the others.
    if (f.kind == PlanKind::Remote)
        Tabs->setCurrentIndex(2);
    else if (f.kind == PlanKind::Promotion || f.kind == PlanKind::Roadshow)
        Tabs->setCurrentIndex(0);
    else
        Tabs->setCurrentIndex(1);
    // A new plan shows the dealer's first sales company (the list wrote the name of an opened one).
    if (CompanyBox) {
        // A name left by the list as a dynamic property wins over the query. A plan that is not
        // new and came without a name keeps an empty box.
        const QString given = property("salesCompany").toString();
        if (!given.isEmpty()) {
            CompanyBox->setText(given);
        } else if (OpenMode == QLatin1String("new")) {
            PrivateQuery q;
            if (q.open(ProgrammeSql("sales_companies"), {{QStringLiteral("jxsh"), DealerCode}}))
                CompanyBox->setText(q.text(QStringLiteral("xsgsmc")));
        }
    }
    if (f.kind == PlanKind::Remote) {
        // A new plan has no number yet, but its sets must be open all the same, since the add
        // buttons ignore a closed set. They are therefore opened with an empty number.
        const QString zyh = OpenMode == QLatin1String("new") ? QString() : PlanField(plans_, "zyh");
        OpenWith(*list_.itemSet(), PlanSql(f, "items"), {{QStringLiteral("zyh"), zyh}});
        OpenWith(*list_.mediaSet(), PlanSql(f, "media"), {{QStringLiteral("zyh"), zyh}});
    }
}

// Collects the pictures in two passes, first the stored ones and then those in the local record,
// which overwrite slot by slot. If only pic2 was changed here, slot 2 shows the local picture and
// the other slots show the server's. A plan without a number skips the query.
void PlanEditor::ShowP() {
    QVector<QByteArray> values(kPictureColumns.size());
    const QString zyh = PlanField(plans_, "zyh");
    if (!zyh.isEmpty()) {
        PrivateQuery q;
        if (q.open(PlanSql(family_, "pictures"), {{QStringLiteral("zyh"), zyh}}))
            for (int i = 0; i < values.size(); ++i)
                values[i] = q->FieldByName(kPictureColumns[i]).Value().toByteArray();
    }
    // A picture chosen or cleared in this record and not saved yet stands before the server's.
    for (int i = 0; i < values.size(); ++i)
        if (const Field* f = plans_->FindField(kPictureColumns[i]); f && !f->IsNull()) values[i] = f->Value().toByteArray();
    Pictures->showPictures(values);
}

void PlanEditor::chooseAttachment() {
    // Asks only when an existing plan already has an attachment, because the next save would
    // replace its name in the record. A new plan can change its choice without a question.
    if (OpenMode != QLatin1String("new") && !PlanField(plans_, "url").isEmpty() &&
        !AskYes(QStringLiteral("要重新上传附件吗？"), QStringLiteral("提示"), true))
        return;
    FileDialogRequest request;
    request.caption = QStringLiteral("选择附件存放位置");
    if (!AttachmentBox->text().trimmed().isEmpty()) request.initialDir = QFileInfo(AttachmentBox->text()).absolutePath();
    const QString path = OpenFileDialog(request);
    // Cancelling the dialog gives an empty path and keeps the earlier choice.
    if (!path.isEmpty()) AttachmentBox->setText(path);
}

// Returns true when the file is stored or there is none to send, and false once the user has been
// told why the save must stop. Date and time go both ways: the caller's stamp names the file, and
// a family that asks the time again hands the fresh stamp back, so that the attachment name and
// the plan's save time agree.
bool PlanEditor::upload(QString* date, QString* time) {
    const PlanFamily& f = family_;
    const QString local = AttachmentBox->text().trimmed();
    if (local.isEmpty()) return true;
    const QFileInfo info(local);
    if (f.attachmentMissingCheck && !info.exists()) {
        MessageBox(QStringLiteral("找不到指定的附件，请检查路径！"), QStringLiteral("警告"), MsgIcon::Warning);
        if (f.attachmentActive) AttachmentBox->setFocus();
        return false;
    }
    // For a family without the friendly check a missing file raises an error, which leaves save()
    // as well, before anything has been sent or applied.
    if (!f.attachmentMissingCheck && !info.exists())
        throw Error(QStringLiteral("无法打开文件“%1”。").arg(local));
    // A limit of zero means that the family has none. The message text is fixed, so it does not
    // follow a changed limit.
    if (f.attachmentLimit > 0 && info.size() > f.attachmentLimit) {
        MessageBox(QStringLiteral("文件大于500K，请处理后再上传！            "), QStringLiteral("警告信息"),
                   MsgIcon::Information);
        return false;
    }
    QString stampDate = *date, stampTime = *time;
    if (f.attachmentAsksTimeAgain) {
        GetServerDate(&stampDate, &stampTime);
        *date = stampDate;
        *time = stampTime;
    }
    const FtpAccount account{dm->ServerAddress, dm->FtpPort, dm->FtpUser, dm->FtpPassword};
    const FtpMode mode = f.attachmentActive ? FtpMode::Active : FtpMode::Passive;
    const auto uploadFailed = [] {
        MessageBox(QStringLiteral("附件上传失败，请检查网络是否畅通！"), QStringLiteral("警告"), MsgIcon::Warning);
        return false;
    };
    // Families that send in active mode have one message for all failures; the others tell a
    // failed connection from a failed transfer. Both helpers return false, so their result can be
    // returned directly.
    const auto connectFailed = [&] {
        if (f.attachmentActive) return uploadFailed();
        MessageBox(QStringLiteral("连接ftp服务器失败，请检查网络。"), QStringLiteral("提示"), MsgIcon::Information);
        return false;
    };
    // The stored name must fit the plan's url column; a name taken already (a save in the same second)
    // gets a suffix before its extension rather than replacing another plan's attachment.
    const QString extension = FileExtensionOf(local);
    // The stem is made without an extension, because the free-name search has to put its suffix
    // between the two.
    const QString stem = AttachmentRemoteName(dm->FtpBaseFolder, QString::fromUtf8(f.attachmentTag),
                                              stampDate + stampTime, QString());
    FreeNameFailure nameFailure = FreeNameFailure::None;
    QString tried;
    const QString remote = FreeAttachmentName(account, stem, extension, kUrlWidth, 5000, &nameFailure, &tried);
    // Tested before the empty name, so that a server out of reach is not reported as a name that
    // is too long.
    if (nameFailure == FreeNameFailure::Unreachable) return connectFailed();
    if (remote.isEmpty()) {
        MessageBox(QStringLiteral("附件的存放名称“%1”超过%2个字符，请缩短附件的扩展名后再上传！").arg(tried).arg(kUrlWidth),
                   QStringLiteral("警告"), MsgIcon::Warning);
        return false;
    }
    FtpFailure failure = FtpFailure::None;
    QString error;
    if (!FtpStoreFile(account, local, remote, mode, 5000, &failure, &error))
        return failure == FtpFailure::Connect ? connectFailed() : uploadFailed();
    // The record gets the name only after the file has been stored, so a failed transfer leaves
    // the earlier attachment name in place.
    PutField(plans_, "url", remote);
    return true;
}

// Prepares the remote plan's rows for saving and adds up their cost; false means that a message
// has been shown and the save must stop. The total counts only when the result is true, because
// the check for an empty route comes after the sum.
bool PlanEditor::numberRemoteRows(double* total) {
    ClientDataSet* items = list_.itemSet();
    ClientDataSet* routes = list_.mediaSet();
    // Both sets leave any open edit first, so that the count and the sum do not run over a row
    // that is still being typed.
    items->CheckBrowseMode();
    routes->CheckBrowseMode();
    if (items->IsEmpty()) {
        MessageBox(QStringLiteral("项目内容不能为空。！"), QStringLiteral("警告"), MsgIcon::Warning);
        return false;
    }
    *total = 0;
    int n = 0;
    // Numbers the rows from 1 on every save, which closes the gaps left by deleted rows. Each row
    // adds vehicles times kilometres times rate: 2 vehicles over 150 kilometres at 3 add 900.
    for (items->First(); !items->Eof(); items->Next()) {
        items->Edit();
        items->FieldByName(QStringLiteral("bh")).SetAsInteger(++n);
        items->Post();
        *total += items->FieldByName(QStringLiteral("cls")).AsFloat() * items->FieldByName(QStringLiteral("gls")).AsFloat() *
                  items->FieldByName(QStringLiteral("dczcfy")).AsFloat();
    }
    if (routes->IsEmpty()) {
        MessageBox(QStringLiteral("活动计划不能为空。！"), QStringLiteral("警告"), MsgIcon::Warning);
        return false;
    }
    n = 0;
    for (routes->First(); !routes->Eof(); routes->Next()) {
        routes->Edit();
        routes->FieldByName(QStringLiteral("bh")).SetAsInteger(++n);
        routes->Post();
    }
    return true;
}

// Returns true only after the server has taken everything. The checks that can refuse come before
// the upload, and the plan gets its numbers after it, so a refused attachment uses up no plan
// number. A refusal leaves the window open with what was typed.
bool PlanEditor::save() {
    const PlanFamily& f = family_;
    if (!plans_->Active()) return false;
    // 1. Required boxes.
    const QString theme = PlanField(plans_, "hdzt");
    // The promotion plan is missing from this list on purpose of the rule: it may be saved without
    // a theme, and the remote plan is checked for its planner and service station instead.
    if (isKind(f, {PlanKind::Roadshow, PlanKind::QuotaAd, PlanKind::Special, PlanKind::Opening}) && theme.isEmpty()) {
        Say(QStringLiteral("请输入活动主题。"));
        return false;
    }
    if (f.kind == PlanKind::Remote) {
        if (PlanField(plans_, "qhfzr").isEmpty()) {
            Say(QStringLiteral("请输入企划人。"));
            return false;
        }
        if (PlanField(plans_, "fwzjc").isEmpty()) {
            Say(QStringLiteral("请输入服务站名称。"));
            return false;
        }
    }
    // 2. Both dates.
    if (!IsValidYmd(PlanField(plans_, "hdksrq"))) {
        MessageBox(QStringLiteral("活动开始日期输入有误，请重新输入！"), QStringLiteral("警告"), MsgIcon::Warning);
        return false;
    }
    if (!IsValidYmd(PlanField(plans_, "hdjsrq"))) {
        MessageBox(QStringLiteral("活动结束日期输入有误，请重新输入！"), QStringLiteral("警告"), MsgIcon::Warning);
        return false;
    }
    // 3. The server's date and time.
    QString date, time;
    // The stamp comes from the server and not from the workstation's clock, since numbers,
    // attachment name and save time are all built from it.
    GetServerDate(&date, &time);
    // 4. The remote family's rows, numbered, and their total: checked before the attachment leaves,
    // so that a refused save has uploaded nothing. 5. The attachment.
    double total = 0;
    if (f.kind == PlanKind::Remote && !numberRemoteRows(&total)) return false;
    if (!upload(&date, &time)) return false;
    // 6. A new plan: its numbers (the plan number first), dealer and status.
    const bool isNew = OpenMode == QLatin1String("new");
    if (isNew) {
        const QString table = QString::fromLatin1(f.headerTable);
        QString zyh;
        // The month in the plan number comes from the stamp as upload() left it: "20240517" gives
        // "202405" here and "2405" for the dealer's number. If the apply fails, OpenMode stays
        // "new", so the next attempt asks for numbers again.
        QueryString(PlanSql(f, "plan_number"), QStringLiteral("zyh"), zyh,
                    {{QStringLiteral("tbl"), table}, {QStringLiteral("yyyymm"), date.left(6)}});
        QString dealerNumber = QStringLiteral("wx");
        // A family without letters gets no running number of the dealer's own; its plans all carry
        // the fixed "wx".
        if (*f.letters) {
            QString running;
            QueryString(PlanSql(f, "dealer_number"), QStringLiteral("jxszyh"), running,
                        {{QStringLiteral("tbl"), table}, {QStringLiteral("jxsh"), DealerCode},
                         {QStringLiteral("yymm"), date.mid(2, 4)}});
            dealerNumber = DealerPlanNumber(f, DealerCode, date.mid(2, 4), running);
        }
        PutField(plans_, "jxsh", DealerCode);
        PutField(plans_, "jxsjc", DealerShortName);
        PutField(plans_, "zyh", zyh.trimmed());
        PutField(plans_, "jxszyh", dealerNumber);
        PutField(plans_, "tjrq", date);
        PutField(plans_, "zt", QStringLiteral("1"));
        if (f.writesReviewResult) PutField(plans_, "shzt", QString());
        // Here the submitter is the one who created the plan. Families with submitterEverySave
        // skip this and write the operator in step 7, so there the last one to save is named.
        if (!f.submitterEverySave) PutField(plans_, "tjr", OperatorName);
        if (f.kind == PlanKind::Remote)
            for (ClientDataSet* rows : {list_.itemSet(), list_.mediaSet()})
                for (rows->First(); !rows->Eof(); rows->Next()) {
                    // The rows were typed before the plan had a number, so each one gets it now;
                    // it is what ties them to the plan when they are read back.
                    rows->Edit();
                    rows->FieldByName(QStringLiteral("zyh")).SetAsString(zyh.trimmed());
                    rows->Post();
                }
    }
    // 7. The stamp of the save, the submitter, the remote total.
    PutField(plans_, "jxszhxgsj", date + time);
    if (f.submitterEverySave) PutField(plans_, "tjr", OperatorName);
    if (f.kind == PlanKind::Remote) PutField(plans_, "hjfy", total);
    // 8. Post and apply, the remote plan with its rows in one server transaction.
    QVector<ClientDataSet*> document{plans_};
    // The plan stands first and its rows follow, all in the same call, so that a plan is not
    // stored without its rows.
    if (f.kind == PlanKind::Remote) document << list_.itemSet() << list_.mediaSet();
    int rejected = 0;
    QString failure;
    // An error raised during the apply and rows rejected by the server end alike: the family's own
    // message appears, and the window stays open for another attempt.
    if (!RunReporting([&] { rejected = ApplyUpdatesTogether(document, 0); }, failure) || rejected > 0) {
        Say(QString::fromUtf8(f.saveFailed));
        return false;
    }
    Say(QString::fromUtf8(f.saveDone));
    finishSave();
    return true;
}

// Decides by family and status what follows a stored plan: close at once, reread the list and
// close, or reread and go on editing. A plan still in status "1" closes the window in any case.
void PlanEditor::finishSave() {
    const PlanFamily& f = family_;
    // Number and status are read before the list is refreshed, because rereading may leave another
    // record current; the number then finds the plan again.
    const QString zyh = PlanField(plans_, "zyh");
    const QString status = PlanField(plans_, "zt");
    if (f.afterSave == PlanAfterSave::Close) {
        accept();
        return;
    }
    list_.refreshPlans();
    plans_->Locate(QStringLiteral("zyh"), zyh);
    if (f.afterSave == PlanAfterSave::RereadAndClose || status == QLatin1String("1")) {
        accept();
        return;
    }
    // The plan now exists on the server, so a further save must not number it again; the line
    // actions become available for the same reason.
    OpenMode = QStringLiteral("edit");
    SaveAction->setEnabled(false);
    if (ItemsAction) ItemsAction->setEnabled(true);
    if (MediaAction) MediaAction->setEnabled(true);
}

// Opens the plan's items or media in a modal dialog and then brings the amounts up to date. It
// does nothing for a family without the form or while the plan set is closed.
void PlanEditor::showLines(bool items) {
    const PlanFamily& f = family_;
    const char* form = items ? f.itemForm : f.mediaForm;
    ClientDataSet* lines = items ? list_.itemSet() : list_.mediaSet();
    if (!form || !lines || !plans_->Active()) return;
    OpenWith(*lines, PlanSql(f, items ? "items" : "media"), {{QStringLiteral("zyh"), PlanField(plans_, "zyh")}});
    // New lines while the plan waits for its first review, or after a rejection.
    bool mayAdd = !CodeAfter(PlanField(plans_, "zt"), QStringLiteral("1"));
    if (PlanField(plans_, "shzt") == QLatin1String("2")) mayAdd = true;
    PlanLineList list(list_, items ? PlanLines::Items : PlanLines::Media, mayAdd);
    ExecModal(list);
    refreshAmounts();
}

// After the items or media changed on the server: the plan's amounts as the server holds them now,
// without dropping what was typed in the editor.
void PlanEditor::refreshAmounts() {
    const QString zyh = PlanField(plans_, "zyh");
    if (zyh.isEmpty()) return;
    if (plans_->State() == dsBrowse && plans_->ChangeCount() == 0) {
        list_.refreshPlans();
        plans_->Locate(QStringLiteral("zyh"), zyh);
        return;
    }
    PrivateQuery q;
    if (!q.open(PlanSql(family_, "amounts"), {{QStringLiteral("zyh"), zyh}})) return;
    for (const char* column : {"xmfy", "mtfy", "hjfy"})
        if (q->FindField(QLatin1String(column)) && plans_->FindField(QLatin1String(column)))
            PutField(plans_, column, q->FieldByName(QLatin1String(column)).Value());
}

namespace {

// Gives all editor classes one way of construction; T is looked up only when the template is used,
// so the classes may be declared after it.
template <class T> PlanEditor* make(PlanListForm& list) {
    return new T(list);
}

} // namespace

// This class and the five after it add nothing but a type of their own per plan kind; the
// behaviour comes from the family. Without Q_OBJECT they share the base's Qt class name, so only
// C++ type checks such as dynamic_cast tell them apart.
class Tewcxnrf : public PlanEditor {
  public:
    using PlanEditor::PlanEditor;
};
class Txzcxnrf : public PlanEditor {
  public:
    using PlanEditor::PlanEditor;
};
class Tencxnrf : public PlanEditor {
  public:
    using PlanEditor::PlanEditor;
};
class Tzxcxnrf : public PlanEditor {
  public:
    using PlanEditor::PlanEditor;
};
class Tkycxnrf : public PlanEditor {
  public:
    using PlanEditor::PlanEditor;
};
class Tyccxnrf : public PlanEditor {
  public:
    using PlanEditor::PlanEditor;
};

// The kind of the list's family picks the class. The editor is created with the list as its
// parent. A new kind needs a case here as well as its tabs and amounts in PlanEditor; a value
// outside the enumeration gives null.
PlanEditor* NewPlanEditor(PlanListForm& list) {
    switch (list.family().kind) {
    case PlanKind::Promotion:
        return make<Tewcxnrf>(list);
    case PlanKind::Roadshow:
        return make<Txzcxnrf>(list);
    case PlanKind::QuotaAd:
        return make<Tencxnrf>(list);
    case PlanKind::Special:
        return make<Tzxcxnrf>(list);
    case PlanKind::Opening:
        return make<Tkycxnrf>(list);
    case PlanKind::Remote:
        return make<Tyccxnrf>(list);
    }
    return nullptr;
}

} // namespace tarvik
