/*
 * Checks DocxTemplate from end to end against a small Word package that the fixture writes anew
 * for each test. A test opens the package, changes text, rows, merges or alignment, and looks at
 * the result in memory; after saving, it checks the document through pandoc, the raw XML or a
 * second DocxTemplate. The template's table has three rows (captions, line placeholders, total),
 * and the row numbers in the tests count from 0 in that layout, so a change to DocumentXml()
 * shifts what they expect. The first test also needs pandoc to run.
 */
#include "officetestutil.h"
#include "platform/office/docxtemplate.h"
#include "platform/office/zipfile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// The XML declaration has to be the very first characters of a part, so the raw string starts with
// it and not with a line break.
const char* kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
const char* kRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)";

// The runs are put in by the second arg(), after the width, so a "%1" within them is left alone.
// Widths of type dxa are twentieths of a point: 2000 is 100 points, the same as the table's grid
// columns.
QString cell(const QString& runs, int width = 2000) {
    return QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"%1\" w:type=\"dxa\"/></w:tcPr><w:p>%2</w:p></w:tc>")
        .arg(width)
        .arg(runs);
}
// Escaping turns "<#rq>" into "&lt;#rq&gt;", so a placeholder is text in the XML and not a tag.
// Spaces are marked as preserved because a run may begin or end with one.
QString run(const QString& text, bool bold = false) {
    return QStringLiteral("<w:r>%1<w:t xml:space=\"preserve\">%2</w:t></w:r>")
        .arg(bold ? QStringLiteral("<w:rPr><w:b/></w:rPr>") : QString(), text.toHtmlEscaped());
}

// A declaration form as an editor leaves it: the customer's name placeholder split over three runs
// (the editor broke it at a spelling mark and a change of look), a date placeholder in one run,
// and a table with a caption row, a row of line placeholders and a total row.
QByteArray DocumentXml() {
    QString body;
    // The pieces "<#kh", "x" and "m>" make up khxm. The last run goes on with the whole
    // placeholder <#rq>, so one run both ends a placeholder and holds another.
    body += QStringLiteral("<w:p>") + run(QStringLiteral("客户：")) + run(QStringLiteral("<#kh")) +
            QStringLiteral("<w:proofErr w:type=\"spellStart\"/>") + run(QStringLiteral("x"), true) +
            run(QStringLiteral("m>，签署日期 <#rq>。")) + QStringLiteral("</w:p>");
    // No test gives bz a value; it shows what becomes of a placeholder left unfilled.
    body += QStringLiteral("<w:p>") + run(QStringLiteral("未知 <#bz> 保留")) + QStringLiteral("</w:p>");
    body += QStringLiteral("<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/><w:gridCol "
                           "w:w=\"2000\"/></w:tblGrid>");
    body += QStringLiteral("<w:tr>") + cell(run(QStringLiteral("车型"), true)) +
            cell(run(QStringLiteral("数量"), true)) + cell(run(QStringLiteral("金额"), true)) +
            QStringLiteral("</w:tr>");
    // The row that fillTableRows() works on, at index 1. Its sl placeholder is split as well, this
    // time inside a table cell.
    body += QStringLiteral("<w:tr>") + cell(run(QStringLiteral("<#cx>"))) +
            cell(run(QStringLiteral("<#")) + run(QStringLiteral("sl>"))) +
            cell(run(QStringLiteral("<#je>"))) + QStringLiteral("</w:tr>");
    // The middle cell has a run with empty text, which the alignment test uses as a cell without
    // content.
    body += QStringLiteral("<w:tr>") + cell(run(QStringLiteral("合计"))) + cell(run(QString())) +
            cell(run(QStringLiteral("<#hj>"))) + QStringLiteral("</w:tr></w:tbl>");
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
               "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
               "<w:body>%1<w:sectPr/></w:body></w:document>")
        .arg(body)
        .toUtf8();
}

// Holds a temporary folder, removed with everything in it when the test ends, and the path of the
// template in it. Tests save their results there too.
class DocxTemplateTest : public ::testing::Test {
  protected:
    // A failed ASSERT here keeps the test body from running, so no test works on a half-written
    // template.
    void SetUp() override {
        templ_ = dir_.filePath(QStringLiteral("试驾声明.docx"));
        ZipWriter z(templ_);
        ASSERT_TRUE(z.add(QStringLiteral("[Content_Types].xml"), kContentTypes));
        ASSERT_TRUE(z.add(QStringLiteral("_rels/.rels"), kRels));
        ASSERT_TRUE(z.add(QStringLiteral("word/document.xml"), DocumentXml()));
        ASSERT_TRUE(z.close());
    }
    // Gives the document's plain text as a separate program reads it. Without wrapping, a
    // paragraph stays on one line and a search for a whole sentence cannot fail at a line break.
    // The helper returns a value, so it has to use EXPECT: ASSERT works only in void functions.
    QString pandoc(const QString& file) {
        bool ok = false;
        const QString out = RunTool(
            QStringLiteral("pandoc"),
            {QStringLiteral("-t"), QStringLiteral("plain"), QStringLiteral("--wrap=none"), file}, &ok);
        EXPECT_TRUE(ok);
        return out;
    }
    QTemporaryDir dir_;
    QString templ_;
};

} // namespace

TEST_F(DocxTemplateTest, FillsSplitPlaceholdersAndTableRowsAndReadsBackInPandoc) {
    DocxTemplate doc;
    QString error;
    ASSERT_TRUE(doc.open(templ_, &error)) << error.toStdString();
    // Names are listed in document order, body text before the table, with the split ones joined.
    EXPECT_EQ(
        doc.placeholders(),
        (QStringList{QStringLiteral("khxm"), QStringLiteral("rq"), QStringLiteral("bz"), QStringLiteral("cx"),
                     QStringLiteral("sl"), QStringLiteral("je"), QStringLiteral("hj")}));
    // The ampersand and angle brackets are there on purpose: put in unescaped, they would break
    // the XML, and pandoc must show them unchanged.
    doc.setValue(QStringLiteral("khxm"), QStringLiteral("张三 & <李四>"));
    doc.setValue(QStringLiteral("rq"), QStringLiteral("2024年05月17日"));
    doc.setValue(QStringLiteral("hj"), QStringLiteral("360000.00"));
    ASSERT_EQ(doc.tableCount(), 1);
    // Two records take the place of the one template row, so they stand at rows 1 and 2 and the
    // total row moves from 2 to 3.
    doc.fillTableRows(0, 1,
                      {{{QStringLiteral("cx"), QStringLiteral("朗逸")},
                        {QStringLiteral("sl"), QStringLiteral("2")},
                        {QStringLiteral("je"), QStringLiteral("200000.00")}},
                       {{QStringLiteral("cx"), QStringLiteral("帕萨特")},
                        {QStringLiteral("sl"), QStringLiteral("1")},
                        {QStringLiteral("je"), QStringLiteral("160000.00")}}});
    doc.appendTableRow(0, {QStringLiteral("备注：含购置税"), QString(), QString()});
    // Row 4 is the row just appended; its cells 0 to 2 become one.
    doc.mergeCells(0, 4, 0, 2);
    // Captions, two filled rows, total and the appended row: 1 + 2 + 1 + 1 = 5.
    EXPECT_EQ(doc.rowCount(0), 5);
    EXPECT_EQ(doc.rowTexts(0, 1),
              (QStringList{QStringLiteral("朗逸"), QStringLiteral("2"), QStringLiteral("200000.00")}));
    EXPECT_EQ(doc.rowTexts(0, 2),
              (QStringList{QStringLiteral("帕萨特"), QStringLiteral("1"), QStringLiteral("160000.00")}));
    EXPECT_EQ(doc.columnCount(0, 4), 1);
    // The names given by setValue() and those of the filled rows are gone; only the one without a
    // value is left.
    EXPECT_EQ(doc.placeholders(), QStringList{QStringLiteral("bz")});

    const QString out = dir_.filePath(QStringLiteral("out/张三试驾声明.docx"));
    // The result gets a folder to itself, apart from the template, so that the files in it can be
    // counted at the end.
    QDir().mkpath(dir_.filePath(QStringLiteral("out")));
    ASSERT_TRUE(doc.saveAs(out, &error)) << error.toStdString();
    const QString text = pandoc(out);
    EXPECT_TRUE(text.contains(QStringLiteral("客户：张三 & <李四>，签署日期 2024年05月17日。")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("未知 <#bz> 保留"))) << text.toStdString();
    for (const QString& s :
         {QStringLiteral("朗逸"), QStringLiteral("帕萨特"), QStringLiteral("200000.00"),
          QStringLiteral("160000.00"), QStringLiteral("360000.00"), QStringLiteral("备注：含购置税")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("<#cx>")));
    // The merged row spans the three grid columns.
    ZipReader z(out);
    // Pandoc's plain text does not tell whether cells were merged, so the span is looked up in the
    // XML.
    const QString xml = QString::fromUtf8(z.read(QStringLiteral("word/document.xml")));
    EXPECT_TRUE(xml.contains(QStringLiteral("gridSpan w:val=\"3\""))) << xml.toStdString();
    // Hidden files count too, so a temporary file left beside the result would show up here.
    EXPECT_EQ(QDir(dir_.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(DocxTemplateTest, VerticalMergeAndEmptyTableFill) {
    DocxTemplate doc;
    ASSERT_TRUE(doc.open(templ_));
    // No records means that the template row goes and nothing replaces it: 3 - 1 = 2 rows,
    // captions and total.
    doc.fillTableRows(0, 1, {});
    EXPECT_EQ(doc.rowCount(0), 2);
    doc.appendTableRow(0, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Column 0, rows 1 to 2: the total row and the one just appended. The upper cell leads, and
    // the "a" of the lower one is dropped, as the row texts show.
    doc.mergeCellsVertically(0, 0, 1, 2);
    EXPECT_EQ(doc.rowTexts(0, 2), (QStringList{QString(), QStringLiteral("b"), QStringLiteral("c")}));
    const QString out = dir_.filePath(QStringLiteral("v.docx"));
    ASSERT_TRUE(doc.saveAs(out));
    ZipReader z(out);
    const QString xml = QString::fromUtf8(z.read(QStringLiteral("word/document.xml")));
    // Two marks for two merged cells, one that starts the merge and one that continues it.
    EXPECT_EQ(xml.count(QStringLiteral("vMerge")), 2);
    EXPECT_TRUE(xml.contains(QStringLiteral("vMerge w:val=\"restart\"")));
}

TEST_F(DocxTemplateTest, MissingOrBrokenTemplatesGiveAMessageAndWriteNothing) {
    const QString broken = dir_.filePath(QStringLiteral("broken.docx"));
    {
        // The inner block closes the file before the loop opens it as a template, so the text is
        // on disk by then.
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a document");
    }
    // A file that is absent and one that is no zip archive must fail alike: open() names the
    // template file in its message, and a later saveAs() refuses and creates nothing.
    for (const QString& t : {dir_.filePath(QStringLiteral("missing.docx")), broken}) {
        DocxTemplate doc;
        QString error;
        EXPECT_FALSE(doc.open(t, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("模板文件"))) << error.toStdString();
        const QString out = dir_.filePath(QStringLiteral("never.docx"));
        EXPECT_FALSE(doc.saveAs(out, &error));
        EXPECT_FALSE(QFile::exists(out));
    }
    // A target folder that does not exist: a message, and nothing left behind.
    DocxTemplate doc;
    ASSERT_TRUE(doc.open(templ_));
    QString error;
    EXPECT_FALSE(doc.saveAs(dir_.filePath(QStringLiteral("no/such/folder/x.docx")), &error));
    EXPECT_FALSE(error.isEmpty());
}

// Works on the total row, which is still at index 2 because no rows are filled here.
TEST_F(DocxTemplateTest, CellAlignmentIsWrittenInSchemaOrderAndReadBack) {
    DocxTemplate doc;
    ASSERT_TRUE(doc.open(templ_));
    // A cell without any alignment reads as no flags, not as left or top.
    EXPECT_EQ(doc.cellAlignment(0, 2, 1), Qt::Alignment());
    doc.setCellAlignment(0, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);
    doc.setCellAlignment(0, 2, 2, Qt::AlignRight);
    doc.setCellAlignment(0, 2, 2, Qt::AlignBottom); // the horizontal part stays
    doc.setCellAlignment(0, 9, 0, Qt::AlignLeft);   // no such row: nothing
    EXPECT_EQ(doc.cellAlignment(0, 2, 1), Qt::AlignLeft | Qt::AlignVCenter);
    // The second call gave only a vertical flag, so AlignRight from the first must still be there.
    EXPECT_EQ(doc.cellAlignment(0, 2, 2), Qt::AlignRight | Qt::AlignBottom);
    const QString out = dir_.filePath(QStringLiteral("a.docx"));
    ASSERT_TRUE(doc.saveAs(out));
    ZipReader z(out);
    const QString xml = QString::fromUtf8(z.read(QStringLiteral("word/document.xml")));
    // The paragraph's properties come first in it; the cell's vAlign after its width.
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr>"))) << xml.toStdString();
    // Matches only when vAlign directly follows the width and closes the cell's properties;
    // finding the tag somewhere in the cell would not prove the order.
    EXPECT_TRUE(xml.contains(QRegularExpression(QStringLiteral("<w:tcW [^>]*/><w:vAlign w:val=\"center\"/></w:tcPr>"))))
        << xml.toStdString();
    // Reading with a fresh object shows that the alignment came from the saved file and not from
    // the memory of the first one.
    DocxTemplate back;
    ASSERT_TRUE(back.open(out));
    EXPECT_EQ(back.cellAlignment(0, 2, 1), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(back.cellAlignment(0, 2, 2), Qt::AlignRight | Qt::AlignBottom);
}
