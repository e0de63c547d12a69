#pragma once

// The preview window of a report: one page at a time with page navigation, zoom, print and
// export to PDF. The first page shows as soon as it is laid out; the rest follows at once after.
// Every layout (the first page, the rest, a new page setup) reads the rows its links showed when
// the preview was opened, whatever the datasets do since.

#include "platform/report/report.h"
#include "platform/report/reportdata.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace tarvik::report {

class ReportPreview : public QWidget {
    Q_OBJECT
  public:
    // Prepares the report (the first page now, the rest once the window is shown).
    explicit ReportPreview(Report& report, QWidget* parent = nullptr);
    ~ReportPreview() override;

    std::shared_ptr<PreparedReport> Prepared() const { return prepared_; }
    int PageIndex() const { return page_; } // 0-based
    int PageCount() const;
    double Zoom() const { return zoom_; }
    // Finishes the layout of every page now (otherwise it happens on the next event loop turn).
    void FinishPreparing();

    // The toolbar's actions; the buttons call them.
    void FirstPage();
    void PriorPage();
    void NextPage();
    void LastPage();
    void GotoPage(int index);
    void SetZoom(double zoom); // 1.0 = actual size; PageWidth / WholePage fit the window
    static constexpr double PageWidth = -1, WholePage = -2;
    // The next page after the current one (from the first again at the end) with a text that
    // contains text; a message when there is none. Answers whether one was found.
    bool FindText(const QString& text);
    void Find(); // the text of the find box
    // Paper, orientation and margins; the report is laid out again when they change.
    void PageSetup();
    void PrintReport(); // the print dialog, then the printer
    void ExportToPdf(); // asks for a file name
    void ExportToPdf(const QString& fileName);

  private:
    void updatePage();
    double effectiveZoom() const;
    void resizeEvent(QResizeEvent* event) override;

    QPointer<Report> report_;
    std::shared_ptr<const ReportData> data_;
    std::shared_ptr<PreparedReport> prepared_;
    int page_ = 0;
    double zoom_ = 1.0;
    bool pageBorder_ = false;
    QScrollArea* scroll_ = nullptr;
    QLabel* pageView_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageCountLabel_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
};

} // namespace tarvik::report
