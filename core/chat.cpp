/*
 * Shows the rows of a dataset as a bar, line or pie chart in a modal dialog, with saving and
 * printing. Callers put field names and title into the global texts, and BindDataSet copies the
 * label and count fields into the bar series. From then on the choices of kind, value and depth
 * only change the series records or a flag and end in Refresh, which reads the rows anew and hands
 * one picture to the canvas. Drawing is left to the chart library; without it the canvas is null
 * and Refresh, saving and printing return at once.
 */
#include "core/chat.h"

#include "core/chartcanvas.h"
#include "platform/data/clientdataset.h"
#include "platform/report/printerlibrary.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPagedPaintDevice>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tarvik {

// One set of texts serves the whole process. Refresh reads the title each time it draws, so these
// must stay unchanged while a dialog is open.
QString ChartLabelField;
QString ChartTitle;
QString ChartCountField;
QString ChartAmountField;
QString ChartAverageField;

namespace {

const QString kHint = QStringLiteral("按住鼠标键从左上拖向右下可选择放大区域，反之可恢复");
// FormShow compares the chart title with these as whole strings; a title that differs in one
// character does not bring up the value choice.
const QStringList kRepairTitles{QStringLiteral("维修档案按车型统计图"),
                                QStringLiteral("维修档案按车牌号统计图")};

// Labels and values of a series' rows; nothing when a source field is missing.
bool readRows(const ChartSeriesSource& s, QStringList* labels, QVector<double>* values) {
    ClientDataSet* ds = s.dataSet;
    if (!ds || !ds->Active()) return false;
    const Field* label = ds->FindField(s.labelsSource);
    const Field* value = ds->FindField(s.valueSource);
    // Only the value field is indispensable. Without a label field the rows are named by their
    // position, 1, 2, 3 and so on.
    if (!value) return false;
    // Label and value are added in the same pass, so both lists have equal length, which Refresh
    // needs when it indexes them together. An open dataset without rows yields two empty lists and
    // still counts as success.
    for (int r = 0; r < ds->viewRowCount(); ++r) {
        *labels << (label ? ds->displayTextAt(r, *label) : QString::number(r + 1));
        *values << ds->valueAt(r, *value).toDouble();
    }
    return true;
}

} // namespace

// The signals are connected last, so the initial setChecked calls cannot reach KindClick or
// ValueClick before the canvas exists.
Tchatf::Tchatf(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Tchatf"));
    setWindowTitle(QStringLiteral("图表显示"));
    setWindowState(Qt::WindowMaximized);
    auto* layout = new QVBoxLayout(this);

    auto* tools = new QHBoxLayout;
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnHelp = new QPushButton(QStringLiteral("说明"), this);
    btnPrint = new QPushButton(QStringLiteral("打印"), this);
    for (QPushButton* b : {btnClose, btnSave, btnHelp, btnPrint}) {
        // Push buttons in a QDialog are auto-default; without this the Enter key would press one
        // of them.
        b->setAutoDefault(false);
        tools->addWidget(b);
    }
    tools->addStretch();

    auto* kindBox = new QGroupBox(QStringLiteral("显示方式"), this);
    rb_bar = new QRadioButton(QStringLiteral("条形"), kindBox);
    rb_pie = new QRadioButton(QStringLiteral("饼形"), kindBox);
    rb_line = new QRadioButton(QStringLiteral("线形"), kindBox);
    cb_3d = new QCheckBox(QStringLiteral("三维"), kindBox);
    rb_bar->setChecked(true);
    auto* kindLayout = new QHBoxLayout(kindBox);
    for (QWidget* w : {static_cast<QWidget*>(rb_bar), static_cast<QWidget*>(rb_pie),
                       static_cast<QWidget*>(rb_line), static_cast<QWidget*>(cb_3d)})
        kindLayout->addWidget(w);
    tools->addWidget(kindBox);

    // Radio buttons exclude each other within one parent, so the value choices need a parent of
    // their own to stay independent of the chart kinds.
    valuePanel = new QWidget(this);
    rb_count = new QRadioButton(QStringLiteral("按次数"), valuePanel);
    rb_count->setToolTip(QStringLiteral("频次变化图"));
    rb_amount = new QRadioButton(QStringLiteral("按金额"), valuePanel);
    rb_amount->setToolTip(QStringLiteral("金额变化图"));
    rb_average = new QRadioButton(QStringLiteral("按平均费用"), valuePanel);
    rb_count->setChecked(true);
    auto* valueLayout = new QHBoxLayout(valuePanel);
    for (QRadioButton* b : {rb_count, rb_amount, rb_average})
        valueLayout->addWidget(b);
    valuePanel->hide();
    tools->addWidget(valuePanel);
    layout->addLayout(tools);

    QString error;
    // A null result comes with the reason in error, which the label below then shows in the
    // chart's place.
    canvas_ = CreateChartCanvas(this, &error);
    if (canvas_) {
        chart = canvas_->chart();
        chartView = canvas_->widget();
        chartView->setToolTip(kHint);
    } else {
        // Without the chart library the dialog opens all the same and says why it draws nothing.
        chart = nullptr;
        auto* message = new QLabel(error, this);
        message->setObjectName(QStringLiteral("chartMissing"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        chartView = message;
        for (QWidget* w : {static_cast<QWidget*>(btnSave), static_cast<QWidget*>(btnPrint),
                           static_cast<QWidget*>(kindBox), valuePanel})
            w->setEnabled(false);
    }
    layout->addWidget(chartView, 1);
    footLabel = new QLabel(QStringLiteral("表"), this);
    footLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(footLabel);

    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSave, &QPushButton::clicked, this, &Tchatf::SaveClick);
    connect(btnPrint, &QPushButton::clicked, this, &Tchatf::PrintClick);
    for (QRadioButton* b : {rb_bar, rb_pie, rb_line})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            // A switch makes two buttons emit toggled, one going off and one on; reacting only to
            // the latter redraws once.
            if (on) KindClick();
        });
    for (QRadioButton* b : {rb_count, rb_amount, rb_average})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on) ValueClick();
        });
    connect(cb_3d, &QCheckBox::toggled, this, &Tchatf::ThreeDClick);
}

void Tchatf::SetFootText(const QString& text) {
    footLabel->setText(text);
}

// The line and pie series get only the dataset here; activate fills in their fields when the
// operator picks them. Set the label and count texts before calling, as their values are copied.
void Tchatf::BindDataSet(ClientDataSet* dataSet) {
    for (ChartSeriesSource& s : Series)
        s.dataSet = dataSet;
    Series[BarSeries].labelsSource = ChartLabelField;
    Series[BarSeries].valueSource = ChartCountField;
    Series[BarSeries].active = true;
    Refresh();
}

void Tchatf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// Runs with each show event, after the caller has bound the dataset and set up the buttons.
void Tchatf::FormShow() {
    ValueField = ChartCountField;
    if (canvas_) chartView->setToolTip(kHint);
    // With these signals blocked, resetting the controls does not trigger a redraw each. Buttons
    // that go off as a result still emit, but their handlers ignore that. One Refresh at the end
    // does the drawing.
    const QSignalBlocker b1(rb_bar), b2(rb_count), b3(cb_3d);
    rb_bar->setChecked(true);
    rb_count->setChecked(true);
    cb_3d->setChecked(false);
    threeD_ = false;
    // The panel is only ever shown here, never hidden, so a caller that has already made it
    // visible keeps it.
    if (kRepairTitles.contains(ChartTitle)) valuePanel->show();
    Refresh();
}

// Gives the lowest active index, or -1 before a dataset is bound, which makes Refresh clear the
// chart.
int Tchatf::ActiveSeries() const {
    for (int i = 0; i < 3; ++i)
        if (Series[i].active) return i;
    return -1;
}

// All flags are dropped first, so exactly one series is active afterwards. The index is not
// checked and must be a SeriesIndex value. The dataset pointer stays as bound.
void Tchatf::activate(int index) {
    for (int i = 0; i < 3; ++i)
        Series[i].active = false;
    Series[index].labelsSource = ChartLabelField;
    Series[index].valueSource = ValueField;
    Series[index].active = true;
}

void Tchatf::KindClick() {
    if (rb_bar->isChecked())
        activate(BarSeries);
    else if (rb_pie->isChecked())
        activate(PieSeries);
    else if (rb_line->isChecked()) {
        activate(LineSeries);
        if (canvas_) chartView->setToolTip(kHint);
    }
    Refresh();
}

void Tchatf::ValueClick() {
    if (rb_count->isChecked())
        ValueField = ChartCountField;
    else if (rb_amount->isChecked())
        ValueField = ChartAmountField;
    else if (rb_average->isChecked())
        ValueField = ChartAverageField;
    // Only the active series changes now; the others take ValueField when activate selects them,
    // so the chosen value survives a change of kind.
    const int i = ActiveSeries();
    if (i >= 0) Series[i].valueSource = ValueField;
    Refresh();
}

void Tchatf::ThreeDClick() {
    threeD_ = cb_3d->isChecked();
    Refresh();
}

void Tchatf::Refresh() {
    if (!canvas_) return;
    const int index = ActiveSeries();
    QStringList labels;
    QVector<double> values;
    // No active series, or a missing field: an empty chart.
    if (index < 0 || !readRows(Series[index], &labels, &values)) {
        canvas_->Clear(ChartTitle, threeD_);
        return;
    }
    ChartPicture picture;
    picture.title = ChartTitle;
    picture.seriesName = valueName(index);
    picture.threeD = threeD_;
    if (index == PieSeries) {
        picture.kind = ChartPicture::Pie;
        // The total adds absolute values, so negative rows cannot cancel positive ones. With 97, 2
        // and 1 the total is 100: the 2 has a share of exactly 0.02 and keeps its slice, while the
        // 1 falls below and goes to Other. A total of zero skips the division and keeps every row.
        double total = 0;
        for (double v : values)
            total += qAbs(v);
        double other = 0;
        for (int i = 0; i < values.size(); ++i) {
            if (total > 0 && qAbs(values[i]) / total < kOtherSliceShare) {
                other += values[i];
            } else {
                picture.labels << labels[i];
                picture.values << values[i];
            }
        }
        // The small values are summed with their signs; when the sum is zero, as when no slice was
        // small, no Other slice is added.
        if (other != 0) {
            picture.labels << QStringLiteral("Other");
            picture.values << other;
        }
    } else {
        picture.kind = index == BarSeries ? ChartPicture::Bars : ChartPicture::Line;
        picture.labels = labels;
        picture.values = values;
    }
    canvas_->Draw(picture);
}

QString Tchatf::valueName(int index) const {
    // The value's caption: the field's own label, else the caption of the value choice that shows
    // it; never the field's name, which is no word of the operator's.
    const ChartSeriesSource& s = Series[index];
    const Field* field = s.dataSet ? s.dataSet->FindField(s.valueSource) : nullptr;
    // A display label equal to the field name counts as no caption, and the search moves on to the
    // buttons.
    if (field && field->DisplayLabel() != field->FieldName()) return field->DisplayLabel();
    // isHidden tells whether the widget itself was hidden, whereas isVisible would also be false
    // for as long as the dialog is not on screen.
    if (valuePanel->isHidden()) return QString();
    const QPair<QRadioButton*, const QString*> choices[] = {
        {rb_count, &ChartCountField}, {rb_amount, &ChartAmountField}, {rb_average, &ChartAverageField}};
    // Buttons hidden by the caller are passed over, so values left in the globals by an earlier
    // chart cannot lend their caption. If two choices name the same field, the first one wins.
    for (const auto& [button, valueField] : choices)
        if (!button->isHidden() && !valueField->isEmpty() && *valueField == s.valueSource) return button->text();
    return QString();
}

void Tchatf::SaveClick() {
    if (!canvas_) return;
    const QString name = SaveFileDialog(QStringLiteral("Bitmaps (*.bmp)|*.bmp"), ChartTitle);
    if (name.isEmpty()) return;
    const QString file = name + QStringLiteral(".bmp");
    // The foot text goes below the chart: a view of 800 by 500 with a foot 20 high gives a picture
    // of 800 by 520, the foot starting at 500.
    QPixmap picture(chartView->size().width(), chartView->size().height() + footLabel->height());
    picture.fill(Qt::white);
    {
        // The inner block ends the painter before the pixmap is saved.
        QPainter p(&picture);
        chartView->render(&p);
        footLabel->render(&p, QPoint(0, chartView->height()));
    }
    if (!picture.save(file, "BMP")) ShowError(QStringLiteral("文件【%1】保存失败！").arg(file));
}

void Tchatf::PrintClick() {
    if (!canvas_) return;
    PrintRequest request;
    request.offerSelection = true;
    QString error;
    const std::unique_ptr<ChosenPrinter> printer = ChoosePrinter(this, request, ExecModal, &error);
    // A null printer without an error text ends quietly; only a real message is shown.
    if (!printer) {
        if (!error.isEmpty()) ShowError(error);
        return;
    }
    QPainter p;
    if (!p.begin(printer->device())) {
        ShowError(QStringLiteral("打印机无法使用！"));
        return;
    }
    // The printable area in the printer's own pixels. The chart takes the upper nine tenths and
    // the foot text the rest: of 3000 pixels in height, 2700 and 300.
    const QRect page = printer->device()->pageLayout().paintRectPixels(printer->resolution());
    canvas_->Render(&p, QRectF(0, 0, page.width(), page.height() * 0.9));
    p.drawText(QRectF(0, page.height() * 0.9, page.width(), page.height() * 0.1), Qt::AlignCenter,
               footLabel->text());
    p.end();
}

// Closing the window can come through here twice, from closeEvent and again from done, so the flag
// lets the clearing happen once.
void Tchatf::FormClose() {
    if (closed_) return;
    closed_ = true;
    for (ChartSeriesSource& s : Series) {
        s.labelsSource.clear();
        s.valueSource.clear();
    }
}

void Tchatf::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

// The close button arrives here through reject, without a close event of its own, which is why the
// clean-up is called here too.
void Tchatf::done(int result) {
    FormClose();
    QDialog::done(result);
}

// The texts come first because BindDataSet copies them. The amount and average fields keep what an
// earlier caller set, which does no harm since their buttons are hidden.
void ShowCountChart(QWidget* parent, ClientDataSet* dataSet, const QString& labelField,
                    const QString& countField, const QString& title, const QString& countCaption) {
    ChartLabelField = labelField;
    ChartTitle = title;
    ChartCountField = countField;
    Tchatf chart(parent);
    chart.setWindowTitle(ChartTitle);
    chart.SetFootText(ChartTitle);
    chart.BindDataSet(dataSet);
    // BindDataSet has already drawn once while the panel was hidden; the redraw on showing picks
    // up the legend name from the caption set here.
    chart.valuePanel->setVisible(true);
    chart.rb_count->setText(countCaption);
    chart.rb_amount->setVisible(false);
    chart.rb_average->setVisible(false);
    ExecModal(chart);
}

void ShowValuesChart(QWidget* parent, ClientDataSet* dataSet, const QString& labelField, const QString& title,
                     const ChartValue& count, const ChartValue& amount, const ChartValue& average,
                     const std::function<void(Tchatf&)>& prepare) {
    ChartLabelField = labelField;
    ChartTitle = title;
    ChartCountField = count.field;
    ChartAmountField = amount.field;
    ChartAverageField = average.field;
    Tchatf chart(parent);
    chart.setWindowTitle(ChartTitle);
    chart.SetFootText(ChartTitle);
    chart.BindDataSet(dataSet);
    chart.valuePanel->setVisible(true);
    // A value without a caption keeps the button's own text.
    const QPair<QRadioButton*, const ChartValue*> values[] = {
        {chart.rb_count, &count}, {chart.rb_amount, &amount}, {chart.rb_average, &average}};
    for (const auto& [button, value] : values)
        if (!value->caption.isEmpty()) button->setText(value->caption);
    // Called after the captions are set, so that nothing here overwrites what it changes on the
    // buttons; it may be empty.
    if (prepare) prepare(chart);
    ExecModal(chart);
}

} // namespace tarvik
