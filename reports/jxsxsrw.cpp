/*
 * Keeps sales targets on four tabs: by dealer, consultant, series and year. The tab number ties it
 * together: it picks the statement, the data set, the grid and the dialog for new targets. jsClick
 * fills the tab in front, on first showing, on a tab change and after an add. New targets are
 * inserted on the server by a dialog's statement, while edits and deletions go through the tab's
 * data set and ApplyUpdates. Save is off until an edit or add, and a successful save switches it
 * off again.
 */
#include "reports/jxsxsrw.h"

#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "platform/ui/countline.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "prospects/visitforms.h"
#include "reports/funnelparts.h"
#include "reports/funnelsql.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Indexed by the tab number, so the order must stay that of Tab and of the captions and names in
// the constructor.
const char* const kTargetStatements[] = {"targets_dealer", "targets_consultant", "targets_series", "targets_year"};

QVector<GridColumn> targetColumns(Tjxsxsrwf::Tab tab) {
    // The tabs differ in length: 14 columns for a dealer, 18 for a consultant or series, which add
    // their own key and three more targets, and 5 for a year, which returns early with its one
    // sales target.
    QVector<GridColumn> c{{"jxsh", S("经销商号")}, {tab == Tjxsxsrwf::Year ? "jxsmc" : "gsmc", S("公司名称")}};
    if (tab == Tjxsxsrwf::Consultant || tab == Tjxsxsrwf::Year) c << GridColumn(QStringLiteral("xsy"), S("销售顾问"));
    if (tab == Tjxsxsrwf::Series) c << GridColumn(QStringLiteral("cx"), S("车系"));
    if (tab == Tjxsxsrwf::Year) return c << GridColumn(QStringLiteral("nd"), S("年度")) << GridColumn(QStringLiteral("xszb"), S("销售指标"));
    c << GridColumn(QStringLiteral("yd"), S("月度")) << GridColumn(QStringLiteral("xszb"), S("销售指标"))
      << GridColumn(QStringLiteral("zjcjzb"), S("直接差价指标")) << GridColumn(QStringLiteral("bfzb"), S("保费指标"))
      << GridColumn(QStringLiteral("zhzb"), S("装璜指标"));
    if (tab != Tjxsxsrwf::Dealer)
        c << GridColumn(QStringLiteral("dkzb"), S("分期付款指标")) << GridColumn(QStringLiteral("spzb"), S("上牌指标"))
          << GridColumn(QStringLiteral("esczb"), S("二手车指标"));
    c << GridColumn(QStringLiteral("cjzb"), S("总差价指标")) << GridColumn(QStringLiteral("lrzb"), S("利润指标"))
      << GridColumn(QStringLiteral("bjlrzb"), S("边际利润指标")) << GridColumn(QStringLiteral("bxlrzb"), S("保险利润指标"))
      << GridColumn(QStringLiteral("zhlrzb"), S("装潢利润指标")) << GridColumn(QStringLiteral("splrzb"), S("上牌利润指标"))
      << GridColumn(QStringLiteral("ajlrzb"), S("按揭利润指标"));
    return c;
}

// The period dialogs: the period box, the position list and 确定, which runs `ok`.
template <class Dialog>
void buildPeriodDialog(Dialog* dialog, const char* name, const char* caption, const char* prompt, QLineEdit* period) {
    // A template because the dialogs share no base beyond QDialog: each must bring its own
    // ComboBox1, btnOk and okClick(). The caller makes the period box, as a month and a year need
    // different input.
    dialog->setObjectName(QLatin1String(name));
    dialog->setWindowTitle(S(caption));
    auto* form = new QFormLayout(dialog);
    period->setObjectName(QStringLiteral("MaskEdit1"));
    form->addRow(S(prompt), period);
    auto* box = new DBComboBox(dialog);
    box->setObjectName(QStringLiteral("ComboBox1"));
    // The empty entry goes first, so a position can be taken back after one was chosen.
    FillOnDropDown(box, [] { return QStringList{QString()} + ValueList(FunnelSql("positions")); }, true);
    dialog->ComboBox1 = box;
    form->addRow(S("职务"), box);
    dialog->btnOk = new QPushButton(S("确定"), dialog);
    dialog->btnOk->setObjectName(QStringLiteral("btnOk"));
    // Otherwise Enter in the period box would press the button and insert the targets at once.
    dialog->btnOk->setAutoDefault(false);
    form->addRow(dialog->btnOk);
    QObject::connect(dialog->btnOk, &QPushButton::clicked, dialog, [dialog] { dialog->okClick(); });
}

// Runs a dialog's insert; the list searches again after the dialog closed.
void insertTargets(QDialog* dialog, const char* statement, const Params& params) {
    RunGuarded([&] {
        // A failed transaction throws before accept(), so the dialog stays open with its input and
        // can be tried again.
        if (!RunInOneTransaction({{FunnelSql(statement), params}})) throw ServerError(S("任务指标生成失败！"));
        dialog->accept();
    });
}

} // namespace

Tjxsxsrwf::Tjxsxsrwf() {
    const auto [layout, bar] = MakeStatsFrame(this, "jxsxsrwf", "经销商任务指标");
    search_btn = StatsTool(this, bar, {.caption = S("检索")}, [this] { jsClick(); });
    add_btn = StatsTool(this, bar, {.caption = S("增加")}, [this] { zjClick(); });
    delete_btn = StatsTool(this, bar, {.caption = S("删除")}, [this] { scClick(); });
    edit_btn = StatsTool(this, bar, {.caption = S("编辑")}, [this] { bjClick(); });
    save_btn = StatsTool(this, bar, {.caption = S("保存")}, [this] { bcClick(); });
    export_btn = StatsTool(this, bar, {.caption = S("导出")}, [this] { SpeedButton6Click(); });
    quit_btn = StatsTool(this, bar, {.caption = S("退出")}, [this] { CloseStatsForm(this); });
    save_btn->setEnabled(false);
    auto* panel = new QHBoxLayout;
    panel->addWidget(new QLabel(S("月度"), this));
    MaskEdit1 = new MonthEdit(this, QLatin1Char('_'));
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    panel->addWidget(MaskEdit1);
    panel->addWidget(new QLabel(S("至"), this));
    MaskEdit2 = new MonthEdit(this, QLatin1Char('_'));
    MaskEdit2->setObjectName(QStringLiteral("MaskEdit2"));
    panel->addWidget(MaskEdit2);
    Label_result = new QLabel(this);
    Label_result->setObjectName(QStringLiteral("Label_result"));
    panel->addWidget(Label_result, 1);
    layout->addLayout(panel);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    const char* captions[] = {"经销商任务", "销售顾问任务", "车型销售任务", "销售顾问年度销量指标"};
    const char* names[] = {"cds_jxszb", "cds_jxszb_xsy", "cds_jxszb_cx", "cds_jxszb_nd"};
    for (int t = 0; t < 4; ++t) {
        DataSets[t] = NewListDataSet(this, QLatin1String(names[t]), QStringLiteral("dsp_pub"));
        Grids[t] = new DataGrid;
        Grids[t]->setObjectName(QStringLiteral("DBGrid%1").arg(t + 1));
        Grids[t]->setDataSet(DataSets[t]);
        Grids[t]->setColumns(targetColumns(static_cast<Tab>(t)));
        PageControl1->addTab(Grids[t], S(captions[t]));
    }
    layout->addWidget(PageControl1, 1);
    // Connected after the pages are in: adding the first page already emits currentChanged, which
    // would start a search while the form is still being built.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { RunGuarded([this] { jsClick(); }); });
}

void Tjxsxsrwf::firstShown() {
    RunGuarded([this] {
        // Just the start month is preset; the first search takes the end box as it stands.
        PresetMonth(MaskEdit1);
        jsClick();
    });
}

void Tjxsxsrwf::jsClick() {
    BusyScope busy(this, S("正在检索数据，请稍候…… "));
    // Cleared first, so a search that fails does not leave the old count standing.
    Label_result->clear();
    const QString from = MaskEdit1->digits(), to = MaskEdit2->digits();
    const int tab = PageControl1->currentIndex();
    Params params{{QStringLiteral("jxsh"), DealerCode}};
    // The year tab searches by year, so 202403 becomes 2024; an empty box stays an empty string.
    if (tab == Year)
        params << Param{QStringLiteral("n1"), from.left(4)} << Param{QStringLiteral("n2"), to.left(4)};
    else
        params << Param{QStringLiteral("y1"), from} << Param{QStringLiteral("y2"), to};
    ClientDataSet* ds = DataSets[tab];
    OpenWith(*ds, FunnelSql(kTargetStatements[tab]), params);
    Label_result->setText(ds->IsEmpty() ? S("找不到相关记录") : S("共检索到【") + QString::number(ds->RecordCount()) + S("】条记录"));
    CountLine::follow(Label_result, ds);
}

void Tjxsxsrwf::setEditing(bool on) {
    add_btn->setEnabled(!on);
    delete_btn->setEnabled(!on);
    edit_btn->setEnabled(!on);
    save_btn->setEnabled(on);
}

void Tjxsxsrwf::zjClick() {
    const Tab tab = static_cast<Tab>(PageControl1->currentIndex());
    // A year is typed in a dialog of its own; the other three tabs share the month dialog, which
    // learns from the tab what to insert.
    if (tab == Year) {
        Tjxsxsrw_ndf dialog(this);
        ExecModal(dialog);
    } else {
        Tjxsxsrw_ydf dialog(tab, this);
        ExecModal(dialog);
    }
    delete_btn->setEnabled(false);
    edit_btn->setEnabled(false);
    save_btn->setEnabled(true);
    // The dialog inserts on the server, past the data set, so the new rows reach the grid only
    // through this search.
    jsClick();
}

void Tjxsxsrwf::bjClick() {
    const int tab = PageControl1->currentIndex();
    if (!DataSets[tab]->Active() || DataSets[tab]->IsEmpty()) return;
    // Opens just this tab's grid for typing; bcClick closes it again after a successful save.
    Grids[tab]->setEditable(true);
    delete_btn->setEnabled(false);
    edit_btn->setEnabled(false);
    save_btn->setEnabled(true);
}

void Tjxsxsrwf::bcClick() {
    if (MessageBox(S("您确定要保存您所做的修改吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    const int tab = PageControl1->currentIndex();
    ClientDataSet* ds = DataSets[tab];
    // Posts a row that is still being edited. Without it ChangeCount could miss the last values
    // typed.
    if (ds->Active()) ds->CheckBrowseMode();
    // ApplyUpdates(0) tolerates no error and returns how many it met. Without changes nothing is
    // sent and the save counts as successful. On failure the return skips the steps below, so grid
    // and buttons stay in the editing state for another try.
    if (ds->Active() && ds->ChangeCount() > 0 && ds->ApplyUpdates(0) > 0) {
        MessageBox(S("   信息保存失败！    "), S("信息"), MsgIcon::Warning);
        return;
    }
    MessageBox(S("   信息保存成功！    "), S("信息"), MsgIcon::Information);
    setEditing(false);
    Grids[tab]->setEditable(false);
}

void Tjxsxsrwf::scClick() {
    const int tab = PageControl1->currentIndex();
    ClientDataSet* ds = DataSets[tab];
    if (!ds->Active() || ds->IsEmpty()) return;
    if (MessageBox(S("您确定要删除该记录吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    // Delete takes the row out of the local data set only; ApplyUpdates sends it on at once, with
    // no separate save, and 0 errors means it went through.
    ds->Delete();
    const bool ok = ds->ApplyUpdates(0) == 0;
    MessageBox(ok ? S("   信息删除成功！    ") : S("   信息删除失败！    "), S("信息"), MsgIcon::Information);
}

void Tjxsxsrwf::SpeedButton6Click() {
    const int tab = PageControl1->currentIndex();
    ExportGridToFile(DataSets[tab], Grids[tab]);
}

Tjxsxsrw_ydf::Tjxsxsrw_ydf(Tjxsxsrwf::Tab mode, QWidget* parent) : QDialog(parent), mode_(mode) {
    MaskEdit1 = new MonthEdit(this, QLatin1Char('_'));
    buildPeriodDialog(this, "jxsxsrw_ydf", "月度", "请输入月度", MaskEdit1);
}

void Tjxsxsrw_ydf::okClick() {
    const QString month = MaskEdit1->digits();
    const Params params{{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("yd"), month},
                        {QStringLiteral("zw"), ComboBox1->currentText().trimmed()}};
    // The consultant statement gets dealer, month and position as they stand, while the other two
    // have the list matched to their text by ParamsUsedBy. Series arrives through default; Year
    // does not come here, as zjClick opens the other dialog for it.
    switch (mode_) {
    case Tjxsxsrwf::Dealer:
        return insertTargets(this, "new_dealer_target", ParamsUsedBy(FunnelSql("new_dealer_target"), params));
    case Tjxsxsrwf::Consultant:
        return insertTargets(this, "new_consultant_targets", params);
    default:
        return insertTargets(this, "new_series_targets", ParamsUsedBy(FunnelSql("new_series_targets"), params));
    }
}

Tjxsxsrw_ndf::Tjxsxsrw_ndf(QWidget* parent) : QDialog(parent) {
    MaskEdit1 = new QLineEdit(this);
    MaskEdit1->setInputMask(QStringLiteral("9999;_"));
    buildPeriodDialog(this, "jxsxsrw_ndf", "年度", "请输入年度", MaskEdit1);
}

void Tjxsxsrw_ndf::okClick() {
    // Placeholders of the input mask are removed and the rest trimmed, so nd carries just the
    // typed digits.
    QString year = MaskEdit1->text();
    year.remove(QLatin1Char('_'));
    insertTargets(this, "new_year_targets",
                  {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("nd"), year.trimmed()},
                   {QStringLiteral("zw"), ComboBox1->currentText().trimmed()}});
}

} // namespace tarvik
