// The chart library (libtarvik_chart.so): the only unit that includes Qt Charts headers. The chart
// dialog (core/chat) loads it with its first chart.
#include "core/chartcanvas.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPieSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

namespace tarvik {

namespace {

// With threeD the gradient runs in ObjectMode, where 0 and 1 are the left and right edges of
// whatever shape is painted, so one brush fits a narrow bar and a wide slice alike.
QBrush depthBrush(const QColor& color, bool threeD) {
    if (!threeD) return QBrush(color);
    // Depth is suggested by shading across the shape.
    QLinearGradient g(0, 0, 1, 0);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, color.lighter(150));
    g.setColorAt(1, color.darker(160));
    return QBrush(g);
}

// One object is both the Qt widget and the ChartCanvas the dialog talks to. QChartView takes
// ownership of the QChart made in the constructor, so nothing here deletes it.
class ChartView : public QChartView, public ChartCanvas {
  public:
    explicit ChartView(QWidget* parent) : QChartView(new QChart, parent) {
        chart()->legend()->setVisible(true);
        setRubberBand(QChartView::RectangleRubberBand);
        setRenderHint(QPainter::Antialiasing);
    }

    QWidget* widget() override { return this; }
    QChart* chart() override { return QChartView::chart(); }

    // Draw calls this first, so the same canvas can be drawn on repeatedly. The series go before
    // the axes they are attached to.
    void Clear(const QString& title, bool threeD) override {
        QChart* c = chart();
        c->removeAllSeries();
        // The chart frees an axis' drawing only later, from the event loop; hidden now, the old labels
        // cannot show through the new ones (a modal dialog's loop may never get to free them).
        for (QAbstractAxis* axis : c->axes()) {
            axis->hide();
            // removeAxis hands the axis back to the caller, which is why it is deleted here by
            // hand.
            c->removeAxis(axis);
            delete axis;
        }
        c->setTitle(title);
        c->setDropShadowEnabled(threeD);
    }

    void Draw(const ChartPicture& p) override {
        Clear(p.title, p.threeD);
        QChart* c = chart();
        if (p.kind == ChartPicture::Pie) {
            auto* pie = new QPieSeries;
            pie->setName(p.seriesName);
            // labels.value(i) yields an empty label when there are fewer labels than values,
            // whereas indexing would run past the end.
            for (int i = 0; i < p.values.size(); ++i)
                pie->append(p.labels.value(i), p.values[i]);
            const QList<QPieSlice*> slices = pie->slices();
            for (int i = 0; i < slices.size(); ++i) {
                // The first slice is red and the others step round the colour circle by 47
                // degrees: slice 1 has hue 47, slice 8 has 376 % 360 = 16.
                QColor color = i == 0 ? QColor(Qt::red) : QColor::fromHsv((i * 47) % 360, 200, 230);
                slices[i]->setBrush(depthBrush(color, p.threeD));
                slices[i]->setLabelVisible(true);
                slices[i]->setLabel(QStringLiteral("%1 %2").arg(slices[i]->label()).arg(slices[i]->value()));
            }
            if (p.threeD) pie->setHoleSize(0);
            c->addSeries(pie);
            return;
        }
        auto* categories = new QBarCategoryAxis;
        categories->append(p.labels);
        auto* axisY = new QValueAxis;
        // Both axes must belong to the chart before a series can be attached to them, and so must
        // the series; hence addAxis, addSeries, attachAxis in that order.
        c->addAxis(categories, Qt::AlignBottom);
        c->addAxis(axisY, Qt::AlignLeft);
        if (p.kind == ChartPicture::Bars) {
            auto* set = new QBarSet(p.seriesName);
            for (double v : p.values)
                set->append(v);
            set->setBrush(depthBrush(Qt::blue, p.threeD));
            auto* bars = new QStackedBarSeries;
            bars->append(set);
            c->addSeries(bars);
            bars->attachAxis(categories);
            bars->attachAxis(axisY);
        } else {
            auto* line = new QLineSeries;
            line->setName(p.seriesName);
            // The x value is the index, because a category axis centres category i on x = i; point
            // i therefore stands over label i.
            for (int i = 0; i < p.values.size(); ++i)
                line->append(i, p.values[i]);
            QPen pen(Qt::darkGreen);
            pen.setWidth(p.threeD ? 5 : 2);
            line->setPen(pen);
            line->setPointsVisible(true);
            c->addSeries(line);
            line->attachAxis(categories);
            line->attachAxis(axisY);
        }
        // Starting both at 0 keeps the zero line in the picture. Values 20 and 50 give a range of
        // 0 to 55, -10 and -5 give -10 to 0, and an empty or all-zero list gives 0 to 1, so the
        // range never collapses.
        double lo = 0, hi = 0;
        for (double v : p.values) {
            lo = qMin(lo, v);
            hi = qMax(hi, v);
        }
        axisY->setRange(lo, hi > lo ? hi * 1.1 : lo + 1);
    }

    void Render(QPainter* painter, const QRectF& target) override { render(painter, target); }

  protected:
    void mousePressEvent(QMouseEvent* e) override {
        pressed_ = e->position();
        QChartView::mousePressEvent(e);
    }
    // A left-button drag that ends to the left of its start resets the zoom; other releases go to
    // the rubber band. The test is strict, so a click without movement is no reset.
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

} // namespace

} // namespace tarvik

// C linkage keeps the exported name unmangled, so it can be looked up by its plain text once the
// library is loaded. A parent owns the new widget; without one the caller does.
extern "C" Q_DECL_EXPORT tarvik::ChartCanvas* tarvik_create_chart_canvas(QWidget* parent) {
    return new tarvik::ChartView(parent);
}
