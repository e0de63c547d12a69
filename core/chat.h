#pragma once

// The chart dialog "图表显示" of the statistics tabs: the rows of an open statistics dataset as
// bars, a pie (small slices gathered into "Other") or a line, flat or with depth, over one of up to
// three value fields; saved as a picture or printed. The chart itself is drawn by the chart library,
// loaded with the first chart (chartcanvas.h); where it cannot be loaded the dialog says so in the
// chart's place.
//
// The caller sets the unit texts, then:
//   Tchatf chart;
//   ChartLabelField = "cx"; ChartTitle = "按车型统计图"; ChartCountField = "sl";
//   chart.setWindowTitle(ChartTitle);
//   chart.SetFootText(ChartTitle);
//   chart.BindDataSet(cds_tj);   // all three series on the dataset; the bar series active
//   ExecModal(chart);

#include <QDialog>
#include <QPointer>
#include <functional>

class QChart;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

namespace tarvik {

class ClientDataSet;
class ChartCanvas;

// Set by the caller before the dialog is shown; kept until the next caller sets them.
extern QString ChartLabelField;   // the field that names the categories
extern QString ChartTitle;        // the chart's title
extern QString ChartCountField;   // values of "按次数", shown first
extern QString ChartAmountField;  // values of "按金额"
extern QString ChartAverageField; // values of "按平均费用"

// The data behind one series.
struct ChartSeriesSource {
    QPointer<ClientDataSet> dataSet;
    QString labelsSource;
    QString valueSource;
    bool active = false;
};

class Tchatf : public QDialog {
    Q_OBJECT
  public:
    enum SeriesIndex { BarSeries = 0, LineSeries = 1, PieSeries = 2 };
    // Slices under this share of the total join the pie's "Other" slice.
    static constexpr double kOtherSliceShare = 0.02;

    explicit Tchatf(QWidget* parent = nullptr);

    QString ValueField; // the value field of the active series
    ChartSeriesSource Series[3];

    QChart* chart;      // null when the chart library could not be loaded
    QWidget* chartView; // the chart, or the message why there is none
    QLabel* footLabel;        // the chart's foot text
    QRadioButton* rb_bar;     // "条形"
    QRadioButton* rb_pie;     // "饼形"
    QRadioButton* rb_line;    // "线形"
    QCheckBox* cb_3d;         // "三维"
    QWidget* valuePanel;      // hidden unless the caller or the title asks for it
    QRadioButton* rb_count;   // "按次数"
    QRadioButton* rb_amount;  // "按金额"
    QRadioButton* rb_average; // "按平均费用"
    QPushButton* btnClose;
    QPushButton* btnSave;
    QPushButton* btnHelp;
    QPushButton* btnPrint;

    void SetFootText(const QString& text);
    // Binds the three series to the dataset; the bar series gets the labels and the count values
    // and becomes active.
    void BindDataSet(ClientDataSet* dataSet);

    void FormShow();
    void KindClick();   // "条形", "饼形", "线形"
    void ValueClick();  // "按次数", "按金额", "按平均费用"
    void ThreeDClick(); // "三维"
    void SaveClick();   // "保存": a bitmap named by the operator, ".bmp" appended
    void PrintClick();  // "打印"
    void FormClose();

    bool Is3D() const { return threeD_; }
    int ActiveSeries() const; // -1 when none
    // Draws the active series again from its dataset.
    void Refresh();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

  private:
    void activate(int index);
    QString valueName(int index) const; // the legend's name of the series' value
    ChartCanvas* canvas_ = nullptr; // goes with chartView
    bool threeD_ = false;
    bool closed_ = false;
};

// The chart of a count statistic: the title as caption, foot text and the unit texts, the label and
// count fields of the open dataset, the value choice shown with only "按次数", under countCaption.
// Shown modally.
void ShowCountChart(QWidget* parent, ClientDataSet* dataSet, const QString& labelField,
                    const QString& countField, const QString& title, const QString& countCaption);

// The chart of three values of a statistic: the title as caption, foot text and the unit texts, the
// label field and the three value fields of the open dataset, the value choice shown under their
// captions; `prepare` may change the dialog before it is shown modally.
struct ChartValue {
    QString field;
    QString caption;
};
void ShowValuesChart(QWidget* parent, ClientDataSet* dataSet, const QString& labelField, const QString& title,
                     const ChartValue& count, const ChartValue& amount, const ChartValue& average,
                     const std::function<void(Tchatf&)>& prepare = {});

} // namespace tarvik
