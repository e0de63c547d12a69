/*
 * Builds small datasets and templates in code and reads finished reports back as text. Reports are
 * read in two ways: from the prepared pages in memory, or from a PDF file through the external
 * program pdftotext, which has to be installed. ReadPreview joins both, taking one preview through
 * display, print and export so that tests can compare the three.
 */
#include "platform/report/tests/reportfixture.h"

#include "platform/report/reportpreview.h"
#include "platform/testing/ui/scripteddialogs.h"

#include <QApplication>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tarvik::report::testing {

// Columns are split at the colon. Besides s, n and i the type b gives a blob, and a type not known
// here, or none, gives a string of 100. Values are set by position, so a row must not be longer
// than the column list; a shorter one leaves its last fields unset.
std::unique_ptr<ClientDataSet> MakeDataSet(const QString& name, const QStringList& columns,
                                           const QList<QVariantList>& rows) {
    auto ds = std::make_unique<ClientDataSet>(name);
    for (const auto& c : columns) {
        QString field = c.section(u':', 0, 0), type = c.section(u':', 1, 1);
        if (type == "n")
            ds->AddFieldDef(field, FieldType::Bcd);
        else if (type == "i")
            ds->AddFieldDef(field, FieldType::Integer);
        else if (type == "b")
            ds->AddFieldDef(field, FieldType::Blob);
        else
            ds->AddFieldDef(field, FieldType::String, 100);
    }
    // The fields have to be defined before the dataset is created, and rows can be appended only
    // after that.
    ds->CreateDataSet();
    for (const auto& row : rows) {
        ds->Append();
        for (int i = 0; i < row.size(); ++i)
            ds->Fields(i).SetValue(row[i]);
        ds->Post();
    }
    // Appending leaves the cursor on the last row; tests start from the first.
    ds->First();
    return ds;
}

// Leaves kind at its default, which is a memo; other kinds of object set it themselves.
ReportObject Memo(const QString& name, double x, double y, double w, double h, const QString& text,
                  int frame) {
    ReportObject o;
    o.name = name;
    o.x = x;
    o.y = y;
    o.width = w;
    o.height = h;
    o.text = text;
    o.frame = frame;
    return o;
}

Band MakeBand(const QString& name, BandType type, double height, QList<ReportObject> objects) {
    Band b;
    b.name = name;
    b.type = type;
    b.height = height;
    b.objects = std::move(objects);
    return b;
}

namespace {
// Waits up to 60 seconds. If pdftotext is missing, too slow or returns an error, the test is
// marked failed but goes on with empty output, so callers have to cope with an empty result.
QByteArray run(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}
} // namespace

QStringList PdfPages(const QString& pdfFile) {
    QString text = QString::fromUtf8(run({"-layout", pdfFile, "-"}));
    QStringList pages = text.split(u'\f');
    // pdftotext ends each page with a form feed, so two pages split into three parts, the last one
    // blank. One part at most is removed, so a blank last page of the report still counts; empty
    // output gives an empty list.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

QList<PdfWord> PdfWords(const QString& pdfFile) {
    QString html = QString::fromUtf8(run({"-bbox", pdfFile, "-"}));
    QList<PdfWord> words;
    // Starts before the first page, as the first page tag raises it to 0. Words take the number of
    // the page tag last seen, which relies on matches coming in document order.
    int page = -1;
    static const QRegularExpression re(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    auto it = re.globalMatch(html);
    // pdftotext gives boxes in points, 72 to the inch: 144 points become 50.8 mm.
    const double mm = 25.4 / 72.0;
    while (it.hasNext()) {
        auto m = it.next();
        if (m.captured(0).startsWith("<page")) {
            ++page;
            continue;
        }
        PdfWord w;
        w.page = page;
        w.text = m.captured(5);
        w.box = QRectF(QPointF(m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm),
                       QPointF(m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm));
        words.append(w);
    }
    return words;
}

QStringList TrimmedLines(const QString& pageText) {
    QStringList out;
    for (const auto& l : pageText.split(u'\n'))
        if (!l.trimmed().isEmpty()) out << l.trimmed();
    return out;
}

QStringList PageTexts(const PreparedReport& prepared) {
    QStringList pages;
    for (const PreparedPage& page : prepared.pages) {
        QStringList lines;
        for (const PageItem& item : page.items)
            if (!item.text.isEmpty()) lines << item.text;
        // A page without text still adds an entry, an empty one, so positions in the list match
        // page numbers.
        pages << lines.join(u'\n');
    }
    return pages;
}

QList<QStringList> MatchesOnPages(const QStringList& pages, const QRegularExpression& pattern) {
    QList<QStringList> out;
    for (const QString& page : pages) {
        QStringList found;
        for (auto it = pattern.globalMatch(page); it.hasNext();)
            found << it.next().captured(0);
        // Added even when nothing matched, so the result has as many entries as there are pages.
        out << found;
    }
    return out;
}

QList<ReportPreview*> ShownPreviews() {
    QList<ReportPreview*> shown;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* p = qobject_cast<ReportPreview*>(w); p && p->isVisible()) shown << p;
    return shown;
}

PreviewOutput ReadPreview(ReportPreview& preview, tarvik::testing::ScriptedDialogs& dialogs,
                          const QString& folder) {
    PreviewOutput out;
    // Has to come first: the texts shown are read from the prepared pages, and before this the
    // later ones may not be laid out yet.
    preview.FinishPreparing();
    out.shown = PageTexts(*preview.Prepared());
    const QString printed = QDir(folder).filePath(QStringLiteral("printed.pdf"));
    // Queued before PrintReport opens the dialog. The printer is turned to a PDF file before the
    // dialog is accepted, so nothing goes to a real printer. The lambda refers to the local
    // printed, which is still alive because the answer is given during PrintReport.
    dialogs.expectModal(QStringLiteral("QPrintDialog"), [&](QDialog& d) {
        auto& p = static_cast<QPrintDialog&>(d);
        p.printer()->setOutputFormat(QPrinter::PdfFormat);
        p.printer()->setOutputFileName(printed);
        p.done(QDialog::Accepted);
    });
    preview.PrintReport();
    out.printed = PdfPages(printed);
    const QString exported = QDir(folder).filePath(QStringLiteral("exported.pdf"));
    // With a path given, the export needs no save dialog, so no answer is queued for one.
    preview.ExportToPdf(exported);
    out.exported = PdfPages(exported);
    return out;
}

} // namespace tarvik::report::testing
