#include "core/chat.h"

#include "platform/data/clientdataset.h"
#include "platform/ui/dialogs.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPieSeries>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>

namespace tarvik {

QString ChartLabelField;
QString ChartTitle;
QString ChartCountField;
QString ChartAmountField;
QString ChartAverageField;

namespace {

const QString kHint = QStringLiteral("按住鼠标键从左上拖向右下可选择放大区域，反之可恢复");
const QStringList kRepairTitles{QStringLiteral("维修档案按车型统计图"),
                                QStringLiteral("维修档案按车牌号统计图")};

// Labels and values of a series' rows; nothing when a source field is missing.
bool readRows(const ChartSeriesSource& s, QStringList* labels, QVector<double>* values) {
    ClientDataSet* ds = s.dataSet;
    if (!ds || !ds->Active()) return false;
    const Field* label = ds->FindField(s.labelsSource);
    const Field* value = ds->FindField(s.valueSource);
    if (!value) return false;
    for (int r = 0; r < ds->viewRowCount(); ++r) {
        *labels << (label ? ds->displayTextAt(r, *label) : QString::number(r + 1));
        *values << ds->valueAt(r, *value).toDouble();
    }
    return true;
}

QBrush depthBrush(const QColor& color, bool threeD) {
    if (!threeD) return QBrush(color);
    // Depth is suggested by shading across the shape.
    QLinearGradient g(0, 0, 1, 0);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, color.lighter(150));
    g.setColorAt(1, color.darker(160));
    return QBrush(g);
}

} // namespace

// A chart view where dragging from top left to bottom right zooms into the area and dragging the
// other way returns to the whole chart.
class ChartView : public QChartView {
  public:
    ChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
        setRubberBand(QChartView::RectangleRubberBand);
        setRenderHint(QPainter::Antialiasing);
    }

  protected:
    void mousePressEvent(QMouseEvent* e) override {
        pressed_ = e->position();
        QChartView::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && e->position().x() < pressed_.x()) {
            chart()->zoomReset();
            setRubberBand(QChartView::NoRubberBand); // drop the band without zooming
            QChartView::mouseReleaseEvent(e);
            setRubberBand(QChartView::RectangleRubberBand);
            return;
        }
        QChartView::mouseReleaseEvent(e);
    }

  private:
    QPointF pressed_;
};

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

    chart = new QChart;
    chart->legend()->setVisible(true);
    chartView = new ChartView(chart, this);
    chartView->setToolTip(kHint);
    layout->addWidget(chartView, 1);
    footLabel = new QLabel(QStringLiteral("表"), this);
    footLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(footLabel);

    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSave, &QPushButton::clicked, this, &Tchatf::SaveClick);
    connect(btnPrint, &QPushButton::clicked, this, &Tchatf::PrintClick);
    for (QRadioButton* b : {rb_bar, rb_pie, rb_line})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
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

void Tchatf::FormShow() {
    ValueField = ChartCountField;
    chartView->setToolTip(kHint);
    const QSignalBlocker b1(rb_bar), b2(rb_count), b3(cb_3d);
    rb_bar->setChecked(true);
    rb_count->setChecked(true);
    cb_3d->setChecked(false);
    threeD_ = false;
    if (kRepairTitles.contains(ChartTitle)) valuePanel->show();
    Refresh();
}

int Tchatf::ActiveSeries() const {
    for (int i = 0; i < 3; ++i)
        if (Series[i].active) return i;
    return -1;
}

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
        chartView->setToolTip(kHint);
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
    const int i = ActiveSeries();
    if (i >= 0) Series[i].valueSource = ValueField;
    Refresh();
}

void Tchatf::ThreeDClick() {
    threeD_ = cb_3d->isChecked();
    Refresh();
}

void Tchatf::Refresh() {
    chart->removeAllSeries();
    // The chart frees an axis' drawing only later, from the event loop; hidden now, the old labels
    // cannot show through the new ones (a modal dialog's loop may never get to free them).
    for (QAbstractAxis* axis : chart->axes()) {
        axis->hide();
        chart->removeAxis(axis);
        delete axis;
    }
    chart->setTitle(ChartTitle);
    chart->setDropShadowEnabled(threeD_);
    const int index = ActiveSeries();
    if (index < 0) return;
    QStringList labels;
    QVector<double> values;
    if (!readRows(Series[index], &labels, &values)) return; // a missing field shows an empty chart
    const QString name = valueName(index);

    if (index == PieSeries) {
        auto* pie = new QPieSeries;
        pie->setName(name);
        double total = 0;
        for (double v : values)
            total += qAbs(v);
        double other = 0;
        for (int i = 0; i < values.size(); ++i) {
            if (total > 0 && qAbs(values[i]) / total < kOtherSliceShare)
                other += values[i];
            else
                pie->append(labels[i], values[i]);
        }
        if (other != 0) pie->append(QStringLiteral("Other"), other);
        const QList<QPieSlice*> slices = pie->slices();
        for (int i = 0; i < slices.size(); ++i) {
            QColor c = i == 0 ? QColor(Qt::red) : QColor::fromHsv((i * 47) % 360, 200, 230);
            slices[i]->setBrush(depthBrush(c, threeD_));
            slices[i]->setLabelVisible(true);
            slices[i]->setLabel(QStringLiteral("%1 %2").arg(slices[i]->label()).arg(slices[i]->value()));
        }
        if (threeD_) pie->setHoleSize(0);
        chart->addSeries(pie);
        return;
    }
    auto* categories = new QBarCategoryAxis;
    categories->append(labels);
    auto* axisY = new QValueAxis;
    chart->addAxis(categories, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    if (index == BarSeries) {
        auto* set = new QBarSet(name);
        for (double v : values)
            set->append(v);
        set->setBrush(depthBrush(Qt::blue, threeD_));
        auto* bars = new QStackedBarSeries;
        bars->append(set);
        chart->addSeries(bars);
        bars->attachAxis(categories);
        bars->attachAxis(axisY);
    } else {
        auto* line = new QLineSeries;
        line->setName(name);
        for (int i = 0; i < values.size(); ++i)
            line->append(i, values[i]);
        QPen pen(Qt::darkGreen);
        pen.setWidth(threeD_ ? 5 : 2);
        line->setPen(pen);
        line->setPointsVisible(true);
        chart->addSeries(line);
        line->attachAxis(categories);
        line->attachAxis(axisY);
    }
    double lo = 0, hi = 0;
    for (double v : values) {
        lo = qMin(lo, v);
        hi = qMax(hi, v);
    }
    axisY->setRange(lo, hi > lo ? hi * 1.1 : lo + 1);
}

QString Tchatf::valueName(int index) const {
    // The value's caption: the field's own label, else the caption of the value choice that shows
    // it; never the field's name, which is no word of the operator's.
    const ChartSeriesSource& s = Series[index];
    const Field* field = s.dataSet ? s.dataSet->FindField(s.valueSource) : nullptr;
    if (field && field->DisplayLabel() != field->FieldName()) return field->DisplayLabel();
    if (valuePanel->isHidden()) return QString();
    const QPair<QRadioButton*, const QString*> choices[] = {
        {rb_count, &ChartCountField}, {rb_amount, &ChartAmountField}, {rb_average, &ChartAverageField}};
    for (const auto& [button, valueField] : choices)
        if (!button->isHidden() && !valueField->isEmpty() && *valueField == s.valueSource) return button->text();
    return QString();
}

void Tchatf::SaveClick() {
    const QString name = SaveFileDialog(QStringLiteral("Bitmaps (*.bmp)|*.bmp"), ChartTitle);
    if (name.isEmpty()) return;
    const QString file = name + QStringLiteral(".bmp");
    QPixmap picture(chartView->size().width(), chartView->size().height() + footLabel->height());
    picture.fill(Qt::white);
    {
        QPainter p(&picture);
        chartView->render(&p);
        footLabel->render(&p, QPoint(0, chartView->height()));
    }
    if (!picture.save(file, "BMP")) ShowError(QStringLiteral("文件【%1】保存失败！").arg(file));
}

void Tchatf::PrintClick() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
    if (ExecModal(dialog) != QDialog::Accepted) return;
    QPainter p;
    if (!p.begin(&printer)) {
        ShowError(QStringLiteral("打印机无法使用！"));
        return;
    }
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    chartView->render(&p, QRectF(0, 0, page.width(), page.height() * 0.9));
    p.drawText(QRectF(0, page.height() * 0.9, page.width(), page.height() * 0.1), Qt::AlignCenter,
               footLabel->text());
    p.end();
}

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

void Tchatf::done(int result) {
    FormClose();
    QDialog::done(result);
}

void ShowCountChart(QWidget* parent, ClientDataSet* dataSet, const QString& labelField,
                    const QString& countField, const QString& title, const QString& countCaption) {
    ChartLabelField = labelField;
    ChartTitle = title;
    ChartCountField = countField;
    Tchatf chart(parent);
    chart.setWindowTitle(ChartTitle);
    chart.SetFootText(ChartTitle);
    chart.BindDataSet(dataSet);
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
    if (prepare) prepare(chart);
    ExecModal(chart);
}

} // namespace tarvik
