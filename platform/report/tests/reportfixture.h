#pragma once

// Helpers of the report tests: in-memory datasets, templates built in code, the text and word
// positions of a PDF as poppler's pdftotext reads them.

#include "platform/data/clientdataset.h"
#include "platform/report/reporttemplate.h"

#include <QRectF>
#include <QStringList>
#include <QVariantList>
#include <memory>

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

} // namespace tarvik::report::testing
