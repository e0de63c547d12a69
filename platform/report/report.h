#pragma once

// The report component: a template, the data links and variables it reads, and the prepared
// pages that preview, printer and PDF file all paint through paintPage, so that the three show
// the same thing.

#include "platform/report/reporttemplate.h"

#include <QHash>
#include <QImage>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QWidget;

namespace tarvik {
class ChosenPrinter;
class ClientDataSet;
}

namespace tarvik::report {

class ReportData;

// A named link from templates to a dataset. Templates name it by its alias, or by its object
// name when the alias is empty. Field labels are what the designer shows for each field.
class DataLink : public QObject {
    Q_OBJECT
  public:
    explicit DataLink(const QString& name, QObject* parent = nullptr) : QObject(parent) {
        setObjectName(name);
    }
    QString Alias;
    QPointer<ClientDataSet> DataSet;
    QMap<QString, QString> FieldLabels; // field name -> label
    QString name() const { return Alias.isEmpty() ? objectName() : Alias; }
};

// One thing drawn on a prepared page; rect in millimetres from the paper's top left corner.
struct PageItem {
    const ReportObject* object = nullptr; // style (owned by the prepared report's template copy)
    QRectF rect;
    QString text;            // evaluated text (memo, barcode, rich text as HTML); "√" for a ticked box
    QByteArray image;        // a picture read from a field
    bool totalPages = false; // text holds the placeholder of the page count
};

struct PreparedPage {
    std::vector<PageItem> items;
};

class PreparedReport {
  public:
    std::shared_ptr<const ReportTemplate> tmpl;
    std::vector<PreparedPage> pages;
    bool complete = true; // false: preparation stopped after the first pages
    int pageCount() const { return int(pages.size()); }
    double pageWidth() const { return tmpl->page.pageWidth(); }
    double pageHeight() const { return tmpl->page.pageHeight(); }
    // Paints page index (0-based) with pxPerMm device pixels per millimetre, origin at the
    // painter's current origin.
    void paintPage(QPainter& painter, int index, double pxPerMm) const;
    // Writes every page to a PDF file; ReportError when the file cannot be written.
    void exportToPdf(const QString& fileName) const;
    // Prints pages from..to (1-based, inclusive; 0 = all) on the printer chosen (printerlibrary.h).
    void print(ChosenPrinter& printer, int from = 0, int to = 0) const;
    // Page index rendered into an image at dpi dots per inch (white paper).
    QImage renderPage(int index, double dpi) const;
};

// The frame sides and the diagonal of an object around r, drawn with the painter's pen (the
// engine's pages and the designer's surface draw frames the same way).
void PaintFrameLines(QPainter& painter, int frame, Diagonal diagonal, const QRectF& r);

class Report : public QObject {
    Q_OBJECT
  public:
    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    ReportTemplate& Template() { return tmpl_; }
    const ReportTemplate& Template() const { return tmpl_; }
    void SetTemplate(const ReportTemplate& t) { tmpl_ = t; }
    // Loads a template file; ReportError (naming the file) when it cannot be read. The template
    // held before stays when loading fails.
    void LoadFromFile(const QString& fileName);
    QString FileName() const { return fileName_; }

    // Data links: the registered link objects (not owned; a host's components) and links set by
    // alias. A template name resolves to SetDataSet's entries first, then the links.
    void AddDataLink(DataLink* link);
    QList<DataLink*> DataLinks() const;
    void SetDataSet(const QString& alias, ClientDataSet* dataSet);
    ClientDataSet* FindDataSet(const QString& alias) const;

    // Report variables: a value set here wins over the template's default.
    void SetVariable(const QString& name, const QString& value);
    QString Variable(const QString& name) const;
    const QMap<QString, QString>& Variables() const { return variables_; }

    Band* FindBand(const QString& name) { return tmpl_.findBand(name); }
    ReportObject* FindObject(const QString& name) { return tmpl_.findObject(name); }
    // Hides or shows a band by name; false when the template has no such band.
    bool SetBandVisible(const QString& name, bool visible);

    // The amount in Chinese capital money (DX); the client installs its money text routine.
    static void SetMoneyTextFunction(std::function<QString(double)> f);
    static QString MoneyText(double amount);

    // Lays the bands out over the data. maxPages > 0 stops after that many pages (the result is
    // then marked incomplete). The datasets' cursors are not moved.
    std::shared_ptr<PreparedReport> Prepare(int maxPages = 0) const;
    // The same over rows taken before (TakeData); a link they do not hold is read as it stands now.
    std::shared_ptr<PreparedReport> Prepare(const ReportData& data, int maxPages = 0) const;
    // The rows of every link the template reads, as the datasets show them now: the rows that pass
    // their filters, in their order, and where their cursors stand (reportdata.h).
    std::shared_ptr<const ReportData> TakeData() const;

    // The preview window (not modal; deletes itself when closed). Prepares the report over the
    // rows as they stand when it is asked for.
    QWidget* ShowReport(QWidget* parent = nullptr);
    // Grid reports draw a border around the preview pages.
    bool PreviewPageBorder = false;

  private:
    ReportTemplate tmpl_;
    QString fileName_;
    QList<QPointer<DataLink>> links_;
    QMap<QString, QPointer<ClientDataSet>> dataSets_; // lower-case alias
    QMap<QString, QString> variables_;
};

} // namespace tarvik::report
