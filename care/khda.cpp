#include "care/khda.h"

#include "care/caresql.h"
#include "care/khdanr.h"
#include "care/khdarules.h"
#include "core/datam.h"
#include "core/dbgrid.h"
#include "core/importtemplate.h"
#include "core/keyedimport.h"
#include "core/mainf.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/gridexport.h"
#include "platform/win/system.h"
#include "prospects/prospectlinks.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The grid's columns in their order: the mark, the outlet, the customer and the vehicle first.
const std::pair<const char*, const char*> kArchiveColumns[] = {
    {"xsbm", "选中"},          {"fgsh", "销售网点"},       {"fgsjc", "二级网点简称"},   {"yhmc", "客户名称"},
    {"xsrq", "购车日期"},      {"dph", "车架号码"},        {"fdjh", "发动机号"},        {"pp", "品牌"},
    {"cx", "车系"},            {"xh", "车型"},             {"clys", "车辆颜色"},        {"zt", "状态"},
    {"jxsshr", "经销商审核人"}, {"jxsshsj", "经销商审核时间"}, {"shjg", "审核结果"},     {"shmemo", "审核备注"},
    {"khtsjh", "客户特殊记号"}, {"lxr", "联系人"},          {"xb", "性别"},              {"lxdh", "联系电话"},
    {"dz", "地址"},            {"yb", "邮编"},             {"sheng", "省份"},           {"city", "城市"},
    {"xq", "县"},              {"szqy", "乡镇/街道"},      {"clspd", "车辆上牌地"},     {"dhqh", "电话区号"},
    {"czdh", "传真"},          {"dwdh", "用户电话"},       {"jsy", "驾驶员"},           {"jsydh", "驾驶员电话"},
    {"email", "电子邮箱"},     {"clyt", "车辆用途"},       {"scrq", "生产日期"},        {"xsjg", "销售价格"},
    {"qtfy", "总费用"},        {"jdrq", "建档日期"},       {"lzrq", "领证日期"},        {"tcrq", "提车日期"},
    {"cbgs", "保险公司"},      {"tbrq", "投保日期"},       {"jbrq", "结保日期"},        {"cph", "车牌号"},
    {"sfzh", "身份证号"},      {"birthday", "生日"},       {"whcd", "文化程度"},        {"zy", "职业"},
    {"grah", "个人爱好"},      {"srsp", "收入水平"},       {"yhdw", "客户单位"},        {"xsy", "销售员"},
    {"jcr", "交车人"},         {"gcxz", "购车型态"},       {"xxly", "信息来源"},        {"hfzt", "回访状态"},
    {"llms", "录入方式"},      {"hgzh", "合格证号"},       {"wlh", "物料号"},           {"cpms", "产品描述"},
    {"bsxh", "新车编号"},      {"xzj", "选装件"},          {"pzlx", "配置"},            {"ns", "内饰"},
    {"xsgsdm", "销售公司代码"}, {"kpdj", "开票单据"},       {"kprq", "开票日期"},        {"kpjg", "开票价格"},
    {"jxsh", "经销商号"},      {"jxsjc", "经销商简称"},    {"url1", "附件（合格证）"},  {"url2", "附件（购置发票）"},
    {"wqzh", "客户未取物品"},  {"memo", "备注"},           {"yjxsh", "原经销商号"},     {"zhxgsj", "最后修改时间"},
    {"jsr", "介绍人"},         {"jsrdh", "介绍人电话"},    {"jsrcph", "介绍人车牌号"},  {"jsrdph", "介绍人底盘号"},
    {"jsrgcrq", "介绍人购车日期"}, {"jsfy", "介绍费"},     {"jscs", "介绍次数"},        {"ghdw", "供货单位"},
    {"ghyy", "关怀意愿"},      {"ghcs", "关怀次数"},       {"zhghsj", "最后关怀时间"},  {"htbh", "合同编号"},
    {"pf", "评分"},            {"ywlx", "业务类型"},       {"xslx", "销售类型"},        {"issjc", "是否试驾车"},
    {"dzcx", "竞争车系"},      {"nld", "年龄段"},          {"gmxg", "购买习惯"},        {"khxb", "车主性别"},
    {"khsr", "车主生日"},      {"khsfzh", "车主证件号"},   {"gcnl_cz", "车主购车年龄"}, {"lxrdz", "联系人地址"},
    {"lxrdw", "联系人单位"},   {"lxrdwdz", "联系人单位地址"}, {"gcnl_lxr", "联系人购车年龄"}, {"lxrhy", "联系人职业"},
    {"qq", "QQ"},              {"wxh", "微信号"},          {"sfgzwx", "是否关注微信"},  {"sfhy", "是否入会会员"},
    {"hykh", "会员卡号"},      {"hyqk", "婚姻情况"},
};

QString listToday() {
    QString d, t;
    GetServerDate(&d, &t, true);
    return d;
}

QStringList archiveList(const char* statement, const Params& params) {
    QStringList out{QString()};
    PrivateQuery q;
    q.open(CareSql(statement), params);
    for (q->First(); !q->Eof(); q->Next())
        out << q->Fields(0).AsString().trimmed();
    out.removeDuplicates();
    return out;
}

void refill(QComboBox* box, const QStringList& items) {
    const QString keep = box->currentText();
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    box->setCurrentText(keep);
}

} // namespace

Tkhdaf::Tkhdaf()
    : ListForm({.formName = QStringLiteral("khdaf"),
                .caption = S("客户档案"),
                .dataSet = dm->cds_khda,
                .layoutKey = QStringLiteral("khda"),
                .keyFields = QStringLiteral("dph"),
                .filtersPerRow = 5}) {
    family_ = std::make_unique<ClientDataSet>(QStringLiteral("cds_khda_jtcy"));
    family_->SetRemoteServer(dm->cds_pub->RemoteServer());
    family_->SetProviderName(QStringLiteral("dsp_pub"));
    family_->OnReconcileError = dm->cds_khda->OnReconcileError;

    // the first panel
    auto range = [this](const char* caption, QCheckBox*& check, DBDateEdit*& from, DBDateEdit*& to, const char* name) {
        auto* w = new QWidget;
        auto* row = new QHBoxLayout(w);
        row->setContentsMargins(0, 0, 0, 0);
        check = new QCheckBox(S(caption), w);
        check->setObjectName(QLatin1String(name) + QStringLiteral("_check"));
        from = new DBDateEdit(w);
        from->setObjectName(QLatin1String(name) + QStringLiteral("1"));
        to = new DBDateEdit(w);
        to->setObjectName(QLatin1String(name) + QStringLiteral("2"));
        row->addWidget(check);
        row->addWidget(from);
        row->addWidget(new QLabel(S("至"), w));
        row->addWidget(to);
        connect(check, &QCheckBox::toggled, this, [from, to](bool on) {
            from->setEnabled(on);
            to->setEnabled(on);
        });
        return w;
    };
    addFilter(QString(), range("购车日期", gcrq_check, gcrq1, gcrq2, "gcrq"));
    auto edit = [this](const char* caption, const char* name) {
        auto* e = addFilter(S(caption), new QLineEdit);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    fgsh_edit = edit("销售网点", "fgsh_edit");
    dph_edit = edit("底盘号", "dph_edit");
    connect(dph_edit, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) {
            const int at = dph_edit->cursorPosition();
            dph_edit->setText(t.toUpper());
            dph_edit->setCursorPosition(at);
        }
    });
    dh_edit = edit("电话", "dh_edit");
    yhmc_edit = edit("客户名称", "yhmc_edit");
    qx_check = addFilter(QString(), new QCheckBox(S("全选")));
    qx_check->setObjectName(QStringLiteral("qx_check"));
    more_check = addFilter(QString(), new QCheckBox(S("更多条件")));
    more_check->setObjectName(QStringLiteral("more_check"));

    // the second panel, shown by 更多条件
    MorePanel = new QWidget(this);
    MorePanel->setObjectName(QStringLiteral("MorePanel"));
    auto* more = new QGridLayout(MorePanel);
    more->setContentsMargins(4, 0, 4, 0);
    more->addWidget(range("建档日期", jdrq_check, jdrq1, jdrq2, "jdrq"), 0, 0, 1, 4);
    int n = 0;
    auto place = [&](const char* caption, QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        more->addWidget(new QLabel(S(caption), MorePanel), 1 + n / 4, (n % 4) * 2, Qt::AlignRight);
        more->addWidget(w, 1 + n / 4, (n % 4) * 2 + 1);
        ++n;
    };
    auto combo = [](QWidget* parent) {
        auto* c = new QComboBox(parent);
        c->setEditable(true);
        return c;
    };
    cx_combo = combo(MorePanel);
    place("车系", cx_combo, "cx_combo");
    xh_combo = combo(MorePanel);
    place("车型", xh_combo, "xh_combo");
    cpms_edit = new QLineEdit(MorePanel);
    place("产品描述", cpms_edit, "cpms_edit");
    dz_edit = new QLineEdit(MorePanel);
    place("地址", dz_edit, "dz_edit");
    sheng_combo = combo(MorePanel);
    place("省份", sheng_combo, "sheng_combo");
    city_combo = combo(MorePanel);
    place("城市", city_combo, "city_combo");
    xq_combo = combo(MorePanel);
    place("县区", xq_combo, "xq_combo");
    import_group = new QGroupBox(S("导入模式"), MorePanel);
    import_group->setObjectName(QStringLiteral("import_group"));
    auto* modes = new QHBoxLayout(import_group);
    overwrite_radio = new QRadioButton(S("覆盖导入"), import_group);
    overwrite_radio->setObjectName(QStringLiteral("overwrite_radio"));
    skip_radio = new QRadioButton(S("跳过导入"), import_group);
    skip_radio->setObjectName(QStringLiteral("skip_radio"));
    skip_radio->setChecked(true);
    modes->addWidget(overwrite_radio);
    modes->addWidget(skip_radio);
    more->addWidget(import_group, 1 + n / 4, (n % 4) * 2, 1, 2);
    static_cast<QVBoxLayout*>(layout())->insertWidget(2, MorePanel);
    MorePanel->hide();
    connect(more_check, &QCheckBox::toggled, this, [this](bool on) { RunGuarded([this, on] { moreToggled(on); }); });
    connect(qx_check, &QCheckBox::toggled, this, [this](bool on) { RunGuarded([this, on] { markAll(on); }); });
    connect(cx_combo, &QComboBox::activated, this, [this] {
        RunGuarded([this] {
            const QString cx = cx_combo->currentText().trimmed();
            refill(xh_combo, cx.isEmpty() ? archiveList("contract_models", {{QStringLiteral("jxsh"), DealerCode}})
                                          : archiveList("contract_models_of_series",
                                                        {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("cx"), cx}}));
        });
    });
    connect(sheng_combo, &QComboBox::activated, this, [this] {
        RunGuarded([this] {
            refill(city_combo, archiveList("cities", {{QStringLiteral("sf"), sheng_combo->currentText().trimmed()}}));
        });
    });
    connect(city_combo, &QComboBox::activated, this, [this] {
        RunGuarded([this] {
            refill(xq_combo, archiveList("counties", {{QStringLiteral("sf"), sheng_combo->currentText().trimmed()},
                                                      {QStringLiteral("cs"), city_combo->currentText().trimmed()}}));
        });
    });

    // the grid: read-only, the mark first
    QVector<GridColumn> columns;
    for (const auto& [f, caption] : kArchiveColumns)
        columns.append(GridColumn(QLatin1String(f), S(caption)));
    grid()->setColumns(columns);
    grid()->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    grid()->setFooterVisible(true);
    grid()->setCellPainter([this](const CellContext& cell, CellStyle& style) {
        if (cell.field.FieldName() == QLatin1String("xsbm"))
            style.text = marks_.contains(cell.valueOf(QStringLiteral("dph")).toString().trimmed()) ? S("√") : QString();
    });
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] {
        const QStringList shown = grid()->visibleFieldNames();
        const QModelIndex at = grid()->currentIndex();
        const int column = at.isValid() ? at.column() : -1;
        if (!shown.isEmpty() && column == grid()->modelColumnOf(shown.first()))
            RunGuarded([this] { toggleMark(); });
        else
            open_btn->run();
    });

    // the tool bar
    search_btn = addAction({.caption = S("检索"), .rightCode = QStringLiteral("B010801")}, [this] { searchClick(); });
    open_btn = addAction({.caption = S("打开"), .rightCode = QStringLiteral("B010803")}, [this] { openClick(); });
    sms_btn = addAction({.caption = S("短信"), .rightCode = QStringLiteral("B010806")}, [this] { smsClick(); });
    bulk_btn = addAction({.caption = S("短信群发")}, [this] { bulkSmsClick(); });
    template_btn = addAction({.caption = S("模板"), .rightCode = QStringLiteral("S011004")}, [this] { templateClick(); });
    template_btn->setToolTip(S("导入的EXCEL格式模板"));
    import_btn = addAction({.caption = S("导入"), .rightCode = QStringLiteral("B010809")}, [this] { importClick(); });
    import_btn->setToolTip(S("导入客户档案前请先选择导入模式!"));
    export_btn = addAction({.caption = S("导出"), .rightCode = QStringLiteral("B010807")}, [this] { exportClick(); });
    export_btn->setToolTip(S("导出客户档案"));
    columns_btn = addAction({.caption = S("列")}, [this] { ChooseGridColumns(QStringLiteral("khda"), grid()); });
    columns_btn->setToolTip(S("自定义标题列"));
    help_btn = addAction({.caption = S("帮助")}, [] {});
    close_btn = addCloseAction(S("关闭"));
    countText = [](int rows) { return S("共检索到【 ") + QString::number(rows) + S(" 】条纪录."); };
    releaseWhenClosed([] { dm->cds_khda->Close(); });
}

Tkhdaf::~Tkhdaf() = default;

void Tkhdaf::firstShown() {
    ListForm::firstShown();
    RunGuarded([this] {
        const QDate today = QDate::fromString(listToday(), QStringLiteral("yyyyMMdd"));
        const QString first = QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyyMMdd"));
        const QString last = today.toString(QStringLiteral("yyyyMMdd"));
        for (DBDateEdit* e : {gcrq1, jdrq1})
            e->setValue(first);
        for (DBDateEdit* e : {gcrq2, jdrq2})
            e->setValue(last);
        gcrq_check->setChecked(true);
        jdrq_check->setChecked(true); // toggled once so that the pickers follow the box
        jdrq_check->setChecked(false);
        fgsh_edit->setText(BranchCode);
        fgsh_edit->setReadOnly(!BranchCode.isEmpty());
        LoadGridLayout(QStringLiteral("khda"), grid());
        fillSecondPanelLists();
    });
}

void Tkhdaf::fillSecondPanelLists() {
    const Params dealer{{QStringLiteral("jxsh"), DealerCode}};
    refill(cx_combo, archiveList("archive_series", dealer));
    refill(xh_combo, archiveList("contract_models", dealer));
    refill(sheng_combo, archiveList("provinces", {}));
}

void Tkhdaf::moreToggled(bool on) {
    if (!on) {
        jdrq_check->setChecked(false);
        for (QLineEdit* e : {cpms_edit, dz_edit})
            e->clear();
        for (QComboBox* c : {cx_combo, xh_combo, sheng_combo, city_combo, xq_combo})
            c->setCurrentText(QString());
        skip_radio->setChecked(true);
    }
    MorePanel->setVisible(on);
}

QueryBuilder Tkhdaf::buildQuery() {
    QueryBuilder q(CareSql("archives"), {{QStringLiteral("jxsh"), DealerCode}});
    if (jdrq_check->isChecked())
        q.where(QStringLiteral("jdrq between :jd1 and :jd2"),
                {{QStringLiteral("jd1"), jdrq1->value()}, {QStringLiteral("jd2"), jdrq2->value()}});
    if (gcrq_check->isChecked())
        q.where(QStringLiteral("xsrq between :gc1 and :gc2"),
                {{QStringLiteral("gc1"), gcrq1->value()}, {QStringLiteral("gc2"), gcrq2->value()}});
    // "contains" as typed: no character of the text is a wildcard
    q.optional(QStringLiteral("instr(dph, :dph) > 0"), QStringLiteral("dph"), ValueOrNull(dph_edit->text()));
    q.optional(QStringLiteral("instr(yhmc, :yhmc) > 0"), QStringLiteral("yhmc"), ValueOrNull(yhmc_edit->text()));
    q.optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(fgsh_edit->text()));
    q.optional(QStringLiteral("lxdh = :lxdh"), QStringLiteral("lxdh"), ValueOrNull(dh_edit->text()));
    q.optional(QStringLiteral("instr(dz, :dz) > 0"), QStringLiteral("dz"), ValueOrNull(dz_edit->text()));
    q.optional(QStringLiteral("instr(cpms, :cpms) > 0"), QStringLiteral("cpms"), ValueOrNull(cpms_edit->text()));
    q.optional(QStringLiteral("cx = :cx"), QStringLiteral("cx"), ValueOrNull(cx_combo->currentText()));
    q.optional(QStringLiteral("xh = :xh"), QStringLiteral("xh"), ValueOrNull(xh_combo->currentText()));
    q.optional(QStringLiteral("sheng = :sheng"), QStringLiteral("sheng"), ValueOrNull(sheng_combo->currentText()));
    q.optional(QStringLiteral("city = :city"), QStringLiteral("city"), ValueOrNull(city_combo->currentText()));
    q.optional(QStringLiteral("xq = :xq"), QStringLiteral("xq"), ValueOrNull(xq_combo->currentText()));
    // Only a sales consultant is limited to the salespeople he may see.
    if (!IsAdministrator() && OperatorPosition == S("销售顾问") && !AdvisorSharingOn() && !CustomerSharingOn())
        q.where(QStringLiteral("trim(xsy) <> '' and instr(:visible, trim(xsy)) > 0"),
                {{QStringLiteral("visible"), mainf ? mainf->VisibleSalespeople : QString()}});
    return q;
}

void Tkhdaf::searchClick() {
    search();
}

void Tkhdaf::afterSearch() {
    marks_.clear();
    const QSignalBlocker block(qx_check);
    qx_check->setChecked(false);
    grid()->viewport()->update();
}

void Tkhdaf::openClick() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    OpenWith(*family_, CareSql("family"),
             {{QStringLiteral("dph"), ds->FieldByName(QStringLiteral("dph")).AsString().trimmed()}});
    Tkhdanrf record(family_.get(), this);
    ds->Edit();
    ExecModal(record);
    // What the record did not save stays out of the list.
    if (ds->Active()) {
        if (ds->State() != dsBrowse) ds->Cancel();
        if (ds->ChangeCount() > 0) ds->CancelUpdates();
    }
    if (family_->Active() && family_->ChangeCount() > 0) family_->CancelUpdates();
}

bool Tkhdaf::isMarked() const {
    ClientDataSet* ds = dataSet();
    return ds->Active() && !ds->IsEmpty() && marks_.contains(ds->FieldByName(QStringLiteral("dph")).AsString().trimmed());
}

void Tkhdaf::toggleMark() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    const QString dph = ds->FieldByName(QStringLiteral("dph")).AsString().trimmed();
    if (!marks_.remove(dph)) marks_.insert(dph);
    grid()->viewport()->update();
}

void Tkhdaf::markAll(bool on) {
    ClientDataSet* ds = dataSet();
    marks_.clear();
    if (on && ds->Active()) {
        const Field& dph = ds->FieldByName(QStringLiteral("dph"));
        for (int row = 0; row < ds->viewRowCount(); ++row) {
            marks_.insert(ds->valueAt(row, dph).toString().trimmed());
            if (row % 1000 == 999) QApplication::processEvents();
        }
    }
    grid()->viewport()->update();
}

void Tkhdaf::smsClick() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    ClientDataSet* phones = dm->cds_phone;
    if (!phones->Active()) phones->CreateDataSet();
    const Field& dph = ds->FieldByName(QStringLiteral("dph"));
    const Field& lxdh = ds->FieldByName(QStringLiteral("lxdh"));
    const Field& yhmc = ds->FieldByName(QStringLiteral("yhmc"));
    int marked = 0, last = -1;
    for (int row = 0; row < ds->viewRowCount(); ++row) {
        if (!marks_.contains(ds->valueAt(row, dph).toString().trimmed())) continue;
        ++marked;
        last = row;
        const QString number = ds->valueAt(row, lxdh).toString().trimmed();
        if (number.size() == 11 && number.startsWith(QLatin1Char('1'))) {
            phones->Append();
            phones->FieldByName(QStringLiteral("phone")).SetAsString(number);
            phones->FieldByName(QStringLiteral("yhmc")).SetAsString(ds->valueAt(row, yhmc).toString().trimmed());
            phones->Post();
        }
    }
    if (marked == 0) {
        ShowInfo(S("   客户信息没有选中!   "));
        return;
    }
    ds->Locate(QStringLiteral("dph"), ds->valueAt(last, dph));
    ShowFormModal({.className = QString::fromLatin1(kTextMessageDialog),
                   .properties = {{QStringLiteral("SmsAccountKey"), DealerCode},
                                  {QStringLiteral("RecipientMobile"), ds->FieldByName(QStringLiteral("lxdh")).AsString().trimmed()},
                                  {QStringLiteral("RecipientName"), ds->FieldByName(QStringLiteral("yhmc")).AsString().trimmed()},
                                  {QStringLiteral("SmsSenderCode"), OperatorCode}}});
}

void Tkhdaf::bulkSmsClick() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    ShowFormModal({.className = QStringLiteral("Tdxqf_f")});
}

void Tkhdaf::exportClick() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    const QString file = SaveFileDialog(S("Excel文档（*.xls）|*.xls"), QString(), QStringLiteral("xls"));
    if (file.isEmpty()) return;
    ExportDBGridToXls(ds, grid(), file);
}

void Tkhdaf::templateClick() {
    WriteImportTemplate(DesktopDir, S("经销商端客户档案导入模板"), QStringLiteral("Sheet1"), ArchiveImportTitles());
}

void Tkhdaf::importClick() {
    const QString path = OpenFileDialog(S("Excel文档（*.xls）|*.xls"));
    if (path.isEmpty()) return;
    const QString today = listToday();
    // The operator's workbook stays as it was: the verdicts go into a copy, which is shown.
    const QFileInfo source(path);
    LastImportResult = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                           .filePath(source.completeBaseName() + S("_导入结果.") + source.suffix());
    {
        BusyScope busy(grid());
        ImportKeyedRows(ArchiveImportLayout(today),
                        {.path = path, .overwrite = overwrite_radio->isChecked(), .dealerCode = DealerCode,
                         .resultPath = LastImportResult},
                        *dataSet(), *dm->cds_tmp);
    }
    marks_.clear();
    countLabel()->setText(S("共检索到【 ") + QString::number(dataSet()->RecordCount()) + S(" 】条纪录."));
    countLabel()->setVisible(true);
    ShellOpen(LastImportResult);
}

} // namespace tarvik
