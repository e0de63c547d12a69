/*
 * Builds the daily stock and sales report for a range of days. The pick lists are refilled from
 * the dealer's price list whenever they open, each narrowed by the boxes before it; statistics
 * passes the filters, the grouping and the per-day switch to the "daily_stock_sales" statement and
 * builds the grid's columns from what comes back. exportGrid writes the grid as shown, while
 * exportBook fills a workbook template and accepts only a result made per day and without a model
 * column. Both exports work on cds_jxsjck, so statistics has to run first.
 */
#include "reports/jxsjck.h"

#include "core/datam.h"
#include "core/login.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/gridexport.h"
#include "platform/win/system.h"
#include "pricing/pricingui.h"
#include "reports/figuresql.h"
#include "reports/stocksalesbooks.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Fills a pick list with the values of a statement of the dealer's active price list; the outlet
// condition of the login follows the statement's own terms.
void fillFromPriceList(DropDownComboBox* box, const char* statement, Params params) {
    // The dealer code is bound as a pattern: D01 becomes %D01%. params is a copy, so the caller's
    // list does not grow.
    params.append({QStringLiteral("jxsh"), QStringLiteral("%") + DealerCode + QStringLiteral("%")});
    // Clearing the box also drops what was typed or picked, so the text is kept and put back after
    // the refill, even when the new list does not contain it.
    const QString text = box->currentText();
    box->clear();
    // The branch condition is joined to the end of the text, so a statement used here must not end
    // in an order by clause.
    box->addItems(FigureValues(FigureSql(statement) + BranchFilterSql, params));
    box->setEditText(text);
}

} // namespace

Tjxsjckf::Tjxsjckf(QWidget* parent) : WorkForm(parent) {
    setOpensMaximised(true);
    setObjectName(QStringLiteral("jxsjckf"));
    setWindowTitle(S("进销存日报"));
    cds_jxsjck = FigureDataSet(this, "cds_jxsjck", "dsp_pub");

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    layout->addWidget(bar);
    SpeedButton4 = new FormAction({.caption = S("统计")}, [this] { statistics(); }, this);
    SpeedButton8 = new FormAction({.caption = S("关闭")}, [this] { close(); }, this);
    SpeedButton7 = new FormAction({.caption = S("导出"), .rightCode = QStringLiteral("B050402")},
                                  [this] { exportGrid(); }, this);
    excelPrintButton = new FormAction({.caption = S("导出报表")}, [this] { exportBook(); }, this);
    for (FormAction* a : {SpeedButton4, SpeedButton8, SpeedButton7, excelPrintButton})
        a->addTo(bar);

    auto* panel = new QHBoxLayout;
    layout->addLayout(panel);
    // Both helpers copy the panel pointer as it is now. When panel is pointed at a second row
    // further down, they would still add to this first one.
    auto label = [this, panel](const char* text) { panel->addWidget(new QLabel(S(text), this)); };
    auto combo = [this, panel](const char* name) {
        auto* box = new DropDownComboBox(this);
        box->setObjectName(QLatin1String(name));
        box->setMinimumWidth(120);
        panel->addWidget(box);
        return box;
    };
    label("车系");
    cx_cmb = combo("cx_cmb");
    label("车型");
    xh_cmb = combo("xh_cmb");
    label("颜色");
    ys_cmb = combo("ys_cmb");
    cx_cmb->onDropDown = [this] {
        fillFromPriceList(cx_cmb, "price_series", {});
        return true;
    };
    // The series is read when the list opens, not when the form is built, so the models follow the
    // current text of cx_cmb.
    xh_cmb->onDropDown = [this] {
        fillFromPriceList(xh_cmb, "price_models", {{QStringLiteral("cx"), cx_cmb->currentText().trimmed()}});
        return true;
    };
    // Colours depend on both boxes to the left, so two values are bound besides the dealer.
    ys_cmb->onDropDown = [this] {
        fillFromPriceList(ys_cmb, "price_colours",
                       {{QStringLiteral("cx"), cx_cmb->currentText().trimmed()},
                        {QStringLiteral("xh"), xh_cmb->currentText().trimmed()}});
        return true;
    };
    panel->addStretch(1);
    // The range and the grouping on a row of their own: the form fits a narrow main window.
    panel = new QHBoxLayout;
    layout->addLayout(panel);
    AddDateRange(this, panel, "日期", &DateTimePicker1, "DateTimePicker1", &DateTimePicker2, "DateTimePicker2");
    RadioButton1 = new QRadioButton(S("按车系"), this);
    RadioButton2 = new QRadioButton(S("按型号"), this);
    RadioButton3 = new QRadioButton(S("按颜色"), this);
    RadioButton1->setChecked(true);
    for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3})
        panel->addWidget(b);
    CheckBox1 = new QCheckBox(S("按日期"), this);
    // Per day is the default, and exportBook needs it, because it refuses a result without dates.
    CheckBox1->setChecked(true);
    panel->addWidget(CheckBox1);
    panel->addStretch(1);

    auto* progress = new QHBoxLayout;
    layout->addLayout(progress);
    Label4 = new QLabel(S("请等待,不要在运行期间操作任何excel文件!"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setStyleSheet(QStringLiteral("color: red"));
    Label4->hide();
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    progress->addWidget(Label4);
    progress->addWidget(Label3, 1);

    cxGrid1 = new DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataSet(cds_jxsjck);
    cxGrid1->setCaptionedFieldsOnly(true);
    // Starts without columns: the result's fields depend on the chosen grouping, so statistics
    // builds them after each query.
    cxGrid1->setColumns({});
    cxGrid1->setFooterVisible(true);
    layout->addWidget(cxGrid1, 1);
    setFocusProxy(cx_cmb);
}

void Tjxsjckf::firstShown() {
    RunGuarded([this] {
        // The server's day fills both ends, so the first report covers today alone.
        const QString today = ServerToday().toString(QStringLiteral("yyyyMMdd"));
        DateTimePicker1->setValue(today);
        DateTimePicker2->setValue(today);
    });
}

void Tjxsjckf::statistics() {
    // Colour is tested first, then model; series is what remains, so the form always has a
    // grouping to send.
    const QString grouping = RadioButton3->isChecked()   ? QStringLiteral("ys")
                             : RadioButton2->isChecked() ? QStringLiteral("xh")
                                                         : QStringLiteral("cx");
    BusyScope busy(cxGrid1, S("正在统计数据，请稍候…… "));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A local object puts the cursor back when the method is left, also by an exception from the
    // query; a plain call at the end would be skipped then and the wait cursor would stay.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    OpenWith(*cds_jxsjck, FigureSql("daily_stock_sales"),
             {{QStringLiteral("rq1"), DateTimePicker1->value()},
              {QStringLiteral("rq2"), DateTimePicker2->value()},
              {QStringLiteral("jxsh"), DealerCode},
              {QStringLiteral("cx"), cx_cmb->currentText().trimmed()},
              {QStringLiteral("xh"), xh_cmb->currentText().trimmed()},
              {QStringLiteral("ys"), ys_cmb->currentText().trimmed()},
              {QStringLiteral("bz"), grouping},
              {QStringLiteral("rqbz"), CheckBox1->isChecked() ? QStringLiteral("1") : QStringLiteral("0")}});
    ShowThroughDateMask(cds_jxsjck->FindField(S("日期")));
    // Has to follow the opening, since the columns come from the fields of the new result; another
    // grouping brings other fields.
    BuildGridColumns(cds_jxsjck, cxGrid1, 120);
}

void Tjxsjckf::exportGrid() {
    ExportGridToFile(cds_jxsjck, cxGrid1);
}

void Tjxsjckf::exportBook() {
    // Also protects the check below, which reads row 0 and so needs at least one row.
    if (!cds_jxsjck->Active() || cds_jxsjck->IsEmpty()) return;
    const Field* date = cds_jxsjck->FindField(S("日期"));
    // Two signs of a result made without 按日期: the date field is missing, or it is blank in the
    // first row. Only that row is looked at.
    if (!date || cds_jxsjck->valueAt(0, *date).toString().trimmed().isEmpty()) {
        MessageBox(S("请选择[按日期]统计!"), S("错误"), MsgIcon::Error);
        return;
    }
    // The workbook's blocks and category columns follow the grouping by series.
    if (cds_jxsjck->FindField(S("型号"))) {
        MessageBox(S("请选择[按车系]统计!"), S("错误"), MsgIcon::Error);
        return;
    }
    const QString templatePath = ExcelTemplatePath(S("销售日报_模板.xls"));
    // Tested before the progress labels appear, so a missing template leaves the form as it was.
    if (!QFile::exists(templatePath)) {
        MessageBox(S("未找到模板文件,请联系管理员!"), S("错误"), MsgIcon::Error);
        return;
    }
    // For 20240305 to 20240318 the month is 202403, the end day is 18 and the file is
    // 销售日报(202403).xls. The month comes from the first picker and the day from the second.
    const QString month = DateTimePicker1->value().left(6);
    const QString endDay = DateTimePicker2->value().mid(6, 2);
    const QString target = DesktopFile(S("销售日报(") + month + S(").xls"));
    Label4->show();
    QString error;
    // The result has three meanings, told apart below: negative for no data, zero for a failed
    // export, positive for a written workbook.
    const int written = WriteDailyStockSalesBook(*cds_jxsjck, month, endDay, templatePath, target, &error,
                                                 [this](const QString& text) {
                                                     Label3->setText(text);
                                                     // Lets the labels repaint during the long write.
                                                     // User input is held back, so a click cannot start
                                                     // another export or close the form halfway through.
                                                     QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                                 });
    // Both labels are reset before the result is examined, so each return below leaves the form
    // without a stale progress line.
    Label3->clear();
    Label4->hide();
    if (written < 0) {
        ShowInfo(S("未找到数据,不需要导出!"));
        return;
    }
    if (written == 0) {
        MessageBox(S("报表导出失败！"), S("错误"), MsgIcon::Error);
        return;
    }
    // Reached only after a positive result, so the shell is not asked to open a file that was not
    // written.
    ShellOpen(target);
}

} // namespace tarvik
