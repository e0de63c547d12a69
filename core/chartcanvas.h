#pragma once

// What the chart library (libtarvik_chart.so beside the client, core/chat/chartcanvas.cpp) gives the
// chart dialog: a view that draws one series at a time. The library is loaded with the first chart
// (chartlibrary.cpp), so that a start of the client loads neither Qt Charts nor the OpenGL libraries
// it pulls in; this header is all the two sides share, and holds no Charts header.

#include <QString>
#include <QStringList>
#include <QVector>

class QChart;
class QPainter;
class QRectF;
class QWidget;

namespace tarvik {

// One series as the dialog shows it: the rows' labels and values, under the chart's title.
struct ChartPicture {
    enum Kind { Bars, Line, Pie };
    Kind kind = Bars;
    QString title;
    QString seriesName; // the legend's name of the value
    QStringList labels;
    QVector<double> values;
    bool threeD = false;
};

class ChartCanvas {
  public:
    virtual ~ChartCanvas() = default;
    // The view, a child of the parent it was made for; the ChartCanvas goes with it. Dragging from top
    // left to bottom right zooms into the area, the other way returns to the whole chart.
    virtual QWidget* widget() = 0;
    virtual QChart* chart() = 0;
    // No series and no axes left, the title and the depth shadow set.
    virtual void Clear(const QString& title, bool threeD) = 0;
    // Clears, then draws the picture's series.
    virtual void Draw(const ChartPicture& picture) = 0;
    // The view drawn into the target rectangle of a painter (a printer's page).
    virtual void Render(QPainter* painter, const QRectF& target) = 0;
};

// The chart library, loaded on first use; null, with the operator's message in *error, when it
// cannot be loaded.
ChartCanvas* CreateChartCanvas(QWidget* parent, QString* error);

// Tests: the library file that CreateChartCanvas loads from here on (a missing one stands for an
// installation without it); an empty name goes back to the client's own.
void SetChartLibraryFile(const QString& file);

} // namespace tarvik

// The one function the library exports.
extern "C" tarvik::ChartCanvas* tarvik_create_chart_canvas(QWidget* parent);
using CreateChartCanvasFunction = tarvik::ChartCanvas* (*)(QWidget* parent);
