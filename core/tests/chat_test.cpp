// The chart dialog: kinds, values, depth, saving and printing, drawn by the chart library it loads
// with its first chart.
#include "core/chartcanvas.h"
#include "core/chat.h"
#include "coretestfixture.h"
#include "platform/report/printerlibrary.h"
#include "testing/charttexts.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPieSeries>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedBarSeries>
#include <QTemporaryDir>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class ChartDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ds_.AddFieldDef(QStringLiteral("cx"), FieldType::String, 20);
        ds_.AddFieldDef(QStringLiteral("sl"), FieldType::Integer);
        ds_.AddFieldDef(QStringLiteral("je"), FieldType::Bcd, 18);
        ds_.AddFieldDef(QStringLiteral("pj"), FieldType::Bcd, 18);
        ds_.CreateDataSet();
        ds_.FieldByName(QStringLiteral("sl")).SetDisplayLabel(QStringLiteral("台次"));
        // The last model is too small a share for a slice of its own.
        const struct {
            const char* cx;
            int sl;
            double je;
        } rows[] = {{"朗逸", 40, 4000}, {"帕萨特", 30, 9000}, {"途观", 29, 5800}, {"甲壳虫", 1, 300}};
        for (const auto& r : rows) {
            ds_.Append();
            ds_.FieldByName(QStringLiteral("cx")).SetAsString(QString::fromUtf8(r.cx));
            ds_.FieldByName(QStringLiteral("sl")).SetAsInteger(r.sl);
            ds_.FieldByName(QStringLiteral("je")).SetAsFloat(r.je);
            ds_.FieldByName(QStringLiteral("pj")).SetAsFloat(r.je / r.sl);
            ds_.Post();
        }
        ChartLabelField = QStringLiteral("cx");
        ChartTitle = QStringLiteral("按车型统计图");
        ChartCountField = QStringLiteral("sl");
        ChartAmountField = QStringLiteral("je");
        ChartAverageField = QStringLiteral("pj");
    }
    void open(Tchatf& chart) {
        chart.setWindowTitle(ChartTitle);
        chart.SetFootText(ChartTitle);
        chart.BindDataSet(&ds_);
    }
    static QVector<double> barValues(const Tchatf& c) {
        QVector<double> out;
        auto* bars = qobject_cast<QStackedBarSeries*>(c.chart->series().value(0));
        if (bars && !bars->barSets().isEmpty())
            for (int i = 0; i < bars->barSets()[0]->count(); ++i)
                out << bars->barSets()[0]->at(i);
        return out;
    }
    static QVector<double> lineValues(const Tchatf& c) {
        QVector<double> out;
        if (auto* line = qobject_cast<QLineSeries*>(c.chart->series().value(0)))
            for (const QPointF& p : line->points())
                out << p.y();
        return out;
    }
    static QStringList activeFlags(const Tchatf& c) {
        QStringList out;
        for (const ChartSeriesSource& s : c.Series)
            out << (s.active ? QStringLiteral("on") : QStringLiteral("off"));
        return out;
    }

    ClientDataSet ds_{QStringLiteral("cds_tj")};
    QTemporaryDir dir_;
    ScriptedDialogs dialogs_;
};

} // namespace

TEST_F(ChartDialogTest, SwitchesKindsValuesAndDepthAndSavesAndPrints) {
    const QString saved = dir_.filePath(QStringLiteral("按车型统计图"));
    const QString typed = dir_.filePath(QStringLiteral("图.bmp"));
    const QString pdf = dir_.filePath(QStringLiteral("chart.pdf"));
    dialogs_.expectModal(QStringLiteral("Tchatf"), [&](QDialog& d) {
        auto& c = static_cast<Tchatf&>(d);
        EXPECT_EQ(c.windowTitle(), QStringLiteral("按车型统计图"));
        EXPECT_EQ(c.footLabel->text(), QStringLiteral("按车型统计图"));
        EXPECT_TRUE(c.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(c.rb_bar->isChecked());
        EXPECT_TRUE(c.rb_count->isChecked());
        EXPECT_FALSE(c.cb_3d->isChecked());
        EXPECT_FALSE(c.valuePanel->isVisible());
        EXPECT_EQ(c.ValueField, QStringLiteral("sl"));
        EXPECT_EQ(activeFlags(c), (QStringList{"on", "off", "off"}));
        EXPECT_EQ(barValues(c), (QVector<double>{40, 30, 29, 1}));
        EXPECT_EQ(c.chart->title(), QStringLiteral("按车型统计图"));

        c.rb_pie->click();
        EXPECT_EQ(activeFlags(c), (QStringList{"off", "off", "on"}));
        auto* pie = qobject_cast<QPieSeries*>(c.chart->series().value(0));
        ASSERT_NE(pie, nullptr);
        ASSERT_EQ(pie->count(), 4);
        EXPECT_TRUE(pie->slices()[3]->label().startsWith(QStringLiteral("Other")));
        EXPECT_EQ(pie->slices()[3]->value(), 1);

        c.rb_line->click();
        EXPECT_EQ(activeFlags(c), (QStringList{"off", "on", "off"}));
        EXPECT_EQ(lineValues(c), (QVector<double>{40, 30, 29, 1}));
        // The amount while the line shows: the line's values change, the kind stays.
        c.valuePanel->show();
        c.rb_amount->click();
        EXPECT_EQ(c.ValueField, QStringLiteral("je"));
        EXPECT_TRUE(c.rb_line->isChecked());
        EXPECT_EQ(lineValues(c), (QVector<double>{4000, 9000, 5800, 300}));
        // Back to bars and to the pie: the amount stays chosen.
        c.rb_bar->click();
        EXPECT_EQ(barValues(c), (QVector<double>{4000, 9000, 5800, 300}));
        EXPECT_EQ(c.Series[Tchatf::BarSeries].valueSource, QStringLiteral("je"));
        c.rb_average->click();
        EXPECT_EQ(barValues(c), (QVector<double>{100, 300, 200, 300}));

        c.cb_3d->click();
        EXPECT_TRUE(c.Is3D());
        EXPECT_TRUE(c.chart->isDropShadowEnabled());
        c.cb_3d->click();
        EXPECT_FALSE(c.Is3D());

        c.btnSave->click(); // proposed name: ".bmp" is added
        c.btnSave->click(); // a typed ".bmp" gets a second one
        c.btnPrint->click();
        c.btnClose->click();
    });
    dialogs_.expectSaveFile(saved).expectSaveFile(typed);
    dialogs_.expectModal(QStringLiteral("QPrintDialog"), [&](QDialog& d) {
        auto& p = static_cast<QPrintDialog&>(d);
        EXPECT_TRUE(p.testOption(QAbstractPrintDialog::PrintSelection));
        p.printer()->setOutputFormat(QPrinter::PdfFormat);
        p.printer()->setOutputFileName(pdf);
        p.done(QDialog::Accepted);
    });
    Tchatf chart;
    open(chart);
    ExecModal(chart);
    EXPECT_EQ(dialogs_.fileDialogs()[0].request.fileName, QStringLiteral("按车型统计图"));
    EXPECT_EQ(dialogs_.fileDialogs()[0].request.filter, QStringLiteral("Bitmaps (*.bmp)|*.bmp"));
    for (const QString& file : {saved + QStringLiteral(".bmp"), typed + QStringLiteral(".bmp")}) {
        QImage image(file, "BMP");
        EXPECT_FALSE(image.isNull()) << file.toStdString();
        EXPECT_GT(image.width(), 10);
    }
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    // Closing clears the series' sources.
    for (const ChartSeriesSource& s : chart.Series) {
        EXPECT_TRUE(s.labelsSource.isEmpty());
        EXPECT_TRUE(s.valueSource.isEmpty());
    }
}

TEST_F(ChartDialogTest, RepairTitlesShowTheValuePanelAndMissingFieldsDrawNothing) {
    ChartTitle = QStringLiteral("维修档案按车型统计图");
    ChartAmountField.clear();
    dialogs_.expectModal(QStringLiteral("Tchatf"), [](QDialog& d) {
        auto& c = static_cast<Tchatf&>(d);
        EXPECT_TRUE(c.valuePanel->isVisible());
        c.rb_amount->click(); // no amount field: an empty chart, no error
        EXPECT_TRUE(c.chart->series().isEmpty());
        c.rb_pie->click();
        EXPECT_TRUE(c.chart->series().isEmpty());
        c.rb_count->click();
        EXPECT_EQ(c.chart->series().size(), 1);
        c.reject();
    });
    Tchatf chart;
    open(chart);
    ExecModal(chart);
    EXPECT_TRUE(dialogs_.boxes().isEmpty());
}

// Every change of the value or the kind draws one set of axes: the labels of the axes before it are
// gone at once, not only once the event loop frees their drawing.
TEST_F(ChartDialogTest, ChangingTheValueLeavesOnlyTheNewAxisLabels) {
    const QStringList models{"帕萨特", "朗逸", "甲壳虫", "途观"};
    const struct {
        const char* what;
        QRadioButton* Tchatf::*button;
        QStringList values; // the value axis' labels
    } steps[] = {
        {"amount", &Tchatf::rb_amount, {"0.0", "2475.0", "4950.0", "7425.0", "9900.0"}},
        {"line", &Tchatf::rb_line, {"0.0", "2475.0", "4950.0", "7425.0", "9900.0"}},
        {"average", &Tchatf::rb_average, {"0.0", "165.0", "247.5", "330.0", "82.5"}},
        {"bars", &Tchatf::rb_bar, {"0.0", "165.0", "247.5", "330.0", "82.5"}},
        {"count", &Tchatf::rb_count, {"0.0", "11.0", "22.0", "33.0", "44.0"}},
    };
    dialogs_.expectModal(QStringLiteral("Tchatf"), [&](QDialog& d) {
        auto& c = static_cast<Tchatf&>(d);
        c.valuePanel->show();
        for (const auto& step : steps) {
            (c.*step.button)->click();
            QStringList shown = ShownChartTexts(c.chart);
            for (const QString& model : models)
                EXPECT_EQ(shown.removeAll(model), 1) << step.what << " " << model.toStdString();
            QStringList numbers;
            for (const QString& t : shown)
                if (t.front().isDigit()) numbers << t;
            EXPECT_EQ(numbers, step.values) << step.what;
        }
        c.reject();
    });
    Tchatf chart;
    open(chart);
    ExecModal(chart);
}

// The legend names a value by the field's own caption, else by the caption of the value choice the
// caller gave it; a field's bare name ("rqss") is never shown to the operator.
TEST_F(ChartDialogTest, TheLegendNamesTheValueInTheOperatorsWordsNeverByTheFieldsName) {
    const auto legend = [](const Tchatf& c) {
        const QAbstractSeries* s = c.chart->series().value(0);
        if (auto* bars = qobject_cast<const QStackedBarSeries*>(s))
            return bars->barSets().isEmpty() ? QStringLiteral("<no set>") : bars->barSets()[0]->label();
        return s ? s->name() : QStringLiteral("<no series>");
    };
    dialogs_.expectModal(QStringLiteral("Tchatf"), [&](QDialog& d) {
        auto& c = static_cast<Tchatf&>(d);
        EXPECT_EQ(legend(c), QStringLiteral("台次")) << "the field's own caption";
        c.rb_amount->click();
        EXPECT_EQ(legend(c), QStringLiteral("实收保费"));
        c.rb_line->click();
        EXPECT_EQ(legend(c), QStringLiteral("实收保费"));
        c.rb_average->click();
        EXPECT_EQ(legend(c), QStringLiteral("按平均费用")) << "a value without a caption keeps the button's text";
        c.reject();
    });
    ShowValuesChart(nullptr, &ds_, QStringLiteral("cx"), QStringLiteral("投保日期统计图"),
                    {QStringLiteral("sl"), QStringLiteral("投保数")}, {QStringLiteral("je"), QStringLiteral("实收保费")},
                    {QStringLiteral("pj"), QString()});
    // Without a value choice an uncaptioned value goes unnamed.
    ChartCountField = QStringLiteral("je");
    dialogs_.expectModal(QStringLiteral("Tchatf"), [&](QDialog& d) {
        EXPECT_EQ(legend(static_cast<Tchatf&>(d)), QString());
        d.reject();
    });
    Tchatf chart;
    open(chart);
    ExecModal(chart);
}

namespace {

bool chartLibraryMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libtarvik_chart.so");
}

} // namespace

// The chart comes from the chart library, loaded with the first chart rather than with the program:
// a caller's chart is a chart view of that library with the caller's rows on it.
TEST_F(ChartDialogTest, ACallersChartIsDrawnByTheChartLibrary) {
    dialogs_.expectModal(QStringLiteral("Tchatf"), [&](QDialog& d) {
        auto& c = static_cast<Tchatf&>(d);
        EXPECT_TRUE(chartLibraryMapped());
        auto* view = qobject_cast<QChartView*>(c.chartView);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->chart(), c.chart);
        EXPECT_EQ(d.findChildren<QChartView*>().size(), 1);
        EXPECT_EQ(barValues(c), (QVector<double>{40, 30, 29, 1}));
        EXPECT_TRUE(c.btnSave->isEnabled());
        c.reject();
    });
    ShowCountChart(nullptr, &ds_, QStringLiteral("cx"), QStringLiteral("sl"), QStringLiteral("按车型统计图"),
                   QStringLiteral("销售数"));
    EXPECT_TRUE(dialogs_.boxes().isEmpty());
}

// An installation without the chart library opens the chart dialog all the same and says in the
// chart's place why it draws nothing; choosing a kind, a value or depth, saving and printing then do
// nothing rather than end the client. The next chart after the library is back draws again.
TEST_F(ChartDialogTest, AMissingChartLibraryIsToldInTheDialogNotACrash) {
    SetChartLibraryFile(dir_.filePath(QStringLiteral("libtarvik_chart.so")));
    dialogs_.expectModal(QStringLiteral("Tchatf"), [&](QDialog& d) {
        auto& c = static_cast<Tchatf&>(d);
        EXPECT_EQ(c.chart, nullptr);
        EXPECT_TRUE(d.findChildren<QChartView*>().isEmpty());
        auto* message = qobject_cast<QLabel*>(c.chartView);
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->isVisible());
        EXPECT_TRUE(message->text().startsWith(QStringLiteral("无法加载图表组件（libtarvik_chart.so）：")))
            << message->text().toStdString();
        EXPECT_FALSE(c.btnSave->isEnabled());
        EXPECT_FALSE(c.btnPrint->isEnabled());
        EXPECT_FALSE(c.rb_pie->isEnabled());
        c.KindClick();
        c.ValueClick();
        c.ThreeDClick();
        c.SaveClick();
        c.PrintClick();
        c.Refresh();
        c.btnClose->click();
    });
    ShowValuesChart(nullptr, &ds_, QStringLiteral("cx"), QStringLiteral("投保日期统计图"),
                    {QStringLiteral("sl"), QStringLiteral("投保数")}, {QStringLiteral("je"), QStringLiteral("实收保费")},
                    {QStringLiteral("pj"), QString()});
    EXPECT_TRUE(dialogs_.boxes().isEmpty());
    EXPECT_TRUE(dialogs_.fileDialogs().isEmpty());

    SetChartLibraryFile(QString());
    dialogs_.expectModal(QStringLiteral("Tchatf"), [&](QDialog& d) {
        auto& c = static_cast<Tchatf&>(d);
        ASSERT_NE(c.chart, nullptr);
        EXPECT_EQ(barValues(c), (QVector<double>{40, 30, 29, 1}));
        c.reject();
    });
    Tchatf chart;
    open(chart);
    ExecModal(chart);
}

// Printing goes through the print library loaded with the first print; an installation without it
// says so when the chart is to be printed, and the dialog stays open and usable.
TEST_F(ChartDialogTest, AMissingPrintLibraryIsToldWhenPrintingNotACrash) {
    SetPrintLibraryFile(dir_.filePath(QStringLiteral("libtarvik_print.so")));
    dialogs_.expectModal(QStringLiteral("Tchatf"), [&](QDialog& d) {
        auto& c = static_cast<Tchatf&>(d);
        c.btnPrint->click();
        EXPECT_EQ(barValues(c), (QVector<double>{40, 30, 29, 1}));
        c.reject();
    });
    dialogs_.answer(mbOk); // the message, whatever the loader's own words
    Tchatf chart;
    open(chart);
    ExecModal(chart);
    SetPrintLibraryFile(QString());
    ASSERT_EQ(dialogs_.boxes().size(), 1);
    EXPECT_TRUE(dialogs_.boxes()[0].text.startsWith(QStringLiteral("无法加载打印组件（libtarvik_print.so）：")))
        << dialogs_.boxes()[0].text.toStdString();
}
