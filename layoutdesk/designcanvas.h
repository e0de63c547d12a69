#pragma once

// The design surface: the page's bands one under another, each with its title strip, and their
// objects. A click selects a band or an object; dragging moves an object, its lower right handle
// resizes it, and a band's lower edge sets the band's height. Lengths snap to half millimetres.

#include "platform/report/reporttemplate.h"

#include <QWidget>

namespace tarvik::layoutdesk {

class DesignCanvas : public QWidget {
    Q_OBJECT
  public:
    explicit DesignCanvas(report::ReportTemplate& tmpl, QWidget* parent = nullptr);

    static constexpr int TitleHeight = 16; // pixels of a band's title strip
    double pxPerMm() const { return 96.0 / 25.4 * zoom_; }
    void setZoom(double zoom);

    int selectedBand() const { return band_; }
    int selectedObject() const { return object_; } // -1: the band itself
    void select(int band, int object = -1);

    // Geometry in widget pixels, for painting and for tests that drive the mouse.
    QRect bandRect(int band) const; // the band's area below its title strip
    QRect objectRect(int band, int object) const;
    QSize sizeHint() const override;

  signals:
    void selectionChanged();
    void changed(); // the template was edited here

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    enum class Drag { None, Move, Resize, BandHeight };
    int bandTop(int band) const; // top of the band's title strip
    double snap(double mm) const { return qRound(mm * 2) / 2.0; }

    report::ReportTemplate& tmpl_;
    double zoom_ = 1.0;
    int band_ = -1, object_ = -1;
    Drag drag_ = Drag::None;
    QPoint pressPos_;
    QRectF startGeometry_; // of the dragged object (mm) or the band's height in height()
    bool moved_ = false;
};

} // namespace tarvik::layoutdesk
