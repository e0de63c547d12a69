/*
 * Fills a .docx template by editing its XML trees in memory and writing a new package. open()
 * reads the zip entries, parsing the body, headers and footers into DOM documents and keeping the
 * rest as bytes. The table methods then change the body tree at once, while values from setValue()
 * wait in a map. saveAs() puts those values into copies of the trees and writes the entries in
 * their original order to a temporary file, which then takes the target's place. open() has to
 * come first: it discards earlier values, and the table methods do nothing without a body part.
 */
#include "platform/office/docxtemplate.h"

#include "platform/office/spreadsheet.h"
#include "platform/office/zipfile.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tarvik {

namespace {

// The document XML is handled without namespace processing, so that it is written back with its
// declarations as they were; word-processing elements carry the "w:" prefix that editors write.
QString w(const QString& localName) {
    return QStringLiteral("w:") + localName;
}

// Looks at direct children only, so the rows and cells of a table nested in a cell do not mix with
// those of the outer table.
QList<QDomElement> childrenNamed(const QDomElement& parent, const QString& localName) {
    QList<QDomElement> out;
    const QString tag = w(localName);
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.tagName() == tag) out << e;
    return out;
}

// Matches at any depth, in document order. QDomNodeList is live, so copying it into a QList lets
// callers change the tree while they walk the result.
QList<QDomElement> descendants(const QDomNode& root, const QString& localName) {
    QList<QDomElement> out;
    const QDomNodeList list = root.toElement().isNull() ? root.toDocument().elementsByTagName(w(localName))
                                                        : root.toElement().elementsByTagName(w(localName));
    for (int i = 0; i < list.size(); ++i)
        out << list.at(i).toElement();
    return out;
}

// The text elements of a paragraph in reading order (runs inside hyperlinks and smart tags too).
QList<QDomElement> textElements(const QDomElement& paragraph) {
    return descendants(paragraph, QStringLiteral("t"));
}

// A QDomElement is a handle to a shared node, so changing this by-value parameter changes the
// caller's tree.
void setText(QDomElement t, const QString& text) {
    while (!t.firstChild().isNull())
        t.removeChild(t.firstChild());
    t.appendChild(t.ownerDocument().createTextNode(text));
    // Without this attribute a word processor may drop spaces at the ends of the text, such as the
    // one left in " end" once a placeholder before it is cut.
    t.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
}

// Replaces the placeholders of one paragraph whose name `lookup` knows; a placeholder split over
// several text elements is written into the first of them and cut from the others.
template <typename Lookup> void replaceInParagraph(const QDomElement& paragraph, const Lookup& lookup) {
    const QList<QDomElement> ts = textElements(paragraph);
    if (ts.isEmpty()) return;
    QStringList texts;
    QString all;
    for (const QDomElement& t : ts) {
        texts << t.text();
        all += texts.last();
    }
    // The joined text is tested because the "<#" mark itself may be split between two elements.
    if (!all.contains(QLatin1String("<#"))) return;
    // The name may not contain angle brackets. It is trimmed before the lookup, so "<# khxm >" and
    // "<#khxm>" ask for the same value.
    static const QRegularExpression re(QStringLiteral("<#([^<>]*)>"));
    struct Hit {
        int start, end;
        QString value;
    };
    // All hits are collected before any text changes, so a value that itself contains "<#...>" is
    // not expanded in this pass. Names the lookup does not know stay in the text, where a later
    // pass can fill them.
    QVector<Hit> hits;
    for (auto it = re.globalMatch(all); it.hasNext();) {
        const auto m = it.next();
        bool found = false;
        const QString value = lookup(m.captured(1).trimmed(), &found);
        if (found) hits.append({int(m.capturedStart()), int(m.capturedEnd()), value});
    }
    if (hits.isEmpty()) return;
    // Offsets of each element in the joined text.
    QVector<int> starts;
    int pos = 0;
    for (const QString& t : texts) {
        starts << pos;
        pos += t.size();
    }
    // Gives the last element that starts at or before the offset: with starts 0, 9 and 11, offset
    // 10 lies in element 1.
    auto elementAt = [&](int offset) {
        int i = int(starts.size()) - 1;
        while (i > 0 && starts[i] > offset)
            --i;
        // An offset at the end of one element belongs to the next non-empty one.
        while (i + 1 < starts.size() && offset >= starts[i] + texts[i].size() && starts[i + 1] <= offset)
            ++i;
        return i;
    };
    // Hits are handled from last to first, so the offsets of the earlier ones stay right. For
    // "Name <#kh", "xm" and "> end" the starts are 0, 9 and 11 and the hit runs from 5 to 12. That
    // gives first 0, last 2, a = 5 and b = 1, and the value "Li" leaves "Name Li", "" and " end".
    for (int h = int(hits.size()) - 1; h >= 0; --h) {
        const Hit& hit = hits[h];
        const int first = elementAt(hit.start), last = elementAt(hit.end - 1);
        const int a = hit.start - starts[first], b = hit.end - starts[last];
        if (first == last) {
            texts[first] = texts[first].left(a) + hit.value + texts[first].mid(b);
        } else {
            texts[first] = texts[first].left(a) + hit.value;
            for (int i = first + 1; i < last; ++i)
                texts[i].clear();
            texts[last] = texts[last].mid(b);
        }
    }
    // Elements whose text did not change are not rewritten, so they keep their attributes as read.
    for (int i = 0; i < ts.size(); ++i)
        if (texts[i] != ts[i].text()) setText(ts[i], texts[i]);
}

// Takes paragraphs at any depth, so the text of a table nested in the cell is included, one line
// per paragraph.
QString cellText(const QDomElement& cell) {
    QStringList paras;
    for (const QDomElement& p : descendants(cell, QStringLiteral("p"))) {
        QString s;
        for (const QDomElement& t : textElements(p))
            s += t.text();
        paras << s;
    }
    return paras.join(QLatin1Char('\n'));
}

// Puts text into a cell's first paragraph, keeping the first run's look; other paragraphs go.
void writeCellText(QDomElement cell, const QString& text) {
    QList<QDomElement> paras = childrenNamed(cell, QStringLiteral("p"));
    QDomDocument doc = cell.ownerDocument();
    if (paras.isEmpty()) {
        QDomElement p = doc.createElement(QStringLiteral("w:p"));
        cell.appendChild(p);
        paras << p;
    }
    for (int i = 1; i < paras.size(); ++i)
        cell.removeChild(paras[i]);
    QDomElement p = paras.first();
    QList<QDomElement> runs = childrenNamed(p, QStringLiteral("r"));
    QDomElement run;
    if (runs.isEmpty()) {
        run = doc.createElement(QStringLiteral("w:r"));
        p.appendChild(run);
    } else {
        run = runs.first();
        // Only the w:t children of the first run are taken out; its w:rPr stays and gives the new
        // text its font and size.
        for (int i = 1; i < runs.size(); ++i)
            p.removeChild(runs[i]);
        for (const QDomElement& t : childrenNamed(run, QStringLiteral("t")))
            run.removeChild(t);
    }
    QDomElement t = doc.createElement(QStringLiteral("w:t"));
    run.appendChild(t);
    setText(t, text);
}

// Gives a null element when there is no such child. Reading an attribute of a null element yields
// an empty string, which cellAlignment() relies on.
QDomElement firstChild(const QDomElement& parent, const QString& localName) {
    const QList<QDomElement> list = childrenNamed(parent, localName);
    return list.isEmpty() ? QDomElement() : list.first();
}

// A missing, unreadable or non-positive gridSpan counts as 1, the width of a plain cell.
int spanOf(const QDomElement& properties) {
    const QDomElement gs = firstChild(properties, QStringLiteral("gridSpan"));
    return gs.isNull() ? 1 : qMax(1, gs.attribute(QStringLiteral("w:val")).toInt());
}

// Creates the element when it is missing, so a call can change the tree. The schema wants tcPr
// first in the cell, which is why only the first child element is checked.
QDomElement cellProperties(QDomElement cell) {
    QDomElement pr = cell.firstChildElement();
    if (pr.isNull() || pr.tagName() != QLatin1String("w:tcPr")) {
        QDomElement created = cell.ownerDocument().createElement(QStringLiteral("w:tcPr"));
        cell.insertBefore(created, cell.firstChild());
        return created;
    }
    return pr;
}

} // namespace

// Table, row and column numbers count from 0 and are looked up in the tree anew on each call, so
// they shift once rows or cells are added or removed. A number out of range gives an empty list or
// a null element.
struct DocxTemplate::Data {
    QString templateFile;
    QStringList entries;
    QMap<QString, QByteArray> raw;     // entries kept as read
    QMap<QString, QDomDocument> parts; // document, headers, footers
    QMap<QString, QString> values;
    // operator[] inserts an empty document when none is loaded, after which isOpen() would answer
    // true. Callers therefore check isOpen() first.
    QDomDocument& body() { return parts[QStringLiteral("word/document.xml")]; }
    // Nested tables count too, in document order: the first table inside a cell of table 0 is
    // table 1.
    QList<QDomElement> tables() { return descendants(body(), QStringLiteral("tbl")); }
    QList<QDomElement> rows(int table) {
        const QList<QDomElement> t = tables();
        return table >= 0 && table < t.size() ? childrenNamed(t[table], QStringLiteral("tr"))
                                              : QList<QDomElement>();
    }
    // `col` is the position among the row's cell elements, not a grid column: a cell spanning
    // three grid columns counts once.
    QDomElement cell(int table, int row, int col) {
        const QList<QDomElement> r = rows(table);
        if (row < 0 || row >= r.size()) return {};
        const QList<QDomElement> c = childrenNamed(r[row], QStringLiteral("tc"));
        return col >= 0 && col < c.size() ? c[col] : QDomElement();
    }
};

DocxTemplate::DocxTemplate() : d(std::make_unique<Data>()) {}
DocxTemplate::~DocxTemplate() = default;

bool DocxTemplate::isOpen() const {
    return d->parts.contains(QStringLiteral("word/document.xml"));
}

bool DocxTemplate::open(const QString& templateFile, QString* error) {
    *d = Data();
    d->templateFile = templateFile;
    // Clears what was loaded so far, so that a failure halfway does not leave a partly read
    // template that counts as open.
    auto fail = [&](const QString& why) {
        *d = Data();
        if (error) *error = why;
        return false;
    };
    if (!QFileInfo::exists(templateFile))
        return fail(QStringLiteral("模板文件【%1】不存在！").arg(templateFile));
    ZipReader zip(templateFile);
    if (!zip.isOpen() || !zip.contains(QStringLiteral("word/document.xml")))
        return fail(QStringLiteral("模板文件【%1】无法读取！").arg(templateFile));
    // "word/header2.xml" matches and is parsed; "word/styles.xml" does not and is passed through
    // as bytes.
    static const QRegularExpression xmlPart(QStringLiteral("^word/(document|header\\d*|footer\\d*)\\.xml$"));
    for (const QString& name : zip.entryNames()) {
        bool ok = false;
        const QByteArray data = zip.read(name, &ok);
        if (!ok) return fail(QStringLiteral("模板文件【%1】无法读取！").arg(templateFile));
        d->entries << name;
        if (xmlPart.match(name).hasMatch()) {
            QDomDocument doc;
            if (!doc.setContent(data, false))
                return fail(QStringLiteral("模板文件【%1】无法读取！").arg(templateFile));
            d->parts.insert(name, doc);
        } else {
            d->raw.insert(name, data);
        }
    }
    return true;
}

// The value is only stored here. saveAs() applies it to copies, so rowTexts() keeps showing the
// placeholder even after saving.
void DocxTemplate::setValue(const QString& name, const QString& value) {
    d->values.insert(name, value);
}

void DocxTemplate::setValues(const QMap<QString, QString>& values) {
    for (auto it = values.begin(); it != values.end(); ++it)
        d->values.insert(it.key(), it.value());
}

int DocxTemplate::tableCount() const {
    return isOpen() ? int(d->tables().size()) : 0;
}

int DocxTemplate::rowCount(int table) const {
    return isOpen() ? int(d->rows(table).size()) : 0;
}

int DocxTemplate::columnCount(int table, int row) const {
    const QList<QDomElement> r = isOpen() ? d->rows(table) : QList<QDomElement>();
    return row >= 0 && row < r.size() ? int(childrenNamed(r[row], QStringLiteral("tc")).size()) : 0;
}

QStringList DocxTemplate::rowTexts(int table, int row) const {
    QStringList out;
    const QList<QDomElement> r = isOpen() ? d->rows(table) : QList<QDomElement>();
    if (row < 0 || row >= r.size()) return out;
    for (const QDomElement& c : childrenNamed(r[row], QStringLiteral("tc")))
        out << cellText(c);
    return out;
}

void DocxTemplate::fillTableRows(int table, int templateRow, const QVector<QMap<QString, QString>>& records) {
    const QList<QDomElement> r = isOpen() ? d->rows(table) : QList<QDomElement>();
    if (templateRow < 0 || templateRow >= r.size()) return;
    // The model row stays as the anchor until all copies stand directly above it, which keeps them
    // in record order. With templateRow 1 and three records, the copies become rows 1 to 3 and the
    // old row 2 becomes row 4.
    QDomElement model = r[templateRow];
    QDomNode parent = model.parentNode();
    for (const QMap<QString, QString>& record : records) {
        QDomElement copy = model.cloneNode(true).toElement();
        // A name the record lacks stays in the copy as a placeholder and can still get its value
        // from setValue() on saving.
        for (const QDomElement& p : descendants(copy, QStringLiteral("p")))
            replaceInParagraph(p, [&record](const QString& name, bool* found) {
                *found = record.contains(name);
                return record.value(name);
            });
        parent.insertBefore(copy, model);
    }
    parent.removeChild(model);
}

// The last row supplies the number of cells and their look, so a table without rows is left alone.
void DocxTemplate::appendTableRow(int table, const QStringList& cells) {
    const QList<QDomElement> r = isOpen() ? d->rows(table) : QList<QDomElement>();
    if (r.isEmpty()) return;
    QDomElement copy = r.last().cloneNode(true).toElement();
    const QList<QDomElement> cs = childrenNamed(copy, QStringLiteral("tc"));
    for (int c = 0; c < cs.size(); ++c) {
        // A copied cell must not continue a vertical merge of the row above.
        QDomElement pr = cellProperties(cs[c]);
        for (const QDomElement& vm : childrenNamed(pr, QStringLiteral("vMerge")))
            pr.removeChild(vm);
        // With three cells and two texts the third cell is emptied, so no text of the copied row
        // remains there; texts beyond the last cell are ignored.
        writeCellText(cs[c], c < cells.size() ? cells[c] : QString());
    }
    r.last().parentNode().insertAfter(copy, r.last());
}

void DocxTemplate::setCellText(int table, int row, int col, const QString& text) {
    QDomElement c = isOpen() ? d->cell(table, row, col) : QDomElement();
    if (!c.isNull()) writeCellText(c, text);
}

// Removes the cells to the right and adds their widths to the first, so the row still covers the
// same grid columns. Cells after the merged ones get lower column numbers, which later calls must
// allow for.
void DocxTemplate::mergeCells(int table, int row, int firstCol, int lastCol) {
    if (!isOpen() || lastCol <= firstCol) return;
    QDomElement first = d->cell(table, row, firstCol);
    if (first.isNull()) return;
    int span = 0;
    QDomNode parent = first.parentNode();
    // Going from right to left keeps the numbers of the cells still to be removed valid. Numbers
    // past the end of the row find no cell and are skipped.
    for (int c = lastCol; c > firstCol; --c) {
        QDomElement e = d->cell(table, row, c);
        if (e.isNull()) continue;
        span += spanOf(cellProperties(e));
        parent.removeChild(e);
    }
    QDomElement pr = cellProperties(first);
    const int own = spanOf(pr);
    QDomElement gs = firstChild(pr, QStringLiteral("gridSpan"));
    if (gs.isNull()) {
        gs = first.ownerDocument().createElement(QStringLiteral("w:gridSpan"));
        // gridSpan follows tcW in the schema order.
        const QDomElement w = firstChild(pr, QStringLiteral("tcW"));
        if (w.isNull())
            pr.insertBefore(gs, pr.firstChild());
        else
            pr.insertAfter(gs, w);
    }
    // Widths are added, not cells counted: a first cell of span 1 joined with cells of spans 2 and
    // 1 gets 1 + 3 = 4.
    gs.setAttribute(QStringLiteral("w:val"), QString::number(own + span));
}

// The cells all stay in the table: "restart" opens the merge in the first row, and a vMerge
// without a value continues it below. `col` is looked up in each row separately, so an earlier
// mergeCells() in one row can shift which cell it means there.
void DocxTemplate::mergeCellsVertically(int table, int col, int firstRow, int lastRow) {
    if (!isOpen() || lastRow <= firstRow) return;
    for (int r = firstRow; r <= lastRow; ++r) {
        QDomElement c = d->cell(table, r, col);
        if (c.isNull()) continue;
        QDomElement pr = cellProperties(c);
        // Marks of an earlier merge go first, so that a cell never ends up with two vMerge
        // elements.
        for (const QDomElement& vm : childrenNamed(pr, QStringLiteral("vMerge")))
            pr.removeChild(vm);
        QDomElement vm = c.ownerDocument().createElement(QStringLiteral("w:vMerge"));
        if (r == firstRow) vm.setAttribute(QStringLiteral("w:val"), QStringLiteral("restart"));
        // vMerge stands after tcW and gridSpan.
        QDomElement after = firstChild(pr, QStringLiteral("gridSpan"));
        if (after.isNull()) after = firstChild(pr, QStringLiteral("tcW"));
        if (after.isNull())
            pr.insertBefore(vm, pr.firstChild());
        else
            pr.insertAfter(vm, after);
        if (r > firstRow) writeCellText(c, QString());
    }
}

namespace {

// The element `localName` of a properties element, made when missing: before the first of
// `before` present (the schema's order), else at the end.
QDomElement propertyElement(QDomElement properties, const QString& localName, const QStringList& before) {
    QDomElement e = firstChild(properties, localName);
    if (!e.isNull()) return e;
    e = properties.ownerDocument().createElement(QStringLiteral("w:") + localName);
    for (const QString& next : before) {
        const QDomElement n = firstChild(properties, next);
        if (!n.isNull()) return properties.insertBefore(e, n).toElement();
    }
    properties.appendChild(e);
    return e;
}

// Like cellProperties(), this adds the element at the front when it is missing, since pPr has to
// open the paragraph.
QDomElement paragraphProperties(QDomElement paragraph) {
    QDomElement pr = paragraph.firstChildElement();
    if (pr.isNull() || pr.tagName() != QLatin1String("w:pPr")) {
        QDomElement created = paragraph.ownerDocument().createElement(QStringLiteral("w:pPr"));
        paragraph.insertBefore(created, paragraph.firstChild());
        return created;
    }
    return pr;
}

} // namespace

void DocxTemplate::setCellAlignment(int table, int row, int col, Qt::Alignment alignment) {
    QDomElement c = isOpen() ? d->cell(table, row, col) : QDomElement();
    if (c.isNull()) return;
    // The first flag that matches decides, so left wins if several are given. With no horizontal
    // flag jc stays empty and the paragraphs are not touched.
    QString jc;
    if (alignment & Qt::AlignLeft) jc = QStringLiteral("left");
    else if (alignment & Qt::AlignHCenter) jc = QStringLiteral("center");
    else if (alignment & Qt::AlignRight) jc = QStringLiteral("right");
    else if (alignment & Qt::AlignJustify) jc = QStringLiteral("both");
    if (!jc.isEmpty())
        for (QDomElement p : childrenNamed(c, QStringLiteral("p")))
            propertyElement(paragraphProperties(p), QStringLiteral("jc"),
                            {QStringLiteral("textDirection"), QStringLiteral("textAlignment"),
                             QStringLiteral("textboxTightWrap"), QStringLiteral("outlineLvl"),
                             QStringLiteral("divId"), QStringLiteral("cnfStyle"), QStringLiteral("rPr"),
                             QStringLiteral("sectPr"), QStringLiteral("pPrChange")})
                .setAttribute(QStringLiteral("w:val"), jc);
    QString v;
    if (alignment & Qt::AlignTop) v = QStringLiteral("top");
    else if (alignment & Qt::AlignVCenter) v = QStringLiteral("center");
    else if (alignment & Qt::AlignBottom) v = QStringLiteral("bottom");
    if (!v.isEmpty())
        propertyElement(cellProperties(c), QStringLiteral("vAlign"), {QStringLiteral("hideMark")})
            .setAttribute(QStringLiteral("w:val"), v);
}

// Reads through firstChild() and not through the creating helpers, so asking for an alignment adds
// no empty property elements.
Qt::Alignment DocxTemplate::cellAlignment(int table, int row, int col) const {
    Qt::Alignment a;
    QDomElement c = isOpen() ? d->cell(table, row, col) : QDomElement();
    if (c.isNull()) return a;
    const QDomElement p = firstChild(c, QStringLiteral("p"));
    const QDomElement ppr = p.isNull() ? QDomElement() : firstChild(p, QStringLiteral("pPr"));
    const QString jc = ppr.isNull() ? QString() : firstChild(ppr, QStringLiteral("jc")).attribute(QStringLiteral("w:val"));
    // "start" and "end" are read as left and right; setCellAlignment() itself writes only "left"
    // and "right".
    if (jc == QLatin1String("left") || jc == QLatin1String("start")) a |= Qt::AlignLeft;
    else if (jc == QLatin1String("center")) a |= Qt::AlignHCenter;
    else if (jc == QLatin1String("right") || jc == QLatin1String("end")) a |= Qt::AlignRight;
    else if (jc == QLatin1String("both")) a |= Qt::AlignJustify;
    const QDomElement tpr = firstChild(c, QStringLiteral("tcPr"));
    const QString v = tpr.isNull() ? QString() : firstChild(tpr, QStringLiteral("vAlign")).attribute(QStringLiteral("w:val"));
    if (v == QLatin1String("top")) a |= Qt::AlignTop;
    else if (v == QLatin1String("center")) a |= Qt::AlignVCenter;
    else if (v == QLatin1String("bottom")) a |= Qt::AlignBottom;
    return a;
}

// Joins the text of each paragraph as replaceInParagraph() does, so split placeholders are found
// too. Each name is listed once, and the parts are visited in the order of their names, the body
// before footers and headers.
QStringList DocxTemplate::placeholders() const {
    QStringList out;
    static const QRegularExpression re(QStringLiteral("<#([^<>]*)>"));
    for (const QDomDocument& doc : d->parts)
        for (const QDomElement& p : descendants(doc, QStringLiteral("p"))) {
            QString all;
            for (const QDomElement& t : textElements(p))
                all += t.text();
            for (auto it = re.globalMatch(all); it.hasNext();) {
                const QString name = it.next().captured(1).trimmed();
                if (!d->values.contains(name) && !out.contains(name)) out << name;
            }
        }
    return out;
}

bool DocxTemplate::saveAs(const QString& target, QString* error) {
    if (!isOpen()) {
        if (error) *error = QStringLiteral("模板没有打开");
        return false;
    }
    const QMap<QString, QString>& values = d->values;
    // The package is built under another name, so a failure while writing entries leaves an
    // existing target as it was.
    const QString tmp = TemporarySibling(target);
    {
        ZipWriter zip(tmp);
        if (!zip.isOpen()) {
            if (error) *error = QStringLiteral("文件【%1】无法写入！").arg(target);
            return false;
        }
        for (const QString& name : d->entries) {
            QByteArray data;
            if (d->parts.contains(name)) {
                // Copying a QDomDocument only shares its tree, so a deep clone is needed. The
                // loaded template keeps its placeholders and can be saved again with other values.
                QDomDocument doc = d->parts[name].cloneNode(true).toDocument();
                for (const QDomElement& p : descendants(doc, QStringLiteral("p")))
                    replaceInParagraph(p, [&values](const QString& key, bool* found) {
                        *found = values.contains(key);
                        return values.value(key);
                    });
                // An indent of -1 makes Qt add no line breaks or spaces between the elements.
                data = doc.toByteArray(-1);
            } else {
                data = d->raw.value(name);
            }
            if (!zip.add(name, data)) {
                if (error) *error = QStringLiteral("文件【%1】无法写入！").arg(target);
                return false;
            }
        }
        // A zip keeps its directory at the end, so a failure here spoils the package as much as a
        // failed entry.
        if (!zip.close()) {
            if (error) *error = QStringLiteral("文件【%1】无法写入！").arg(target);
            return false;
        }
    }
    return ReplaceFile(tmp, target, error);
}

} // namespace tarvik
