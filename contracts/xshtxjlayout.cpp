// The contract editor's construction: its tool bar, field groups, pages, vehicle pages and pick
// lists, and the field events they wire (part of the unit xshtxj).

#include "contracts/xshtxj.h"

#include "contracts/htsql.h"
#include "contracts/htstrategy.h"
#include "contracts/xsht.h"
#include "core/datam.h"
#include "core/formparts.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "prospects/visitforms.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The "no" entry comes first here. The xzfbh and zssyx combos list "yes" first with their own
// literals, so putting this shared list in their place would swap the order users see.
const QStringList& yesNo() {
    static const QStringList l{S("否"), S("是")};
    return l;
}

// The parameter set is built anew at each call, so a pick list filled later uses the DealerCode of
// that moment and not the one current when the form was built.
Params dealer() {
    return {{QStringLiteral("jxsh"), DealerCode}};
}

// Takes the first column of each row, so the statement must select the wanted text first. Values
// are trimmed, but blanks and duplicates stay in, and a query without rows gives an empty list.
// Errors are not caught here; they go to the caller.
QStringList listOf(const char* statement, const Params& params = {}) {
    QStringList out;
    PrivateQuery q;
    q.open(HtSql(statement), params);
    for (q->First(); !q->Eof(); q->Next())
        out << q->Fields(0).AsString().trimmed();
    return out;
}

// A list whose errors leave the list as it was.
std::function<QStringList()> quietList(const char* statement, std::function<Params()> params = {}) {
    // The lambda keeps the bare statement pointer, so the name must outlive the form's lists, as a
    // string literal does. The parameter function is called inside the try at each fill, so its
    // errors are caught too. Without one, the statement runs with no parameters.
    return [statement, params] {
        try {
            return listOf(statement, params ? params() : Params());
        } catch (const Error&) {
            // The error goes to the log only; the caller gets an empty list and cannot tell a
            // failed query from one that found nothing.
            LogCaught();
            return QStringList();
        }
    };
}

// The field columns of a grid share its width, whatever their controls.
constexpr int kFieldsPerRow = 4;
// Each field takes three grid columns, and only the middle one stretches: for pairs 0 to 3 that is
// columns 1, 4, 7 and 10. The columns on either side keep their natural width, so labels and side
// buttons do not eat into the controls. The grid must be laid out with the same kFieldsPerRow.
void evenColumns(QGridLayout* grid) {
    for (int pair = 0; pair < kFieldsPerRow; ++pair)
        grid->setColumnStretch(pair * 3 + 1, 1);
}

// Shared by the fleet and trade-in grids, which show the same strategy data set, so a column
// changed here changes on both pages.
QVector<GridColumn> strategyColumns() {
    return {{"clmc", S("策略名称")},        {"cllb", S("策略类别")},          {"lb", S("类别")},
            {"xsj", S("销售指导价")},       {"zc1", S("厂家政策")},           {"zc2", S("管理层政策")},
            {"zc3", S("销售顾问政策")},     {"zc5", S("二网政策")},           {"zcje1", S("厂家政策金额")},
            {"zcje2", S("管理层政策金额")}, {"zcje3", S("销售顾问政策金额")}, {"memo", S("备注")}};
}

} // namespace

// ---------------------------------------------------------------- construction

Txshtxjf::Txshtxjf(const ContractDataSets& document, QWidget* parent)
    : DocumentForm(document.xsht, parent), document_(document) {
    setObjectName(QStringLiteral("xshtxjf"));
    setWindowTitle(S("销售合同"));
    // The steps from here on depend on their order. The fields per row are set before the first
    // field is declared, the pick lists need the combos that the groups and pages declare, and the
    // event wiring looks up controls and grids that must already exist.
    SetUpContractRecord();
    setFieldsPerRow(kFieldsPerRow);
    buildToolBar();
    buildGroups();
    buildPages();
    buildVehiclePages();
    buildPickLists();
    wireFieldEvents();
    // Four fields a row want a wide window; a small screen gets what it has.
    QSize size(1280, 1000);
    // Each dimension is cut separately: with 1366 by 728 available, the window becomes 1280 by
    // 728. Without a primary screen the full size stands.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize());
    resize(size);
}

Txshtxjf::~Txshtxjf() = default;

// The action goes straight into toolBar, so the bar must be created first, and the order of the
// calls is the order of the buttons. An empty right code is passed for actions that name no right
// of their own.
FormAction* Txshtxjf::toolAction(const char* name, const QString& caption, const QString& right,
                                 std::function<void()> body) {
    auto* a = new FormAction({.caption = caption, .rightCode = right}, std::move(body), this);
    a->setObjectName(QString::fromLatin1(name));
    a->addTo(toolBar);
    return a;
}

// The click does not call the body directly but hands it to RunAction together with the right
// code, as the tool bar does through FormAction. With a null parent, the caller must put the
// button into a layout, which then gives it its parent.
QPushButton* Txshtxjf::pushButton(QWidget* parent, const char* name, const QString& caption,
                                  const QString& right, std::function<void()> body) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a dialog, Qt lets the Enter key press an auto-default button. Turning this off keeps
    // Enter in a field from starting one of these actions.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this,
            [right, body = std::move(body)] { RunAction({.rightCode = right}, body); });
    return b;
}

// The field must already be declared, because its control is looked up at once to put the button
// next to it. The width is capped at the caption's width plus 32 pixels, so a caption 24 pixels
// wide allows 56 and the control keeps the rest of the cell.
QPushButton* Txshtxjf::fieldButton(const QString& field, const char* name, const QString& caption,
                                   const QString& right, std::function<void()> body) {
    QPushButton* button = pushButton(nullptr, name, caption, right, std::move(body));
    button->setMaximumWidth(button->fontMetrics().horizontalAdvance(caption) + 32);
    PutBesideControl(control(field), button);
    return button;
}

void Txshtxjf::buildToolBar() {
    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    // Index 0 puts the bar ahead of what the base form has already laid out. This relies on the
    // form's own layout being a QBoxLayout.
    qobject_cast<QBoxLayout*>(layout())->insertWidget(0, toolBar);
    save_btn = toolAction("save_btn", S("保存"), {}, [this] { save_btnClick(); });
    sure_spbtn =
        toolAction("sure_spbtn", S("确认"), QStringLiteral("B010611"), [this] { sure_spbtnClick(); });
    cx_spbtn = toolAction("cx_spbtn", S("撤销"), QStringLiteral("B010612"), [this] { cx_spbtnClick(); });
    yh_btn = toolAction("yh_btn", S("贷款"), QStringLiteral("B010613"), [this] { yh_btnClick(); });
    zh_btn = toolAction("zh_btn", S("装潢"), QStringLiteral("B010614"), [this] { zh_btnClick(); });
    qt_btn = toolAction("qt_btn", S("其它"), QStringLiteral("B010615"), [this] { qt_btnClick(); });
    bx_btn = toolAction("bx_btn", S("保险"), QStringLiteral("B010616"), [this] { bx_btnClick(); });
    sp_btn = toolAction("sp_btn", S("上牌"), QStringLiteral("B010617"), [this] { sp_btnClick(); });
    xc_btn = toolAction("xc_btn", S("选车"), {}, [this] { xc_btnClick(); });
    hc_btn = toolAction("hc_btn", S("换车"), {}, [this] { hc_btnClick(); });
    bsSkinSpeedButton1 = toolAction("bsSkinSpeedButton1", S("审核"), QStringLiteral("B010620"),
                                    [this] { bsSkinSpeedButton1Click(); });
    dy_btn = toolAction("dy_btn", S("打印"), QStringLiteral("B010609"), [this] { dy_btnClick(); });
    btn_upload = toolAction("btn_upload", S("上传"), {}, [this] { btn_uploadClick(); });
    Close_btn = toolAction("Close_btn", S("关闭"), {}, [this] { close(); });
    // Confirm and cancel start disabled, and no later construction step enables them.
    sure_spbtn->setEnabled(false);
    cx_spbtn->setEnabled(false);
}

// Shorthand for addField with the common options. It returns the new control so that callers can
// chain a setToolTip to the declaration. Options it does not cover, such as a read-only combo
// through pick, are declared with addField directly.
QWidget* Txshtxjf::declare(const char* field, const QString& label, Editor editor, bool readOnly,
                           QStringList codes, bool required) {
    return addField({.field = QString::fromLatin1(field),
                     .label = label,
                     .editor = editor,
                     .required = required,
                     .codes = std::move(codes),
                     .readOnly = readOnly});
}

void Txshtxjf::buildGroups() {
    // Makes the new box's grid the current field grid, so the fields declared after this call land
    // in it until the next group begins. Moving a declaration across a group call therefore moves
    // the field to another box.
    auto group = [this](QGroupBox*& box, const char* name, const QString& title) {
        box = new QGroupBox(title, this);
        box->setObjectName(QString::fromLatin1(name));
        auto* grid = new QGridLayout(box);
        evenColumns(grid);
        bodyLayout()->addWidget(box);
        setFieldGrid(grid);
    };
    // An amount left editable is also picked up by wireFieldEvents, which recomputes when the user
    // leaves it. Passing readOnly as true, as the totals do, keeps a field out of that wiring.
    const auto amount = [this](const char* f, const QString& l, bool readOnly = false) {
        return declare(f, l, Editor::Digits, readOnly);
    };
    const auto textField = [this](const char* f, const QString& l, bool readOnly = false) {
        return declare(f, l, Editor::Text, readOnly);
    };
    // Leaving codes empty means the items come from a query: buildPickLists registers a fill for
    // each combo declared without codes. A new combo without codes needs an entry there as well,
    // or it gets no items.
    const auto pick = [this](const char* f, const QString& l, QStringList codes = {}, bool required = false) {
        return declare(f, l, Editor::Combo, false, std::move(codes), required);
    };

    group(customerGroup, "customerGroup", S("客户信息"));
    textField("htbh", S("合同编号"), true)->setToolTip(S("该编号自动生成"));
    textField("gkjdh", S("顾客接待号"), true);
    // Declared directly because the pick helper passes readOnly as false and so cannot make a
    // read-only combo.
    addField({.field = "ywlx",
              .label = S("业务类型"),
              .editor = Editor::Combo,
              .codes = {S("新车销售"), S("装潢"), S("保险"), S("贷款"), S("上牌"), S("虚拟")},
              .readOnly = true});
    pick("xslx", S("销售类型"), {}, true);
    pick("xstj", S("销售途径"));
    textField("qyrq", S("签约日期"));
    textField("qydz", S("签约地址"));
    addField({.field = "yhmc", .label = S("客户名称"), .editor = Editor::Text, .required = true});
    addField({.field = "lxr", .label = S("联系人"), .editor = Editor::Text, .required = true});
    addField({.field = "lxrdh", .label = S("联系手机"), .editor = Editor::Text, .required = true});
    textField("dh", S("电话"));
    textField("cz", S("传真"));
    textField("sfzh", S("身份证号"));
    textField("email", S("EMAIL"));
    textField("gzdw", S("工作单位"));
    pick("sf", S("省份"));
    pick("cs", S("城市"));
    pick("xq", S("县区"));
    pick("szqy", S("乡镇/街道"));
    textField("dz", S("地址"));
    textField("yb", S("邮编"));
    pick("gcyt", S("车辆用途"));
    pick("xxly", S("信息来源"));
    pick("clsyd", S("车辆使用地"), {S("本地"), S("外地")});
    pick("xsy", S("销售员"), {}, true);
    pick("fgsjc", S("销售网点"));
    textField("qtyd", S("其他约定"));
    textField("memo", S("备注"));
    // Side buttons come after the fields, since fieldButton needs the control of gkjdh, and for
    // the next one that of qyrq, to exist.
    cxButton2 =
        fieldButton(QStringLiteral("gkjdh"), "cxButton2", S("提取"), {}, [this] { cxButton2Click(); });
    cxButton2->setToolTip(S("从潜在客户中提取客户相关信息"));
    Button3 =
        fieldButton(QStringLiteral("qyrq"), "Button3", QStringLiteral("..."), {}, [this] { Button3Click(); });

    group(feeGroup, "feeGroup", S("费用信息"));
    amount("ck", S("整车指导价"));
    amount("xzf", S("选装费"));
    addField({.field = "xzfbh",
              .label = S("车款是否包含选装费"),
              .editor = Editor::Combo,
              .codes = {S("是"), S("否")}});
    amount("yhje", S("优惠金额"));
    pick("yhr", S("优惠人"));
    amount("ygck", S("开票价格"), true);
    amount("kpcj", S("其它优惠"));
    textField("kpcjr", S("其它优惠人"));
    amount("jiajia", S("加价"));
    // The discount request sits beside the discount.
    cxButton6 = fieldButton(QStringLiteral("yhje"), "cxButton6", S("申请"), {}, [this] { cxButton6Click(); });
    cxButton6->setToolTip(S("超过销售顾问优惠额度，向上级主管申请优惠"));

    group(totalsGroup, "totalsGroup", S("合计"));
    amount("ygzje", S("预估总金额"), true);
    amount("dj", S("定金"))->setToolTip(S("协议定金不计入总金额"));
    amount("yfdj", S("预付款"));
    pick("fkfs", S("付款方式"), {S("现款"), S("银行按揭"), S("公司按揭"), S("支票"), S("电汇")}, true);
    amount("yfk", S("已付款"), true);
    amount("qkje", S("预估欠款"), true);
    // Uses the same right code as the confirm button on the tool bar, so a change of rights for
    // one should be weighed for the other.
    fkfsxg_btn = fieldButton(QStringLiteral("fkfs"), "fkfsxg_btn", S("改"), QStringLiteral("B010611"),
                             [this] { fkfsxg_btnClick(); });
    // Ends the last group. buildPages sets a grid of its own before it declares a field, so
    // nothing more is meant for the totals box.
    setFieldGrid(nullptr);
}

void Txshtxjf::buildPages() {
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    // The stretch of 1 gives these pages the spare space of the body; the groups above and the
    // vehicle pages below are added without any and keep their natural size.
    bodyLayout()->addWidget(Pages, 1);
    // Adds a tab, makes its grid the current field grid and returns the column, so that the caller
    // can put a data grid, a button row or a stretch below the fields. The caption is also the
    // page's object name, so renaming a tab changes both.
    auto page = [this](const QString& caption) {
        auto* w = new QWidget;
        w->setObjectName(caption);
        auto* column = new QVBoxLayout(w);
        auto* grid = new QGridLayout;
        evenColumns(grid);
        column->addLayout(grid);
        Pages->addTab(w, caption);
        setFieldGrid(grid);
        return column;
    };
    // Adds a titled box below what the column already holds and moves the current field grid into
    // it. Fields declared afterwards go to the box and no longer to the page's upper grid, so the
    // page's own fields must be declared before the panel.
    auto panel = [this](QVBoxLayout* column, const char* name, const QString& title) {
        auto* box = new QGroupBox(title);
        box->setObjectName(QString::fromLatin1(name));
        auto* grid = new QGridLayout(box);
        evenColumns(grid);
        column->addWidget(box);
        setFieldGrid(grid);
    };
    const auto amount = [this](const char* f, const QString& l, bool readOnly = false) {
        return declare(f, l, Editor::Digits, readOnly);
    };
    const auto pick = [this](const char* f, const QString& l, QStringList codes = {}) {
        return declare(f, l, Editor::Combo, false, std::move(codes));
    };
    // Stores the new grid through the reference, so the member is set when the menu loops at the
    // end of this method and wireFieldEvents use it. The stretch of 1 lets the grid take the
    // height left over by the fields and buttons.
    const auto grid = [this](QVBoxLayout* column, DataGrid*& g, const char* name, ClientDataSet* ds,
                             const QVector<GridColumn>& columns) {
        g = new DataGrid;
        g->setObjectName(QString::fromLatin1(name));
        g->setDataSet(ds);
        g->setColumns(columns);
        column->addWidget(g, 1);
    };
    const auto buttonRow = [](QVBoxLayout* column) {
        auto* row = new QHBoxLayout;
        column->addLayout(row);
        return row;
    };

    // 装潢
    QVBoxLayout* deco = page(S("装潢"));
    amount("zsf", S("装潢费"), true);
    amount("zszsf", S("赠送装潢费"), true);
    amount("zsfhj", S("装潢费合计"), true);
    amount("zsfhjcj", S("装潢费差价"), true);
    amount("gss", S("装潢工时"), true);
    pick("mhq", S("灭火器"), {S("有"), S("无")});
    pick("ty", S("拓印"), {S("有"), S("无")});
    addField({.field = "ypqrr", .label = S("用品确认人"), .editor = Editor::Text, .readOnly = true});
    amount("zsfhjcb", S("装潢成本合计"), true); // shown for the item-priced site only: last in the row
    grid(deco, decorationGrid, "decorationGrid", document_.xszs,
         {{"zsdm", S("装潢代码")},
          {"mc", S("装潢名称")},
          {"lb", S("赠送")},
          {"sl", S("数量")},
          {"xsj", S("原价")},
          {"zkj", S("结算价")},
          {"dj", S("成本价")},
          {"zdxsj", S("最低售价")},
          {"gss", S("工时")},
          {"gg", S("型号")},
          {"gysmc", S("供应商")},
          {"zslb", S("赠送类别")},
          {"memo", S("备注")}});
    // The row is added to the column after the grid, so the buttons sit below it; they get their
    // parent when the row takes them in.
    QHBoxLayout* decoButtons = buttonRow(deco);
    cxButton3 = pushButton(nullptr, "cxButton3", S("增加"), QStringLiteral("B010614"), [this] { cxButton3Click(); });
    Button1 = pushButton(nullptr, "Button1", S("打印装潢委托书"), {}, [this] { Button1Click(); });
    Button5 = pushButton(nullptr, "Button5", S("用品部确认"), QStringLiteral("B010623"), [this] { Button5Click(); });
    Button6 =
        pushButton(nullptr, "Button6", S("用品部撤销确认"), QStringLiteral("B010624"), [this] { Button6Click(); });
    accessoryLabel = new QLabel;
    accessoryLabel->setObjectName(QStringLiteral("accessoryLabel"));
    // The explicit list type is needed because buttons and a label are mixed, and their pointers
    // would not deduce to one common type. The order in the list is the order on screen.
    for (QWidget* w : std::initializer_list<QWidget*>{cxButton3, Button1, Button5, Button6, accessoryLabel})
        decoButtons->addWidget(w);
    decoButtons->addStretch(1);
    // The button is hidden only after it has its place in the row. A hidden widget takes no room
    // in a Qt layout, and if it is shown later it appears between the add and confirm buttons.
    Button1->setVisible(false);

    // 保险
    QVBoxLayout* insurance = page(S("保险"));
    amount("ylf", S("交强险"));
    amount("bxf", S("商业险"));
    amount("qtx", S("其它商业险"));
    amount("ccs", S("车船税"));
    pick("cbgs", S("保险公司"));
    // Choosing a value here recomputes the amounts: wireFieldEvents names this field, like spfkfs
    // and the "df" combos, in its own list, because the general rule there covers only Digits
    // fields.
    pick("bxfkfs", S("付款类型"), {S("自付"), S("代收")})
        ->setToolTip(S("自付：保费由客户自己付给保险公司\n代收：保费由经销商代收"));
    pick("bxy", S("保险员"));
    amount("bxbzj", S("续保保证金"));
    amount("bxyhje", S("保险优惠金额"));
    addField({.field = "bxyhr", .label = S("保险优惠人"), .editor = Editor::Text});
    pick("bxyhdf", S("保险优惠垫付"), yesNo());
    pick("zssyx", S("是否赠送商业险"), {S("是"), S("否")});
    amount("bxcb", S("保险成本"));
    amount("ybsr", S("延保收入"));
    addField({.field = "jbrq", .label = S("结保日期"), .editor = Editor::Text});
    amount("bxfhj", S("预估保险费"), true);
    panel(insurance, "insurancePanel", S("商业险明细"));
    amount("csx", S("车损险保费"));
    amount("csryzrx", S("车上人员责任险"));
    amount("dszzrx", S("第三者责任险"));
    pick("dszzrxed", S("三责险保额"), {S("20万"), S("30万"), S("50万"), S("100万"), S("150万")});
    amount("dqx", S("盗抢险保费"));
    amount("cshhx", S("车身划痕险"));
    amount("blpsx", S("玻璃破碎险保费"));
    amount("bjmpx", S("不计免赔险"));
    amount("zrssx", S("自燃险"));
    amount("ssx", S("涉水险"));
    amount("sjx", S("司机险"));
    amount("hsjx", S("后视镜险"));
    // This page has no data grid to fill the height, so the stretch takes the spare room and keeps
    // the fields together at the top. The loan and plate pages do the same.
    insurance->addStretch(1);

    // 贷款
    QVBoxLayout* loan = page(S("贷款"));
    amount("sfje", S("首付金额"));
    // The down payment's percent sign, shown at the item-priced site.
    sfjePercent = new QLabel(QStringLiteral("%"));
    sfjePercent->setObjectName(QStringLiteral("sfjePercent"));
    sfjePercent->setVisible(false);
    PutBesideControl(control(QStringLiteral("sfje")), sfjePercent);
    amount("dkje", S("贷款金额"));
    pick("bank", S("贷款银行"));
    pick("ajdw", S("按揭单位"));
    addField({.field = "dknx", .label = S("贷款年限"), .editor = Editor::Text});
    amount("dksxf", S("贷款手续费"));
    amount("dygzf", S("抵押公证费"));
    amount("dydbf", S("抵押担保费"));
    amount("dktx", S("贷款贴息"));
    amount("dksxfhj", S("贷款手续费合计"), true);
    panel(loan, "loanPanel", S("其它贷款费用"));
    amount("dkdcf", S("调查费"));
    amount("dkgps", S("GPS服务费"));
    amount("dklgj", S("留购金"));
    amount("dkzlf", S("资料费"));
    amount("dkdyf", S("抵押费"));
    loan->addStretch(1);

    // 上牌
    QVBoxLayout* plate = page(S("上牌"));
    pick("spfkfs", S("上牌付款方式"), {S("自付"), S("代收")})
        ->setToolTip(S("自付：上牌费由客户自己付给车管所\n代收：上牌费由经销商代收"));
    amount("clgzs", S("车辆购置税"));
    amount("pzf", S("牌照费"));
    amount("spfwf", S("上牌服务费"));
    amount("spsxf", S("上牌手续费"));
    amount("pzfcb", S("上牌成本"));
    amount("spfhj", S("预估上牌费"), true);
    addField({.field = "cph", .label = S("车牌号"), .editor = Editor::Text});
    panel(plate, "platePanel", S("其它上牌费用"));
    amount("ycf", S("验车费"));
    amount("zzzf", S("暂住证费"));
    amount("spjjf", S("上牌加急费"));
    amount("sptyf", S("拓印费"));
    amount("spjyf", S("加油费"));
    amount("spgbf", S("上牌工本费"));
    amount("splqf", S("路桥费"));
    amount("spfyf", S("复印费"));
    amount("spzcf", S("注册费"));
    amount("spysf", S("上牌预收费"));
    amount("fgmf", S("反光膜费"));
    amount("sppzf", S("上牌报关费"));
    plate->addStretch(1);

    // 大客户
    QVBoxLayout* fleet = page(S("大客户"));
    pick("dkhlx", S("大客户类型"));
    amount("dkhbt", S("大客户补贴"));
    pick("dkhbtdf", S("大客户补贴垫付"), yesNo());
    // The trade-in page binds its grid to this same data set, so a line deleted through one page
    // is gone from the data behind both.
    grid(fleet, fleetGrid, "fleetGrid", document_.htxscl, strategyColumns());

    // 置换
    QVBoxLayout* tradeIn = page(S("置换"));
    pick("zhlx", S("置换类型"));
    amount("zhbt", S("置换补贴"));
    pick("zhbtdf", S("置换补贴垫付"), yesNo());
    amount("qybt", S("企业补贴"));
    pick("qybtdf", S("企业补贴垫付"), yesNo());
    amount("hmbt", S("惠民补贴"));
    grid(tradeIn, tradeInGrid, "tradeInGrid", document_.htxscl, strategyColumns());

    // 其它
    QVBoxLayout* other = page(S("其它"));
    amount("qtf", S("其它项目"), true);
    amount("qtfhj", S("预估其它费"), true);
    amount("ckf", S("出库费"));
    amount("yajin", S("押金"));
    amount("jiuche", S("旧车"));
    amount("kqbzj", S("跨区保证金"));
    amount("dszsf", S("代收装饰费"));
    amount("wxysk", S("维修预收款"));
    amount("tcf", S("拖车费"));
    amount("jyf", S("送加油费"));
    amount("sbyq", S("送保养券"));
    amount("sxj", S("送现金"));
    amount("slp", S("送礼品"));
    pick("clyb", S("车辆延保"));
    pick("clybqx", S("车辆延保期限"), {S("一年"), S("二年"), S("三年"), S("四年"), S("五年")});
    amount("clybje", S("车辆延保费用"));
    amount("clybyh", S("车辆延保优惠"));
    grid(other, otherItemGrid, "otherItemGrid", document_.shxm,
         {{"xmdm", S("项目编码")},
          {"mc", S("项目名称")},
          {"lb", S("赠送")},
          {"sl", S("数量")},
          {"xsj", S("原价")},
          {"zkj", S("结算价")},
          {"dj", S("成本价")},
          {"gss", S("工时")},
          {"gg", S("型号")},
          {"gysmc", S("供应商")},
          {"memo", S("备注")}});
    QHBoxLayout* otherButtons = buttonRow(other);
    cxButton4 = pushButton(nullptr, "cxButton4", S("增加"), QStringLiteral("B010615"), [this] { cxButton4Click(); });
    otherButtons->addWidget(cxButton4);
    otherButtons->addStretch(1);
    setFieldGrid(nullptr);

    // The line menus: the line dialogs of the add-ons; strategy lines can be deleted here.
    for (DataGrid* g : {decorationGrid, otherItemGrid}) {
        // The right follows the grid: B010614 for decoration lines and B010615 for other items,
        // the same codes as on the add buttons below those grids. Adding, changing and deleting
        // lines on a page thus stay under one right.
        const bool deco = g == decorationGrid;
        const QString right = deco ? QStringLiteral("B010614") : QStringLiteral("B010615");
        // The handlers are kept by value and copied into the connections below, because they run
        // long after this loop and its locals are gone.
        const std::function<void()> edit = [this, deco] { deco ? decorationLineEdit() : otherItemLineEdit(); };
        const std::function<void()> remove = [this, deco] {
            deco ? decorationLineDelete() : otherItemLineDelete();
        };
        // Qt emits customContextMenuRequested only under this policy; without it the menu would
        // never open.
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this, [this, g, right, edit, remove](const QPoint& at) {
            QMenu menu(this);
            menu.addAction(S("修改"), this, [right, edit] { RunAction({.rightCode = right}, edit); });
            menu.addAction(S("删除"), this, [right, remove] { RunAction({.rightCode = right}, remove); });
            // The point arrives in the coordinates of the grid's viewport, not of its outer frame,
            // so it is mapped through the viewport; otherwise the menu would be off by the header.
            // The call returns once the menu closes, so the menu can live on the stack.
            menu.exec(g->viewport()->mapToGlobal(at));
        });
        // A double click is a shortcut for the menu's first entry and runs the same handler under
        // the same right.
        connect(g, &DataGrid::rowDoubleClicked, this, [right, edit] { RunAction({.rightCode = right}, edit); });
    }
    for (DataGrid* g : {fleetGrid, tradeInGrid}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& at) {
            QMenu menu(this);
            // Deleting a strategy line passes no right code, unlike the line menus above. The call
            // gets the data set and not the clicked position.
            menu.addAction(S("删除"), this,
                           [this] { RunAction({}, [this] { DeleteStrategyLine(document_.htxscl); }); });
            menu.exec(g->viewport()->mapToGlobal(at));
        });
        // As on the other items grid: the line editor of the add-on dialogs.
        connect(g, &DataGrid::rowDoubleClicked, this,
                [this] { RunAction({.rightCode = QStringLiteral("B010615")}, [this] { otherItemLineEdit(); }); });
    }
    // Connected after the tabs are in place because QTabWidget reports a current change when its
    // first tab is added. Connecting earlier would run pageChanged while the pages are still being
    // built.
    connect(Pages, &QTabWidget::currentChanged, this, &Txshtxjf::pageChanged);
}

void Txshtxjf::buildVehiclePages() {
    VehiclePages = new QTabWidget(this);
    VehiclePages->setObjectName(QStringLiteral("VehiclePages"));
    bodyLayout()->addWidget(VehiclePages);
    auto* vehicle = new QWidget;
    auto* column = new QVBoxLayout(vehicle);
    auto* sourceRow = new QHBoxLayout;
    column->addLayout(sourceRow);
    // The three radio buttons share one parent, which is what makes Qt treat them as a single
    // exclusive choice. A button with another parent would drop out of it.
    xcRadio = new QRadioButton(S("现车"), vehicle);
    xcRadio->setObjectName(QStringLiteral("xcRadio"));
    dcRadio = new QRadioButton(S("订车"), vehicle);
    dcRadio->setObjectName(QStringLiteral("dcRadio"));
    ztRadio = new QRadioButton(S("在途"), vehicle);
    ztRadio->setObjectName(QStringLiteral("ztRadio"));
    xcRadio->setChecked(true);
    cxButton1 = pushButton(vehicle, "cxButton1", S("选择"), {}, [this] { cxButton1Click(); });
    for (QWidget* w : std::initializer_list<QWidget*>{xcRadio, dcRadio, ztRadio, cxButton1})
        sourceRow->addWidget(w);
    sourceRow->addStretch(1);
    auto* grid = new QGridLayout;
    evenColumns(grid);
    column->addLayout(grid);
    column->addStretch(1);
    VehiclePages->addTab(vehicle, S("车辆信息"));
    setFieldGrid(grid);
    // These vehicle fields are for display only. Even those with a Digits editor, jj and lxcb, do
    // not trigger a recompute, since the wiring skips read-only fields.
    const auto shown = [this](const char* field, const QString& label, Editor editor = Editor::Text) {
        addField({.field = QString::fromLatin1(field), .label = label, .editor = editor, .readOnly = true});
    };
    shown("pp", S("品牌"));
    shown("cx", S("车系"));
    shown("xh", S("型号"));
    shown("wlh", S("物料号"));
    shown("cpms", S("产品描述"));
    shown("clys", S("车辆颜色"));
    // The one field on this tab that can be edited, so it does not go through the helper, which
    // makes fields read-only.
    addField({.field = "pzlx", .label = S("配置类型"), .editor = Editor::Text});
    shown("ns", S("内饰"));
    shown("xzj", S("选装件"));
    shown("bsxh", S("新车编号"));
    shown("dph", S("底盘号"));
    shown("fdjh", S("发动机号"));
    shown("hgzh", S("合格证号"));
    shown("jj", S("进价"), Editor::Digits);
    shown("lxcb", S("利息成本"), Editor::Digits);
    shown("ghdw", S("供货单位"));
    shown("yjxsh", S("车辆性质"));

    auto* order = new QWidget;
    auto* orderGrid = new QGridLayout(order);
    evenColumns(orderGrid);
    VehiclePages->addTab(order, S("其它"));
    setFieldGrid(orderGrid);
    addField({.field = "dhzq",
              .label = S("订货周期"),
              .editor = Editor::Combo,
              .codes = {S("15天"), S("1个月"), S("2个月"), S("3个月"), S("5个月"), S("半年"), S("8个月")}});
    addField({.field = "ddlx",
              .label = S("订单类型"),
              .editor = Editor::Combo,
              .codes = {S("普通订单"), S("常规订单"), S("紧急订单"), S("个性化订单")}});
    addField({.field = "ddtsyq", .label = S("订单特殊要求"), .editor = Editor::Text});
    addField({.field = "jhy", .label = S("计划员"), .editor = Editor::Combo});
    addField({.field = "yjjcrq", .label = S("约定交车日期"), .editor = Editor::Text});
    // rowCount() is the index just past the last row: with rows 0 and 1 in use it is 2, so the
    // empty row 2 takes the spare height and the fields stay at the top.
    orderGrid->setRowStretch(orderGrid->rowCount(), 1);
    setFieldGrid(nullptr);

    // Built by hand and not with pushButton, but with the same auto-default and RunAction
    // handling. It starts hidden and, once shown, stands first in the button row.
    Button4 = new QPushButton(S("复制"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button4->setAutoDefault(false);
    Button4->setVisible(false);
    connect(Button4, &QPushButton::clicked, this, [this] { RunAction({}, [this] { Button4Click(); }); });
    buttonLayout()->insertWidget(0, Button4);
}

void Txshtxjf::buildPickLists() {
    const auto list = [this](const char* field, std::function<QStringList()> fill, bool typing = false) {
        // The copy for fills_ must be made before the next line moves the function away. Keeping
        // it under the field name lets the same fill be run again later. The typing flag is passed
        // on inverted: bxy and yhr hand FieldCombo false, the others true.
        fills_.insert(QString::fromLatin1(field), fill);
        FieldCombo(this, QString::fromLatin1(field), std::move(fill), !typing);
    };
    // Without a branch the dealer's salespeople are listed, otherwise only those of the branch.
    // The choice is made at each fill, and the sales and planner combos share it.
    const auto salespeople = [] {
        return BranchCode.isEmpty() ? listOf("salespeople", dealer())
                                    : listOf("salespeople_of_branch", {{QStringLiteral("jxsh"), DealerCode},
                                                                       {QStringLiteral("fgsh"), BranchCode}});
    };
    list("xsy", salespeople);
    list("jhy", salespeople);
    list(
        "bxy",
        [] {
            // The branch code is passed even when it is empty; unlike the salespeople list, there
            // is no separate statement for the dealer as a whole.
            return listOf("clerks",
                          {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("fgsh"), BranchCode}});
        },
        true);
    list(
        "yhr",
        [] {
            // With either kind of discount limit in force, the operator is the only person offered
            // and no query runs. Otherwise the list comes from the dealer's givers.
            if (DiscountLimitOn() || HasPositionDiscountLimits()) return QStringList{OperatorName};
            return listOf("givers", dealer());
        },
        true);
    list("fgsjc", quietList("outlets", [] { return dealer(); }));
    list("sf", [] { return listOf("provinces"); });
    // The province is read from the form when the list is filled and goes in with a trailing
    // percent sign, SQL's wildcard: "江苏" becomes "江苏%", and an empty province becomes a lone "%".
    list("cs", [this] {
        return listOf("cities", {{QStringLiteral("sf"), text(QStringLiteral("sf")) + QLatin1Char('%')}});
    });
    // Depends on both the province and the city on the form and passes them as they stand, without
    // the wildcard used for the cities.
    list("xq", [this] {
        return listOf("districts", {{QStringLiteral("sf"), text(QStringLiteral("sf"))},
                                    {QStringLiteral("cs"), text(QStringLiteral("cs"))}});
    });
    list("szqy", [] { return listOf("townships", dealer()); });
    list("xxly", [] { return listOf("info_sources"); });
    list("xstj", [] { return listOf("sales_channels"); });
    list("xslx", quietList("sales_types"));
    list("gcyt", [] { return listOf("vehicle_uses"); });
    list("cbgs", [] { return listOf("insurers"); });
    list("bank", [] { return listOf("banks"); });
    list("ajdw", [] { return listOf("guarantors", dealer()); });
    list("dkhlx", [] {
        return listOf("fleet_types",
                      {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("cllb"), S("大客户")}});
    });
    // Runs the same statement as the fleet types, told apart by the cllb value. Here a failed
    // query is logged and leaves an empty list, while an error in the fleet list goes on to the
    // caller.
    list("zhlx", [] {
        try {
            return listOf("fleet_types",
                          {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("cllb"), S("置换")}});
        } catch (const Error&) {
            LogCaught();
            return QStringList();
        }
    });
    list("clyb", [] { return listOf("warranties", dealer()); });
    // The usage place takes typing; the fixed lists only their items.
    combo(QStringLiteral("clsyd"))->setListOnly(false);
}

void Txshtxjf::wireFieldEvents() {
    // Leaving an amount field recomputes the amounts.
    for (const FieldSpec& f : fields())
        if (f.editor == Editor::Digits && !f.readOnly)
            OnWidgetEvent(control(f.field), QEvent::FocusOut, [this] { DBEdit21Click(); });
    // The estimated total is read-only and so left out by the loop above; a mouse press on it
    // serves as a way to ask for a recompute.
    OnWidgetEvent(control(QStringLiteral("ygzje")), QEvent::MouseButtonPress, [this] { DBEdit21Click(); });
    // These combos hold a choice and not an amount, so the loop over Digits fields misses them.
    // Their handlers go through RunGuarded because Qt does not support an exception leaving a
    // slot.
    for (const char* f : {"bxfkfs", "spfkfs", "bxyhdf", "dkhbtdf", "qybtdf", "zhbtdf"})
        connect(combo(QString::fromLatin1(f)), &DBComboBox::valueChosen, this,
                [this] { RunGuarded([this] { DBEdit21Click(); }); });
    connect(combo(QStringLiteral("fkfs")), &DBComboBox::valueChosen, this,
            [this] { RunGuarded([this] { DBComboBox2Change(); }); });
    connect(combo(QStringLiteral("xslx")), &DBComboBox::valueChosen, this,
            [this] { RunGuarded([this] { DBComboBox5Change(); }); });
    connect(combo(QStringLiteral("yhr")), &DBComboBox::valueChosen, this,
            [this] { RunGuarded([this] { DBComboBox7Change(); }); });
    // Province, city and district form a chain: the city fill takes the province as a parameter,
    // and the district fill takes both. A choice higher up therefore makes the lists loaded below
    // it out of date.
    connect(combo(QStringLiteral("sf")), &DBComboBox::valueChosen, this,
            [this] { RunGuarded([this] { provinceChanged(); }); });
    connect(combo(QStringLiteral("cs")), &DBComboBox::valueChosen, this,
            [this] { RunGuarded([this] { cityChanged(); }); });
    connect(combo(QStringLiteral("xq")), &DBComboBox::valueChosen, this,
            [this] { RunGuarded([this] { districtChanged(); }); });
    connect(combo(QStringLiteral("fgsjc")), &DBComboBox::valueChosen, this,
            [this] { RunGuarded([this] { outletChanged(); }); });
    connect(combo(QStringLiteral("dkhlx")), &DBComboBox::valueChosen, this,
            [this] { RunGuarded([this] { fleetTypeChanged(); }); });
    OnWidgetEvent(control(QStringLiteral("lxrdh")), QEvent::FocusOut, [this] { DBEdit9Exit(); });
    OnWidgetEvent(decorationGrid, QEvent::FocusOut, [this] { DBGrid1Exit(); });
    // The three grids share one exit handler; only the decoration grid above has its own.
    for (DataGrid* g : {otherItemGrid, fleetGrid, tradeInGrid})
        OnWidgetEvent(g, QEvent::FocusOut, [this] { DBGrid2Exit(); });
    // Qt applies the limit to text set by the program as well as to typing. The cast skips the
    // step if the control is not a line edit.
    if (auto* mobile = qobject_cast<QLineEdit*>(control(QStringLiteral("lxrdh")))) mobile->setMaxLength(11);
    // Keeps letters in the identity number in upper case while the user types. The line edit is
    // also the connection's context object, so the captured pointer cannot outlive it.
    if (auto* id = qobject_cast<QLineEdit*>(control(QStringLiteral("sfzh"))))
        connect(id, &QLineEdit::textEdited, id, [id](const QString& t) {
            // Returning early leaves the field alone when there is nothing to convert. The setText
            // below does not start this handler again, because textEdited is emitted for user
            // input only.
            if (t == t.toUpper()) return;
            // setText moves the cursor to the end, so the position is saved and put back. Typing x
            // between 12 and 4 gives 12x4 with the cursor at 3; the text becomes 12X4 and the
            // cursor returns to 3, where typing can go on.
            const int at = id->cursorPosition();
            id->setText(t.toUpper());
            id->setCursorPosition(at);
        });
}

} // namespace tarvik
