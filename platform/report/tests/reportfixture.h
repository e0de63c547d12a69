#pragma once

// Helpers of the report tests: in-memory datasets, templates built in code, the text and word
// positions of a PDF as poppler's pdftotext reads them.

#include "platform/data/clientdataset.h"
#include "platform/report/reporttemplate.h"

#include <QRectF>
#include <QRegularExpression>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace tarvik::testing {
class ScriptedDialogs;
}

namespace tarvik::report {
class PreparedReport;
class ReportPreview;
} // namespace tarvik::report

namespace tarvik::report::testing {

// A dataset with the given columns ("name:type", type s = string, n = numeric, i = integer)
// and rows.
std::unique_ptr<ClientDataSet> MakeDataSet(const QString& name, const QStringList& columns,
                                           const QList<QVariantList>& rows);

ReportObject Memo(const QString& name, double x, double y, double w, double h, const QString& text,
                  int frame = 0);
Band MakeBand(const QString& name, BandType type, double height, QList<ReportObject> objects = {});

// pdftotext -layout: one entry per page.
QStringList PdfPages(const QString& pdfFile);
// pdftotext -bbox: every word with its box in millimetres, page by page.
struct PdfWord {
    int page = 0; // 0-based
    QString text;
    QRectF box;
};
QList<PdfWord> PdfWords(const QString& pdfFile);
// Lines of a page text with their leading and trailing blanks removed, empty lines dropped.
QStringList TrimmedLines(const QString& pageText);

// The texts of each prepared page, one entry per page, one line per item.
QStringList PageTexts(const PreparedReport& prepared);

// Everything a preview puts out, page by page, once it has laid out every page: what it shows,
// what its print writes (printed to a PDF file in folder, the print dialog answered on dialogs)
// and what its export writes (to another PDF file there). The PDF texts as pdftotext reads them.
struct PreviewOutput {
    QStringList shown, printed, exported;
    // The three with their names ("shown", "printed", "exported").
    QList<std::pair<const char*, QStringList>> named() const {
        return {{"shown", shown}, {"printed", printed}, {"exported", exported}};
    }
};
PreviewOutput ReadPreview(ReportPreview& preview, tarvik::testing::ScriptedDialogs& dialogs,
                          const QString& folder);
// The preview windows shown now.
QList<ReportPreview*> ShownPreviews();

// The texts on each page that match pattern, page by page.
QList<QStringList> MatchesOnPages(const QStringList& pages, const QRegularExpression& pattern);

} // namespace tarvik::report::testing
