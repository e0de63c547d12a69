#include "prospects/gkjdxj.h"

#include "core/datam.h"
#include "core/dealerlink.h"
#include "core/dispatch.h"
#include "core/formparts.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/sjxz.h"
#include "platform/data/errors.h"
#include "platform/data/querybuilder.h"
#include "platform/devices/devices.h"
#include "platform/text/gbk.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/workforms.h"
#include "platform/win/system.h"
#include "prospects/btx.h"
#include "prospects/gjyqyy.h"
#include "prospects/gkjdgj.h"
#include "prospects/gzd.h"
#include "prospects/khdaparts.h"
#include "prospects/khdasql.h"
#include "prospects/khlx.h"
#include "prospects/lxdh.h"
#include "prospects/prospectcolumns.h"
#include "prospects/schdxz.h"
#include "prospects/xhjg.h"
#include "platform/text/utf8.h"

#include <QAbstractButton>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {

const QString kPendingAudit = QStringLiteral("待定");


// The price list of the dealer under the outlet rule of the login, every value bound.
QStringList priceListOf(const char* statement, Params params) {
    // The dealer column may name several dealers: the dealer's number anywhere in it.
    params.append({QStringLiteral("jxsh"), QStringLiteral("%") + DealerCode + QStringLiteral("%")});
    QueryBuilder q(KhdaSql(statement), params);
    if (BranchKind == S("其它分店"))
        q.where(QStringLiteral("fgsh like :fgsh_like"),
                {{QStringLiteral("fgsh_like"), QStringLiteral("%") + BranchCode + QStringLiteral("%")}});
    else
        q.where(QStringLiteral("coalesce(fgsh, '') = ''"));
    QStringList out;
    try {
        PrivateQuery pq;
        pq.open(q.sql(), q.params());
        for (pq->First(); !pq->Eof(); pq->Next())
            out << pq->Fields(0).AsString().trimmed();
    } catch (const Error&) {
    }
    out.removeDuplicates();
    return out;
}

Params dealerParams() {
    return {{QStringLiteral("jxsh"), DealerCode}};
}

QString serverToday() {
    QString d, t;
    GetServerDate(&d, &t);
    return d;
}

int levelDays(const QString& level) {
    int days = 0;
    try {
        QueryInteger(KhdaSql("level_days"), QStringLiteral("ts"), days,
                     {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("lb"), level}});
    } catch (const Error&) {
    }
    return days;
}

void reopen(ClientDataSet* ds) {
    if (!ds || !ds->Active()) return;
    try {
        OpenWith(*ds, ds->CommandText(), ds->Params());
    } catch (const Error&) {
    }
}

} // namespace

// ---------------------------------------------------------------- opening

void Tgkjdxjf::PrepareNewProspect(const QString& sourceKind) {
    ClientDataSet* ds = dm->cds_gkjdxj;
    OpenWith(*ds, KhdaSql("prospect_empty"));
    ds->Append();
    FillNewProspectDefaults(ds);
    ds->FieldByName(QStringLiteral("czy")).SetAsString(OperatorName);
    const QString source = sourceKind == QLatin1String("ld")   ? S("来店")
                           : sourceKind == QLatin1String("lp") ? S("来电")
                           : sourceKind == QLatin1String("wd") ? S("二级网点")
                                                               : QString();
    if (!source.isEmpty()) ds->FieldByName(QStringLiteral("lffs")).SetAsString(source);
    const QStringList types = KhdaList("sales_types", {}, QStringLiteral("mc"));
    ds->FieldByName(QStringLiteral("xslx"))
        .SetAsString(SiteCompanyName == QLatin1String("Varnholt") ? S("展厅") : types.value(0));
}

bool Tgkjdxjf::LoadProspect(const QString& zyh) {
    ClientDataSet* ds = dm->cds_gkjdxj;
    if (!OpenWith(*ds, KhdaSql("prospect"),
                  {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("zyh"), zyh}}))
        return false;
    ds->Edit();
    return true;
}

// ---------------------------------------------------------------- construction

Tgkjdxjf::Tgkjdxjf(QWidget* parent) : DocumentForm(dm->cds_gkjdxj, parent) {
    setObjectName(QStringLiteral("gkjdxjf"));
    setWindowTitle(S("潜在客户信息"));
    setFieldsPerRow(4);
    setCloseQuestionEnabled(false); // "关闭" leaves unapplied changes with the dataset
    buildPages();
    buildButtons();
}

Tgkjdxjf::~Tgkjdxjf() = default;

void Tgkjdxjf::buildPages() {
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    bodyLayout()->addWidget(Pages, 1);
    auto page = [this](const QString& caption) {
        auto* w = new QWidget;
        auto* grid = new QGridLayout(w);
        Pages->addTab(w, caption);
        setFieldGrid(grid);
    };
    const QStringList yesNo{S("是"), S("否")};

    page(S("客户信息"));
    addField({.field = "zyh", .label = S("接待编号"), .readOnly = true});
    addField({.field = "czy", .label = S("销售员"), .editor = Editor::Combo, .readOnly = true});
    addField({.field = "jqrq", .label = S("接洽日期"), .readOnly = true});
    addField({.field = "jqsj", .label = S("接洽时间")});
    addField({.field = "ldsj", .label = S("离店时间")});
    addField({.field = "khdw", .label = S("客户名称"), .required = true});
    addField({.field = "lxr", .label = S("联系人"), .required = true});
    addField({.field = "lxdh", .label = S("联系手机"), .editor = Editor::Digits, .required = true});
    addField({.field = "lxdh2", .label = S("联系手机2")});
    addField({.field = "lxdh3", .label = S("联系手机3")});
    addField({.field = "dh", .label = S("电话")});
    addField({.field = "cz", .label = S("传真")});
    addField({.field = "qh", .label = S("区号")});
    addField({.field = "yb", .label = S("邮编")});
    addField({.field = "email", .label = S("电子信箱")});
    addField({.field = "sf", .label = S("省"), .editor = Editor::Combo});
    addField({.field = "cs", .label = S("市"), .editor = Editor::Combo});
    addField({.field = "xq", .label = S("区/县"), .editor = Editor::Combo});
    addField({.field = "szqy", .label = S("乡镇/街道"), .editor = Editor::Combo});
    addField({.field = "dz", .label = S("客户地址"), .required = true});
    addField({.field = "sfzh", .label = S("身份证号")});
    addField({.field = "nld",
              .label = S("年龄段"),
              .required = true,
              .codes = {S("<20"), S("20-30"), S("30-40"), S("40-50"), S(">50")}});
    addField({.field = "hyqk", .label = S("婚姻状况"), .codes = {S("未婚"), S("已婚")}});
    addField({.field = "jtcy", .label = S("家庭类型"), .editor = Editor::Combo});
    addField({.field = "zy", .label = S("从事行业"), .editor = Editor::Combo, .required = true});
    addField({.field = "gzdw", .label = S("工作单位")});
    addField({.field = "zw", .label = S("职务")});
    addField({.field = "grah", .label = S("个人爱好")});
    addField({.field = "xg", .label = S("性格"), .editor = Editor::Combo});
    addField({.field = "jl", .label = S("驾龄")});
    addField({.field = "qqwx", .label = S("QQ/微信")});
    addField({.field = "stry",
              .label = S("随同人员"),
              .required = true,
              .codes = {S("无"), S("父亲"), S("母亲"), S("父母"), S("女儿"), S("儿子"), S("子女"), S("夫/妻"),
                        S("男友/女友"), S("朋友"), S("驾校教练")}});
    addField({.field = "sxrs", .label = S("随行人数"), .required = true});
    addField({.field = "jtfs", .label = S("交通方式"), .editor = Editor::Combo, .required = true});
    addField({.field = "ytjz", .label = S("言谈举止"), .editor = Editor::Combo, .required = true});
    addField({.field = "zzdb", .label = S("着装打扮"), .editor = Editor::Combo});
    addField({.field = "lfcs", .label = S("到店次数"), .required = true});
    // The gender is not bound: "男" whenever the form opens, the chosen one written on saving.
    auto* gender = new QWidget;
    auto* genderRow = new QHBoxLayout(gender);
    genderRow->setContentsMargins(0, 0, 0, 0);
    xbMale = new QRadioButton(S("男"), gender);
    xbMale->setObjectName(QStringLiteral("xb_male"));
    xbFemale = new QRadioButton(S("女"), gender);
    xbFemale->setObjectName(QStringLiteral("xb_female"));
    xbMale->setChecked(true);
    genderRow->addWidget(xbMale);
    genderRow->addWidget(xbFemale);
    auto* firstGrid = qobject_cast<QGridLayout*>(Pages->widget(0)->layout());
    const int genderRowIndex = firstGrid->rowCount();
    firstGrid->addWidget(new QLabel(S("性别")), genderRowIndex, 0, Qt::AlignRight);
    firstGrid->addWidget(gender, genderRowIndex, 1);

    page(S("购车意向"));
    addField({.field = "khlb", .label = S("客户级别"), .editor = Editor::Combo, .required = true});
    addField({.field = "zhjg", .label = S("最后结果"), .codes = {S("待定"), S("已战败")}});
    addField({.field = "xcgjrq", .label = S("要求跟进日期"), .editor = Editor::Digits});
    addField({.field = "gjcs", .label = S("跟进次数"), .readOnly = true});
    addField({.field = "zhgjsj", .label = S("最后跟进时间"), .readOnly = true});
    addField({.field = "zbyy", .label = S("战败原因"), .readOnly = true});
    addField({.field = "ecjqrq", .label = S("二次到店日期"), .editor = Editor::Digits});
    addField({.field = "lffs", .label = S("客户来源"), .editor = Editor::Combo, .required = true});
    addField({.field = "xxly", .label = S("信息来源"), .editor = Editor::Combo, .required = true});
    addField({.field = "xxlymemo", .label = S("来源描述")});
    addField({.field = "jsr", .label = S("推荐人")});
    addField({.field = "jsrdh", .label = S("电话")});
    addField({.field = "xslx", .label = S("销售类型"), .editor = Editor::Combo, .required = true});
    addField({.field = "xstj", .label = S("销售途径"), .editor = Editor::Combo});
    addField({.field = "gmxg",
              .label = S("购买习惯"),
              .codes = {S("自身因素(现金、按揭)"), S("社会因素"), S("产品因素")}});
    addField({.field = "gcxz",
              .label = S("购车形态"),
              .required = true,
              .codes = {S("观看新车"), S("首次购车"), S("更换新车"), S("增购车辆"), S("本品牌换购"),
                        S("他品牌换购"), S("其它")}});
    addField({.field = "gcyt", .label = S("车辆用途"), .editor = Editor::Combo, .required = true});
    addField({.field = "gcyq", .label = S("购车预期"), .codes = {S("近期"), S("中期"), S("远期")}});
    addField({.field = "pp", .label = S("欲购品牌"), .editor = Editor::Combo});
    addField({.field = "cx", .label = S("欲购车系"), .editor = Editor::Combo, .required = true});
    addField({.field = "xh", .label = S("欲购车型"), .editor = Editor::Combo, .required = true});
    addField({.field = "ys", .label = S("车辆颜色"), .editor = Editor::Combo, .required = true});
    addField({.field = "cx2", .label = S("欲购车系2"), .editor = Editor::Combo});
    addField({.field = "xh2", .label = S("欲购车型2"), .editor = Editor::Combo});
    addField({.field = "gzd", .label = S("关注点"), .editor = Editor::Combo, .required = true});
    addField({.field = "sj", .label = S("是否试驾"), .required = true, .codes = yesNo});
    addField({.field = "ylxh", .label = S("原来车型"), .editor = Editor::Combo});
    addField({.field = "dzcx", .label = S("参考竞品1"), .editor = Editor::Combo, .required = true});
    addField({.field = "dzxh", .label = S("车型")});
    addField({.field = "dzpl", .label = S("排量")});
    addField({.field = "dzjg", .label = S("价格")});
    addField({.field = "jpgzd1", .label = S("竞品1关注点"), .editor = Editor::Combo});
    addField({.field = "dzcx2", .label = S("参考竞品2"), .editor = Editor::Combo});
    addField({.field = "dzxh2", .label = S("车型")});
    addField({.field = "dzpl2", .label = S("排量")});
    addField({.field = "dzjg2", .label = S("价格")});
    addField({.field = "jpgzd2", .label = S("竞品2关注点"), .editor = Editor::Combo});
    addField({.field = "clsyd", .label = S("车辆使用地"), .editor = Editor::Combo});
    addField({.field = "clspd", .label = S("车辆上牌地"), .required = true});
    addField({.field = "fqfk", .label = S("是否分期付款"), .codes = {S("是"), S("否"), S("租赁")}});
    addField({.field = "zhyx", .label = S("置换意向"), .codes = {S("有"), S("无")}});
    addField({.field = "pgyx", .label = S("评估意向"), .codes = {S("是"), S("否"), S("租赁")}});
    addField({.field = "ghyy", .label = S("关怀意愿"), .codes = yesNo});
    addField({.field = "schdmc", .label = S("市场活动"), .readOnly = true});
    addField({.field = "htbh", .label = S("合同编号"), .readOnly = true});
    addField({.field = "qyrq", .label = S("签约日期"), .readOnly = true});
    setFieldsPerRow(1);
    addField({.field = "pjyq", .label = S("洽谈内容"), .editor = Editor::Memo, .required = true});
    addField({.field = "bz", .label = S("备注及建议"), .editor = Editor::Memo});

    page(S("相关审核"));
    setFieldsPerRow(2);
    addField({.field = "qrr", .label = S("审核人")});
    addField({.field = "qrsj", .label = S("审核时间")});
    setFieldsPerRow(1);
    addField({.field = "shpz", .label = S("批注"), .editor = Editor::Memo});
    setFieldGrid(nullptr);
    for (int i = 0; i < Pages->count(); ++i) {
        auto* grid = qobject_cast<QGridLayout*>(Pages->widget(i)->layout());
        grid->setRowStretch(grid->rowCount(), 1);
    }

    // The follow-ups of the prospect.
    gjGrid = new DataGrid(this);
    gjGrid->setObjectName(QStringLiteral("gjGrid"));
    gjGrid->setDataSet(dm->cds_gkjdgj);
    gjGrid->setColumns(FollowUpGridColumns());
    bodyLayout()->addWidget(gjGrid);
    connect(gjGrid, &DataGrid::rowDoubleClicked, this,
            [this] { RunAction({}, [this] { gjGridDblClick(); }); });

    // Keys and exits of the fields.
    auto* mobileEdit = qobject_cast<DigitEdit*>(control(QStringLiteral("lxdh")));
    mobileEdit->setExtraChars(QString());
    mobileEdit->setMaxLength(11);
    for (const char* f : {"sxrs", "lfcs", "xcgjrq"})
        if (auto* e = qobject_cast<DigitEdit*>(control(QString::fromUtf8(f))))
            e->setExtraChars(QStringLiteral("."));
    for (const char* f : {"lxdh", "lxr", "khdw", "xcgjrq", "ldsj", "qrr", "qrsj"})
        control(QString::fromUtf8(f))->installEventFilter(this);
    control(QStringLiteral("xh"))->installEventFilter(this);
    for (const char* f : {"stry", "nld", "gcxz"})
        combo(QString::fromUtf8(f))->setListOnly(false);
    connect(combo(QStringLiteral("khlb")), &DBComboBox::valueChosen, this, [this] { levelChosen(); });
    connect(combo(QStringLiteral("sf")), &DBComboBox::valueChosen, this, [this] { provinceChanged(); });
    connect(combo(QStringLiteral("cs")), &DBComboBox::valueChosen, this, [this] { cityChanged(); });
    connect(combo(QStringLiteral("xq")), &DBComboBox::valueChosen, this, [this] { districtChanged(); });

    xcgjrq_btn = attachButton(QStringLiteral("xcgjrq"), QStringLiteral("..."), [this] { xcgjrq_btnClick(); });
    ecjqrq_btn = attachButton(QStringLiteral("ecjqrq"), QStringLiteral("..."), [this] { ecjqrq_btnClick(); });
    gzd_btn = attachButton(QStringLiteral("gzd"), S("多选"), [this] { gzd_btnClick(); });
    schd_btn = attachButton(QStringLiteral("schdmc"), S("选"), [this] { schd_btnClick(); });
    sjxx_btn = attachButton(QStringLiteral("sj"), S("详细"), [this] { sjxx_btnClick(); });
    q_btn = attachButton(QStringLiteral("lxdh"), S("取"), [this] { q_btnClick(); });
    q_btn->setVisible(false);
}

void Tgkjdxjf::buildButtons() {
    auto named = [](FormAction* a, const char* name) {
        a->setObjectName(QString::fromUtf8(name));
        return a;
    };
    gj_btn = named(
        addAction({.caption = S("跟进"), .rightCode = QStringLiteral("B010211")}, [this] { gj_btnClick(); }),
        "gj_btn");
    gj_btn->setToolTip(S("新建一个跟进记录"));
    save_btn = named(addAction({.caption = S("保存")}, [this] { save_btnClick(); }), "save_btn");
    sm_btn = named(addAction({.caption = S("说明")}, [this] { sm_btnClick(); }), "sm_btn");
    dx_btn = named(addAction({.caption = S("短信")}, [this] { dx_btnClick(); }), "dx_btn");
    sh_btn = named(addAction({.caption = S("审核")}, [this] { sh_btnClick(); }), "sh_btn");
    cxsh_btn = named(addAction({.caption = S("撤销审核")}, [this] { cxsh_btnClick(); }), "cxsh_btn");
    dd_btn = named(addAction({.caption = S("订单")}, [this] { dd_btnClick(); }), "dd_btn");
    dd_btn->setToolTip(S("新建一个销售订单"));
    fy_btn = named(addAction({.caption = S("放音")}, [this] { fy_btnClick(); }), "fy_btn");
    fy_btn->setToolTip(S("播放电话录音"));
    fz_btn = named(addAction({.caption = S("复制")}, [this] { fz_btnClick(); }), "fz_btn");
    fz_btn->setToolTip(S("将客户信息复制到目标厂家系统"));
    tq_btn = named(addAction({.caption = S("提取")}, [this] { tq_btnClick(); }), "tq_btn");
    tq_btn->setToolTip(S("从目标厂家系统提取数据到当前的客户信息。"));
    btx_btn = named(addAction({.caption = S("必填项设置"), .rightCode = QStringLiteral("B010212")},
                              [this] { btx_btnClick(); }),
                    "btx_btn");
    close_btn = named(addAction({.caption = S("关闭")}, [this] { close(); }), "close_btn");
    // The audit buttons wait for the audit list to enable (and press) them.
    sh_btn->setEnabled(false);
    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        if (b->text() == S("审核")) b->setVisible(false);
    cxsh_btn->setEnabled(false);
}

DBComboBox* Tgkjdxjf::combo(const QString& field) const {
    return qobject_cast<DBComboBox*>(control(field));
}

QPushButton* Tgkjdxjf::attachButton(const QString& field, const QString& caption,
                                    std::function<void()> body) {
    auto* button = new QPushButton(caption);
    button->setObjectName(field + QStringLiteral("_btn"));
    PutBesideControl(control(field), button);
    connect(button, &QPushButton::clicked, this, [body = std::move(body)] { RunAction({}, body); });
    return button;
}

QString Tgkjdxjf::text(const QString& field) const {
    ClientDataSet* ds = master();
    Field* f = ds && ds->Active() ? ds->FindField(field) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

// ---------------------------------------------------------------- showing

void Tgkjdxjf::firstShown() {
    RunGuarded([this] { formShow(); });
}

void Tgkjdxjf::fillList(const QString& field, const std::function<QStringList()>& fill, bool typing) {
    DBComboBox* c = combo(field);
    if (!c) return;
    c->setDropDownFill(fill);
    c->setListOnly(!typing);
    c->setItems(fill()); // the stored value shows among the items from the start
}

void Tgkjdxjf::formShow() {
    // 1. The follow-ups of an existing prospect.
    if (OpenMode != QLatin1String("new")) loadFollowUps();
    // 2. Marks of the fields a non-showroom reception may leave empty.
    if (SourceKind != QLatin1String("ld"))
        for (const char* f : {"dz", "lxr", "stry", "sxrs", "jtfs", "lfcs", "xxly", "gcxz", "dzcx", "ys",
                              "gzd", "clspd", "sj"})
            setRequired(QString::fromUtf8(f), false);
    if (SourceKind == QLatin1String("wd")) setRequired(QStringLiteral("pjyq"), false);
    // 3. Test-drive details only for a test drive.
    TestDriveAnswer = text(QStringLiteral("sj"));
    sjxx_btn->setEnabled(TestDriveAnswer == S("是"));
    // 4. The dealer's own required fields.
    if (SystemParameter(QStringLiteral("BT")) == QLatin1String("1")) {
        static const QStringList fixed{QStringLiteral("khdw"), QStringLiteral("khlb"), QStringLiteral("xh"),
                                       QStringLiteral("lxdh"), QStringLiteral("cx")};
        for (const FieldSpec& f : fields())
            if (!fixed.contains(f.field)) setRequired(f.field, false);
        MarkRequiredLabels(this);
    }
    // 5. The salesperson may be changed only with its right (looked up directly: no exemption).
    const bool mayChangeSalesperson =
        QueryHasRows(KhdaSql("right_held"), {{QStringLiteral("bmdm"), DealerCode},
                                             {QStringLiteral("czydm"), OperatorCode},
                                             {QStringLiteral("gndm"), QStringLiteral("B010206")}});
    combo(QStringLiteral("czy"))->setEnabled(mayChangeSalesperson);

    const Params dealer = dealerParams();
    fillList(
        QStringLiteral("czy"),
        [] {
            return KhdaList("salespeople",
                            {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("fgsh"), BranchCode}});
        },
        false);
    fillList(
        QStringLiteral("khlb"), [dealer] { return KhdaList("levels", dealer); }, false);
    fillList(
        QStringLiteral("zy"), [] { return KhdaList("occupations"); }, false);
    fillList(
        QStringLiteral("zzdb"), [] { return KhdaList("dress"); }, true);
    fillList(
        QStringLiteral("jtfs"), [] { return KhdaList("transports"); }, true);
    fillList(
        QStringLiteral("ytjz"), [] { return KhdaList("manners"); }, true);
    fillList(
        QStringLiteral("jtcy"), [] { return KhdaList("family_types"); }, true);
    fillList(
        QStringLiteral("xg"), [] { return KhdaList("characters"); }, true);
    fillList(
        QStringLiteral("sf"), [] { return KhdaList("provinces"); }, false);
    fillList(
        QStringLiteral("cs"),
        [this] {
            return KhdaList("cities",
                            {{QStringLiteral("sf"), text(QStringLiteral("sf")) + QStringLiteral("%")}});
        },
        false);
    fillList(
        QStringLiteral("xq"),
        [this] {
            return KhdaList("districts", {{QStringLiteral("sf"), text(QStringLiteral("sf"))},
                                          {QStringLiteral("cs"), text(QStringLiteral("cs"))}});
        },
        false);
    fillList(
        QStringLiteral("szqy"), [dealer] { return KhdaList("regions", dealer); }, false);
    fillList(
        QStringLiteral("clsyd"), [dealer] { return KhdaList("regions", dealer); }, true);
    const bool varnholt = SiteCompanyName == QLatin1String("Varnholt");
    fillList(
        QStringLiteral("xslx"),
        [varnholt] {
            return varnholt ? QStringList{S("展厅"), S("非定点二级网店"), S("大客")}
                            : KhdaList("sales_types", {}, QStringLiteral("mc"));
        },
        false);
    // Dropping the buying habit down refills the sales types.
    combo(QStringLiteral("gmxg"))->setDropDownFill([this, varnholt] {
        combo(QStringLiteral("xslx"))
            ->setItems(varnholt ? QStringList{S("展厅"), S("非定点二级网店"), S("大客")}
                                : KhdaList("sales_types", {}, QStringLiteral("mc")));
        return QStringList{S("自身因素(现金、按揭)"), S("社会因素"), S("产品因素")};
    });
    fillList(
        QStringLiteral("xstj"), [] { return KhdaList("sales_channels", {}, QStringLiteral("mc")); }, false);
    fillList(
        QStringLiteral("xxly"), [] { return KhdaList("info_sources", {}, QStringLiteral("mc")); }, false);
    const bool tamberly = SiteCompanyName == QLatin1String("Tamberly");
    fillList(
        QStringLiteral("lffs"),
        [tamberly] {
            return tamberly ? QStringList{S("Kestrin展厅"), S("Kestrin前坪"), S("4S店自然流客"), S("邀约"),
                                          S("外展"),        S("网络"),        S("电话")}
                            : KhdaList("customer_sources", {}, QStringLiteral("mc"));
        },
        false);
    fillList(
        QStringLiteral("gcyt"), [] { return KhdaList("vehicle_uses"); }, false);
    fillList(
        QStringLiteral("pp"), [] { return priceListOf("brands", {}); }, false);
    fillList(
        QStringLiteral("cx"), [] { return priceListOf("series", {}); }, false);
    fillList(
        QStringLiteral("cx2"), [] { return priceListOf("series", {}); }, false);
    // The models of the first or second series, in order.
    const auto modelsOf = [this](const QString& seriesField) {
        return [this, seriesField] {
            QStringList l = priceListOf("models", {{QStringLiteral("cx"), text(seriesField)}});
            l.sort();
            return l;
        };
    };
    fillList(QStringLiteral("xh"), modelsOf(QStringLiteral("cx")), false);
    fillList(QStringLiteral("xh2"), modelsOf(QStringLiteral("cx2")), false);
    fillList(
        QStringLiteral("ys"),
        [this] {
            QStringList l = priceListOf("colours", {{QStringLiteral("cx"), text(QStringLiteral("cx"))},
                                                    {QStringLiteral("xh"), text(QStringLiteral("xh"))}});
            l.sort();
            return l;
        },
        false);
    for (const char* f : {"gzd", "jpgzd1", "jpgzd2"})
        fillList(
            QString::fromUtf8(f), [] { return KhdaList("focus_points", {}, QStringLiteral("ms")); }, false);
    fillList(
        QStringLiteral("dzcx"), [dealer] { return KhdaList("competitors_own", dealer); }, true);
    fillList(
        QStringLiteral("dzcx2"), [] { return KhdaList("competitors_all"); }, true);
    fillList(
        QStringLiteral("ylxh"), [] { return KhdaList("former_models"); }, true);

    // 6. The site Tamberly's own customer sources; a new reception chooses one.
    if (tamberly && OpenMode == QLatin1String("new") && master()->Active()) {
        master()->FieldByName(QStringLiteral("lffs")).Clear();
        combo(QStringLiteral("lffs"))->setText(QString());
    }
    // 7. The site Varnholt sells without this order button and calls the sales type the customer type.
    if (varnholt) {
        dd_btn->setVisible(false);
        label(QStringLiteral("xslx"))->setText(S("客户类型"));
    }
    // 8. Brands linked to their maker's dealer system import by mobile instead of copying.
    if (DealerBrand == S("上海大众") || DealerBrand == S("斯柯达")) {
        q_btn->setVisible(true);
        fz_btn->setEnabled(false);
        tq_btn->setEnabled(false);
    }
}

void Tgkjdxjf::loadFollowUps() {
    OpenWith(*dm->cds_gkjdgj, KhdaSql("followups"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("zyh"), text(QStringLiteral("zyh"))}});
}

// ---------------------------------------------------------------- field behaviour

bool Tgkjdxjf::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && event->type() == QEvent::FocusOut) {
        const QString name = w->objectName();
        if (name == QLatin1String("lxdh"))
            RunAction({}, [this] { lxdhExit(); });
        else if (name == QLatin1String("lxr"))
            RunAction({}, [this] { lxrExit(); });
        else if (name == QLatin1String("khdw") || name == QLatin1String("qrr") ||
                 name == QLatin1String("qrsj"))
            RunAction({}, [this] { khdwExit(); });
        else if (name == QLatin1String("xcgjrq"))
            RunAction({}, [this] { CheckFollowUpDate(); });
    }
    if (w && event->type() == QEvent::MouseButtonPress && w->objectName() == QLatin1String("ldsj"))
        RunAction({}, [this] { ldsjClick(); });
    if (w && event->type() == QEvent::MouseButtonDblClick && w->objectName() == QLatin1String("xh")) {
        RunAction({}, [this] { xhDblClick(); });
        return true;
    }
    return DocumentForm::eventFilter(watched, event);
}

void Tgkjdxjf::lxdhExit() {
    LastMobile = qobject_cast<QLineEdit*>(control(QStringLiteral("lxdh")))->text().trimmed();
    if (LastMobile.isEmpty()) return;
    const Params params{{QStringLiteral("jxsh"), DealerCode},
                        {QStringLiteral("lxdh"), LastMobile},
                        {QStringLiteral("czy"), OperatorName}};
    PrivateQuery other;
    if (other.open(KhdaSql("mobile_other_salesperson"), params)) {
        MessageBox(S("该手机号已被\"") + other.text(QStringLiteral("czy")) + S("\"销售顾问于'") +
                       other.text(QStringLiteral("jqrq")) + S("'登记!"),
                   S("提示"), MsgIcon::Information);
        return;
    }
    if (!QueryHasRows(KhdaSql("mobile_own"), params)) return;
    if (MessageBox(S("发现该手机号码已经做过登记，是否调出相应信息？"), S("提示！"), MsgIcon::Question,
                   {mbYes, mbNo}) != mbYes)
        return;
    Tlxdhf lookup(this);
    lookup.Editor = this;
    ExecModal(lookup);
}

void Tgkjdxjf::lxrExit() {
    const QString contact = qobject_cast<QLineEdit*>(control(QStringLiteral("lxr")))->text().trimmed();
    if (contact.isEmpty()) return;
    PrivateQuery other;
    if (other.open(KhdaSql("contact_other_salesperson"), {{QStringLiteral("jxsh"), DealerCode},
                                                          {QStringLiteral("lxr"), contact},
                                                          {QStringLiteral("czy"), OperatorName}}))
        MessageBox(S("该联系人已被\"") + other.text(QStringLiteral("czy")) + S("\"销售顾问登记!"), S("提示"),
                   MsgIcon::Information);
}

void Tgkjdxjf::khdwExit() {
    auto* contact = qobject_cast<QLineEdit*>(control(QStringLiteral("lxr")));
    auto* name = qobject_cast<QLineEdit*>(control(QStringLiteral("khdw")));
    if (GbkLength(contact->text().trimmed()) > 10 || !master()->Active()) return;
    if (contact->text() == name->text()) return;
    master()->FieldByName(QStringLiteral("lxr")).SetAsString(name->text());
}

void Tgkjdxjf::ldsjClick() {
    if (!text(QStringLiteral("ldsj")).isEmpty() || !master()->Active()) return;
    QString d, t;
    GetServerDate(&d, &t);
    master()->FieldByName(QStringLiteral("ldsj")).SetAsString(t.left(4));
}

void Tgkjdxjf::levelChosen() {
    if (!master()->Active()) return;
    const QString level = text(QStringLiteral("khlb"));
    const QDate today = QDate::fromString(serverToday(), QStringLiteral("yyyyMMdd"));
    master()
        ->FieldByName(QStringLiteral("xcgjrq"))
        .SetAsString(today.addDays(levelDays(level)).toString(QStringLiteral("yyyyMMdd")));
}

void Tgkjdxjf::provinceChanged() {
    if (!master()->Active()) return;
    master()->FieldByName(QStringLiteral("cs")).SetAsString(QString());
    master()->FieldByName(QStringLiteral("xq")).SetAsString(QString());
    master()->FieldByName(QStringLiteral("dz")).SetAsString(text(QStringLiteral("sf")));
}

void Tgkjdxjf::cityChanged() {
    if (!master()->Active()) return;
    ClientDataSet* ds = master();
    ds->FieldByName(QStringLiteral("xq")).SetAsString(QString());
    ds->FieldByName(QStringLiteral("dz"))
        .SetAsString(text(QStringLiteral("sf")) + text(QStringLiteral("cs")));
    PrivateQuery q;
    if (q.open(KhdaSql("city_codes"), {{QStringLiteral("sf"), text(QStringLiteral("sf"))},
                                       {QStringLiteral("cs"), text(QStringLiteral("cs"))}})) {
        ds->FieldByName(QStringLiteral("yb")).SetAsString(q.text(QStringLiteral("yb")));
        ds->FieldByName(QStringLiteral("qh")).SetAsString(q.text(QStringLiteral("dhqh")));
    }
}

void Tgkjdxjf::districtChanged() {
    if (!master()->Active()) return;
    ClientDataSet* ds = master();
    ds->FieldByName(QStringLiteral("dz"))
        .SetAsString(text(QStringLiteral("sf")) + text(QStringLiteral("cs")) + text(QStringLiteral("xq")));
    PrivateQuery q;
    if (q.open(KhdaSql("district_codes"), {{QStringLiteral("sf"), text(QStringLiteral("sf"))},
                                           {QStringLiteral("cs"), text(QStringLiteral("cs"))},
                                           {QStringLiteral("xq"), text(QStringLiteral("xq"))}})) {
        ds->FieldByName(QStringLiteral("yb")).SetAsString(q.text(QStringLiteral("yb")));
        ds->FieldByName(QStringLiteral("qh")).SetAsString(q.text(QStringLiteral("dhqh")));
    }
}

void Tgkjdxjf::xhDblClick() {
    const QString series = text(QStringLiteral("cx"));
    if (series.isEmpty()) {
        ShowInfo(S("请先选择欲购车系。"));
        return;
    }
    OpenWith(*dm->cds_pub, KhdaSql("price_models"), {{QStringLiteral("cx"), series}});
    Txhjg_f picker(this);
    picker.PickPurpose = QStringLiteral("gkjdcx");
    ExecModal(picker);
}

void Tgkjdxjf::gzd_btnClick() {
    Tgzdf picker(this);
    ExecModal(picker);
}

void Tgkjdxjf::schd_btnClick() {
    Tschdxzf picker(this);
    ExecModal(picker);
}

void Tgkjdxjf::xcgjrq_btnClick() {
    if (text(QStringLiteral("khlb")).isEmpty()) {
        ShowInfo(S("客户类别不能为空。"));
        return;
    }
    PickDateInto(*master(), QStringLiteral("xcgjrq"), this);
    control(QStringLiteral("xcgjrq"))->setFocus();
}

void Tgkjdxjf::ecjqrq_btnClick() {
    PickDateInto(*master(), QStringLiteral("ecjqrq"), this);
}

bool Tgkjdxjf::CheckFollowUpDate() {
    FollowUpDateOk = true;
    if (!master()->Active()) return true;
    const QString level = text(QStringLiteral("khlb"));
    const int days = levelDays(level);
    const QString base =
        OpenMode == QLatin1String("new") ? serverToday() : text(QStringLiteral("zhgjsj")).left(8);
    const QString dueText = text(QStringLiteral("xcgjrq"));
    if (dueText.isEmpty()) return true;
    const QDate due = QDate::fromString(dueText, QStringLiteral("yyyyMMdd"));
    const QDate from = QDate::fromString(base, QStringLiteral("yyyyMMdd"));
    if (!due.isValid() || !from.isValid()) {
        ShowInfo(S(" 要求跟进日期输入有误，请重新输入！  "));
        FollowUpDateOk = false;
        return false;
    }
    if (due > from.addDays(days)) {
        ShowInfo(level + S("客户级别下次跟进日期不能超过") + QString::number(days) + S("天，请重新输入！  "));
        FollowUpDateOk = false;
    }
    return FollowUpDateOk;
}

// ---------------------------------------------------------------- saving

bool Tgkjdxjf::builtInChecks() {
    struct Check {
        const char* field;
        QString message;
    };
    auto refuse = [this](const char* field, const QString& message) {
        ShowInfo(message);
        if (QWidget* c = control(QString::fromUtf8(field))) c->setFocus();
        return false;
    };
    // 5.1 The conversation notes: at least 20 Chinese characters (40 bytes).
    const bool notesRule = SiteCompanyName != QLatin1String("Dravon") &&
                           SiteCompanyName != S("浙江Halden汽车") && SourceKind != QLatin1String("wd");
    if (notesRule && GbkLength(text(QStringLiteral("pjyq"))) < 40)
        return refuse("pjyq", S("洽谈内容不能少于20个汉字！"));
    // 5.2 - 5.3
    const Check always[] = {
        {"xslx",
         SiteCompanyName == QLatin1String("Varnholt") ? S("客户类型不能为空。") : S("销售类型不能为空。")},
        {"zy", S("从事行业不能为空。")},
        {"ytjz", S("言谈举止不能为空。")},
        {"lffs", S("客户来源不能为空。")},
        {"gcyt", S("车辆用途不能为空。")},
        {"nld", S("客户年龄段不能为空")},
    };
    for (const Check& c : always)
        if (text(QString::fromUtf8(c.field)).isEmpty()) return refuse(c.field, c.message);
    // 5.4 The showroom's own set.
    if (SourceKind != QLatin1String("ld")) return true;
    const Check showroom[] = {
        {"xxly", S("信息来源不能为空。")},  {"dz", S("客户地址不能为空。")},
        {"dzcx", S("参考竞品1不能为空。")}, {"clspd", S("车辆上牌地不能为空。")},
        {"sj", S("是否试驾不能为空。")},    {"gzd", S("关注点不能为空。")},
        {"ys", S("车辆颜色不能为空。")},    {"pjyq", S("洽谈内容不能为空。")},
        {"stry", S("随同人员不能为空。")},  {"jtfs", S("交通方式不能为空。")},
        {"sxrs", S("随行人数不能为空。")},
    };
    for (const Check& c : showroom)
        if (text(QString::fromUtf8(c.field)).isEmpty()) return refuse(c.field, c.message);
    return true;
}

void Tgkjdxjf::save_btnClick() {
    ClientDataSet* ds = master();
    if (!ds || !ds->Active()) return;
    // 1. A test drive needs the model first of all.
    TestDriveAnswer = text(QStringLiteral("sj"));
    if (TestDriveAnswer == S("是") && text(QStringLiteral("xh")).isEmpty()) {
        ShowInfo(S("预购车型不能为空。"));
        control(QStringLiteral("xh"))->setFocus();
        return;
    }
    // 2. An audit saves the audit and nothing else.
    if (OpenMode == QLatin1String("sh")) {
        ds->CheckBrowseMode();
        if (ds->ApplyUpdates(0) == 0) {
            ShowInfo(S("审核信息保存成功。"));
            reopen(dm->cds_gkjd);
            accept();
        } else {
            ShowInfo(S("审核信息保存失败。"));
        }
        return;
    }
    // 3. The four fields every prospect has.
    const struct {
        const char* field;
        const char* message;
    } basics[] = {{"khdw", "客户名称不能为空。"},
                  {"lxdh", "联系手机不能为空。"},
                  {"khlb", "客户级别不能为空。"},
                  {"xh", "欲购车型不能为空。"}};
    for (const auto& b : basics)
        if (text(QString::fromUtf8(b.field)).isEmpty()) {
            ShowInfo(S(b.message));
            control(QString::fromUtf8(b.field))->setFocus();
            return;
        }
    // 4. - 5. The dealer's required fields, or the built-in ones.
    if (SystemParameter(QStringLiteral("BT")) == QLatin1String("1")) {
        if (!CheckRequiredFields(this)) return;
    } else if (!builtInChecks()) {
        return;
    }
    // 6. The due date once more.
    CheckFollowUpDate();
    if (SiteCompanyName == QLatin1String("Varnholt") && !FollowUpDateOk) {
        if (OperatorPosition != S("销售经理")) {
            ShowInfo(S("您没有权限推后跟进计划，请联系销售经理。"));
            return;
        }
        Tgjyqyy_f reason(this);
        ExecModal(reason);
    }
    // 7. The gender of the option buttons.
    if (ds->State() == dsBrowse) ds->Edit();
    if (xbMale->isChecked()) ds->FieldByName(QStringLiteral("xb")).SetAsString(S("男"));
    if (xbFemale->isChecked()) ds->FieldByName(QStringLiteral("xb")).SetAsString(S("女"));
    // 8. - 10.
    const bool isNew = OpenMode == QLatin1String("new");
    try {
        if (isNew) {
            if (!AllowDuplicateProspectPhone &&
                QueryHasRows(KhdaSql("mobile_pending"),
                             {{QStringLiteral("jxsh"), DealerCode},
                              {QStringLiteral("lxdh"), text(QStringLiteral("lxdh"))}})) {
                ShowInfo(S("该手机客户已登记，不能再新建!"));
                return;
            }
            QString number;
            getddh(number);
            ds->FieldByName(QStringLiteral("zyh")).SetAsString(QStringLiteral("G") + number);
            ds->FieldByName(QStringLiteral("zhgjsj")).SetAsString(ServerDateCompact + ServerTimeCompact);
            queueThankYouMessage();
        }
        ds->FieldByName(QStringLiteral("UpdateRQ")).SetAsString(GetServerTimeText());
        ds->Post();
        const bool saved = isNew ? saveNew() : ds->ApplyUpdates(0) == 0;
        if (!saved) {
            ShowInfo(S("客户信息保存失败。"));
            return;
        }
        afterSaved(text(QStringLiteral("zyh")), isNew);
    } catch (const Error&) {
        // Anything else after the checks ends the save quietly; the form stays open.
        return;
    }
    accept();
}

bool Tgkjdxjf::saveNew() {
    // The new prospect goes in through the server, which counts the salesperson's pending
    // prospects inside the same transaction.
    ClientDataSet* ds = master();
    QStringList marks;
    Params params;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        const Field& f = ds->Fields(i);
        if (f.IsNull() || f.Kind() != FieldKind::Data) continue;
        const QString n = QString::number(params.size() / 2);
        params.append({QStringLiteral("n") + n, f.FieldName()});
        params.append({QStringLiteral("v") + n, f.Value()});
        marks << QStringLiteral(":n%1, :v%1").arg(n);
    }
    try {
        PrivateQuery q;
        ExecuteWith(q.ds(), KhdaSql("save_new") + QLatin1Char(' ') + marks.join(QStringLiteral(", ")),
                    params);
    } catch (const ServerError& e) {
        ShowPlainMessage(e.message());
        return false;
    }
    ds->MergeChangeLog();
    return true;
}

void Tgkjdxjf::getddh(QString& number) {
    QString date, time;
    GetServerDate(&date, &time, true);
    PrivateQuery q;
    q.open(KhdaSql("new_number"),
           {{QStringLiteral("yymm"), date.mid(2, 4)}, {QStringLiteral("jxsh"), DealerCode}});
    number = q.text(QStringLiteral("ddh"));
}

void Tgkjdxjf::queueThankYouMessage() {
    QueueWelcomeMessage(text(QStringLiteral("khdw")), text(QStringLiteral("lxdh")), text(QStringLiteral("czy")));
}

void Tgkjdxjf::afterSaved(const QString& number, bool isNew) {
    if (isNew && TestDriveAnswer == S("是")) addTestDrive(number);
    ShowInfo(S("客户信息保存成功。"));
    linkVisit(number);
    reopen(dm->cds_gkjd);
    // The prospect list's unregistered visits, which this prospect may have just registered.
    if (MainFrame* frame = MainFrame::instance())
        if (WorkForm* list = frame->FindForm(QStringLiteral("gkjdf")))
            for (const char* name : {"cds_klml", "cds_dhjlml", "cds_wlklml"})
                reopen(list->findChild<ClientDataSet*>(QString::fromUtf8(name)));
}

void Tgkjdxjf::linkVisit(const QString& number) {
    const QString source = text(QStringLiteral("lffs"));
    const char* statement = nullptr;
    QString failure;
    if (source == S("来店")) {
        statement = "link_visit";
        failure = S("客流信息更新失败。");
    } else if (source == S("来电")) {
        statement = "link_call";
        failure = S("电话记录信息更新失败。");
    } else if (source == S("网络")) {
        statement = "link_web";
        failure = S("网络客流信息更新失败。");
    }
    if (!statement) return;
    try {
        PrivateQuery q;
        ExecuteWith(q.ds(), KhdaSql(statement),
                    {{QStringLiteral("glzyh"), number},
                     {QStringLiteral("jxsh"), DealerCode},
                     {QStringLiteral("zyh"), SourceRecordNo}});
    } catch (const Error&) {
        ShowInfo(failure);
    }
}

void Tgkjdxjf::addTestDrive(const QString& number) {
    try {
        QString d, t;
        GetServerDate(&d, &t);
        PrivateQuery n;
        n.open(KhdaSql("test_drive_number"),
               {{QStringLiteral("yyyymm"), ServerDateCompact.left(6)}, {QStringLiteral("jxsh"), DealerCode}});
        ClientDataSet* pub = dm->cds_pub;
        OpenWith(*pub, KhdaSql("test_drive_empty"));
        pub->Append();
        auto set = [pub](const char* field, const QString& value) {
            pub->FieldByName(QString::fromUtf8(field)).SetAsString(value);
        };
        set("jxsh", DealerCode);
        set("jxsjc", DealerShortName);
        set("czymc", OperatorName);
        set("rq", ServerDateCompact);
        set("fgsh", BranchCode);
        set("fgsjc", BranchShortName);
        set("khmc", text(QStringLiteral("khdw")));
        set("xh", text(QStringLiteral("xh")));
        set("sj", t);
        set("zyh", n.text(QStringLiteral("zyh")));
        set("glzyh", number);
        set("gltable", QStringLiteral("jxs_gkjd"));
        pub->Post();
        pub->ApplyUpdates(0);
    } catch (const Error&) {
    }
}

void Tgkjdxjf::done(int result) {
    DocumentForm::done(result);
    if (isVisible()) return;
    // The editor's datasets close with it; a caller that needs the record opens it again.
    for (ClientDataSet* ds : {dm->cds_gkjdgj, dm->cds_gkjdxj, dm->cds_tmp})
        if (ds->Active()) {
            ds->CancelUpdates();
            ds->Close();
        }
}

// ---------------------------------------------------------------- buttons

void Tgkjdxjf::gj_btnClick() {
    ClientDataSet* gj = dm->cds_gkjdgj;
    if (!gj->Active()) return;
    if (!text(QStringLiteral("htbh")).isEmpty()) {
        ShowInfo(S("该客户已经签约购车，不能再做跟进。"));
        return;
    }
    gj->Append();
    gj->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
    gj->FieldByName(QStringLiteral("zyh")).SetAsString(text(QStringLiteral("zyh")));
    gj->FieldByName(QStringLiteral("gjr")).SetAsString(OperatorName);
    gj->FieldByName(QStringLiteral("gjsj")).SetAsString(GetServerTimeStamp());
    gj->FieldByName(QStringLiteral("fs")).SetAsString(S("去电"));
    Tgkjdgjf entry(this);
    entry.EntryMode = QStringLiteral("new");
    entry.Prospect = this;
    ExecModal(entry);
}

void Tgkjdxjf::gjGridDblClick() {
    ClientDataSet* gj = dm->cds_gkjdgj;
    if (!gj->Active() || gj->IsEmpty()) return;
    const bool approved = !gj->FieldByName(QStringLiteral("qrr")).AsString().trimmed().isEmpty();
    gj->Edit();
    Tgkjdgjf entry(this);
    entry.Prospect = this;
    if (approved) entry.save_btn->setEnabled(false);
    ExecModal(entry);
}

void Tgkjdxjf::sm_btnClick() {
    QStringList lines;
    PrivateQuery q;
    q.open(KhdaSql("level_help"), dealerParams());
    for (q->First(); !q->Eof(); q->Next())
        lines << q->FieldByName(QStringLiteral("lb")).AsString().trimmed() + QStringLiteral(": ") +
                     q->FieldByName(QStringLiteral("ms")).AsString().trimmed();
    MessageBox(lines.join(QLatin1Char('\n')), S("客户类别说明"), MsgIcon::Information);
}

namespace {

// A form of a later subsystem, by its class name; tells the operator when it is not there yet.
QWidget* laterForm(const char* className) {
    QWidget* w = Forms().create(QString::fromUtf8(className));
    if (!w) ShowInfo(QString::fromUtf8(kNotProvided));
    return w;
}

} // namespace

void Tgkjdxjf::dx_btnClick() {
    QWidget* w = laterForm("Tfdx");
    auto* dialog = qobject_cast<QDialog*>(w);
    if (!dialog) {
        delete w;
        return;
    }
    dialog->setProperty("SmsAccountKey", DealerCode);
    dialog->setProperty("RecipientMobile",
                        qobject_cast<QLineEdit*>(control(QStringLiteral("lxdh")))->text().trimmed());
    dialog->setProperty("RecipientName",
                        qobject_cast<QLineEdit*>(control(QStringLiteral("khdw")))->text().trimmed());
    dialog->setProperty("SmsSenderCode", OperatorCode);
    ExecModal(*dialog);
    delete dialog;
}

void Tgkjdxjf::sh_btnClick() {
    ClientDataSet* list = dm->cds_gkjd;
    if (!list->Active()) return;
    Pages->setCurrentIndex(2);
    OpenMode = QStringLiteral("sh");
    if (list->IsEmpty()) return;
    if (!text(QStringLiteral("qrr")).isEmpty()) {
        ShowInfo(S("该潜在客户信息已经审核."));
        return;
    }
    ClientDataSet* ds = master();
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QStringLiteral("qrr")).SetAsString(OperatorName);
    ds->FieldByName(QStringLiteral("qrsj")).SetAsString(GetServerTimeStamp());
}

void Tgkjdxjf::cxsh_btnClick() {
    if (MessageBox(S("确认要撤销审核吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    ClientDataSet* ds = master();
    if (ds->State() == dsBrowse) ds->Edit();
    for (const char* f : {"qrr", "qrsj", "shpz"})
        ds->FieldByName(QString::fromUtf8(f)).Clear();
    ds->Post();
    ShowInfo(ds->ApplyUpdates(0) == 0 ? S("撤销审核成功。") : S("撤销审核失败。"));
}

void Tgkjdxjf::dd_btnClick() {
    ClientDataSet* list = dm->cds_gkjd;
    if (!list->Active() || list->IsEmpty()) return;
    if (list->FieldByName(QStringLiteral("qrr")).AsString().trimmed().isEmpty()) {
        ShowInfo(S("该潜在客户信息还未审核。"));
        return;
    }
    if (!Forms().contains(QStringLiteral("Txshtxjf"))) {
        ShowInfo(QString::fromUtf8(kNotProvided));
        return;
    }
    ClientDataSet* contract = dm->cds_xsht;
    if (!contract->Active()) OpenWith(*contract, QStringLiteral("select * from xsht where 1=0"));
    contract->Append();
    auto set = [contract](const char* field, const QString& value) {
        if (Field* f = contract->FindField(QString::fromUtf8(field))) f->SetAsString(value);
    };
    auto from = [list](const char* field) {
        return list->FieldByName(QString::fromUtf8(field)).AsString().trimmed();
    };
    set("ywlx", S("新车销售"));
    set("xslx", SiteCompanyName == QLatin1String("Varnholt") ? S("展厅") : from("xslx"));
    set("jxsh", DealerCode);
    set("rq", ServerDateCompact);
    set("qyrq", ServerDateCompact);
    set("qydz", S("本公司"));
    set("jcdd", S("本公司"));
    set("fkfs", S("现款"));
    set("mhq", S("无"));
    set("ty", S("无"));
    set("ylf", QStringLiteral("0"));
    set("gkjdh", from("zyh"));
    set("yhmc", from("khdw"));
    set("xsy", from("czy"));
    // 信息来源 too: the contract refuses to save without it, and the prospect knows it.
    for (const char* f : {"dz", "dh", "lxr", "sfzh", "cz", "yb", "gcyt", "xxly"})
        set(f, from(f));
    set("lxrdh", from("lxdh"));
    set("spfkfs", PlateFeePayMode);
    set("bxfkfs", SiteCompanyName == QLatin1String("Orlesk") || SiteCompanyName == S("Pellaton一分公司")
                      ? S("代收")
                      : InsurancePayMode);
    for (const char* f : {"bxyhdf", "dkhbtdf", "zhbtdf", "qybtdf"})
        set(f, S("否"));
    auto* editor = qobject_cast<QDialog*>(Forms().create(QStringLiteral("Txshtxjf")));
    if (!editor) return;
    editor->setProperty("OpenMode", QStringLiteral("new"));
    ExecModal(*editor);
    delete editor;
}

void Tgkjdxjf::fy_btnClick() {
    ClientDataSet* gj = dm->cds_gkjdgj;
    if (!gj->Active() || gj->IsEmpty()) return;
    const QString file = gj->FieldByName(QStringLiteral("wjm")).AsString().trimmed();
    if (file.isEmpty() || !PhoneBox().HookDetect(0)) return;
    if (!PhoneBox().StartPlayFile(0, GetExeDir() + QStringLiteral("/call/") + file))
        ShowInfo(S("无法播放录音！"));
}

// 复制 and 提取: the prospect into the maker's system and back; the button rests while the copy
// runs, and the copy's own messages are all the operator hears of it.
void Tgkjdxjf::copyWithOtherSystem(FormAction* button, bool toOther) {
    OtherDealerSystemLink* link = DealerSystemLink();
    if (!link) return ShowInfo(QString::fromUtf8(kNotProvided));
    struct Rest {
        FormAction* b;
        ~Rest() { b->setEnabled(true); }
    } rest{button};
    button->setEnabled(false);
    if (toOther)
        link->CopyToOtherSystem(DealerBrand, S("潜在客户"), *dm->cds_gkjdxj, this, LinkWorkDataSet());
    else
        link->CopyFromOtherSystem(DealerBrand, S("潜在客户"), *dm->cds_gkjdxj, this, LinkWorkDataSet());
}

void Tgkjdxjf::fz_btnClick() {
    copyWithOtherSystem(fz_btn, true);
}

void Tgkjdxjf::tq_btnClick() {
    copyWithOtherSystem(tq_btn, false);
}

void Tgkjdxjf::q_btnClick() {
    if (OutsideSystemFetch* fetch = OutsideFetch()) return fetch->FetchProspect(this);
    ShowInfo(QString::fromUtf8(kNotProvided));
}

void Tgkjdxjf::btx_btnClick() {
    Tbtx_f::ShowRequiredFieldSettings(RequiredFieldCandidates(), QStringLiteral("gkjdxjf"), QString(), this);
}

void Tgkjdxjf::sjxx_btnClick() {
    QWidget* w = laterForm("Tkhscsjnrf");
    auto* entry = qobject_cast<QDialog*>(w);
    if (!entry) {
        delete w;
        return;
    }
    // The test drives of this prospect, shown in the test-drive entry.
    entry->setProperty("ProspectNo", text(QStringLiteral("zyh")));
    ExecModal(*entry);
    delete entry;
}

QVector<QPair<QString, QString>> Tgkjdxjf::RequiredFieldCandidates() {
    static const char* const pairs[][2] = {
        {"sf", "省份"},
        {"cs", "城市"},
        {"xq", "县"},
        {"szqy", "乡镇街道"},
        {"dz", "地址"},
        {"pjyq", "洽谈内容"},
        {"nld", "年龄段"},
        {"zy", "从事行业"},
        {"stry", "随同人员"},
        {"sxrs", "随行人数"},
        {"jtfs", "交通方式"},
        {"ytjz", "言谈举止"},
        {"lfcs", "到店此处"},
        {"xslx", "销售类型"},
        {"xxly", "信息来源"},
        {"gcxz", "购车形态"},
        {"dzcx", "参考竞品"},
        {"lffs", "客户来源"},
        {"gcyt", "购车用途"},
        {"gzd", "关注点"},
        {"clspd", "车辆上牌地"},
        {"sj", "是否试驾"},
        {"qh", "区号"},
        {"yb", "邮编"},
        {"dh", "电话"},
        {"cz", "传真"},
        {"email", "电子信箱"},
        {"sfzh", "身份证号"},
        {"gzdw", "工作单位"},
        {"zw", "职务"},
        {"grah", "个人爱好"},
        {"jl", "驾龄"},
        {"qqwx", "QQ/微信"},
        {"xcgjrq", "要求跟进日期"},
        {"zzdb", "着装打扮"},
        {"hyqk", "婚姻状况"},
        {"jtcy", "家庭类型"},
        {"xg", "性格"},
        {"bz", "备注及建议"},
        {"xxlymemo", "来源描述"},
        {"schdmc", "市场活动"},
        {"jsr", "推荐人"},
        {"jsrdh", "推荐人电话"},
        {"ylxh", "原来车型"},
        {"dzxh", "车型"},
        {"dzpl", "排量"},
        {"dzjg", "价格"},
        {"dzcx2", "参考竞品2"},
        {"dzxh2", "车型"},
        {"dzpl2", "排量"},
        {"dzjg2", "价格"},
        {"ghyy", "关怀意愿"},
        {"clsyd", "车辆使用地"},
        {"fqfk", "是否分期付款"},
        {"zhyx", "置换意向"},
        {"pgyx", "评估意向"},
        {"gcyq", "购车预期"},
        {"xh2", "欲购车型2"},
        {"jpgzd1", "竞品1关注点"},
        {"jpgzd2", "竞品2关注点"},
        {"ecjqrq", "二次到店日期"},
        {"gjcs", "跟进次数"},
        {"xstj", "销售途径"},
    };
    QVector<QPair<QString, QString>> out;
    for (const auto& p : pairs)
        out.append({QString::fromUtf8(p[0]), QString::fromUtf8(p[1])});
    return out;
}

} // namespace tarvik
