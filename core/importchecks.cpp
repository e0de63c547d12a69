/*
 * Checks a workbook in stages and words the refusals. LoadImportWorkbook and SheetMatchesTemplate
 * show their message themselves and answer false, while the functions returning a QString only
 * build the text, empty when a check passes. ImportColumnWidths takes its limits from an open
 * dataset once and then judges single values. Collected reasons end in TellRefusedLines or
 * TellRefusedFile, which share one shortening rule.
 */
#include "core/importchecks.h"

#include "platform/data/clientdataset.h"
#include "platform/office/spreadsheet.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"

namespace tarvik {

namespace {

constexpr int kToldLines = 20;
constexpr int kShownTitleChars = 20; // of a wrong title, what the message quotes

QString quoted(const QString& text) {
    return text.size() > kShownTitleChars ? text.left(kShownTitleChars) + S("…") : text;
}

bool isText(FieldType t) {
    return t == FieldType::String || t == FieldType::FixedChar;
}

// The first twenty reasons, the rest counted.
QString toldReasons(const QStringList& reasons) {
    // With 23 reasons, the first 20 are listed and a last line counts the other 3.
    QStringList told = reasons.mid(0, kToldLines);
    if (reasons.size() > kToldLines) told << S("……另有%1行未导入。").arg(reasons.size() - kToldLines);
    return told.join(QLatin1Char('\n'));
}

} // namespace

// Compares only as many columns as there are titles, so further columns to the right are ignored.
// Column numbers in the message start at 1.
QString TemplateTitlesRefusal(const Sheet& sheet, const QStringList& titles, int titleRow) {
    for (int c = 0; c < titles.size(); ++c) {
        const QString found = sheet.text(titleRow, c).trimmed();
        if (found == titles[c].trimmed()) continue;
        return S("导入文件的标题与模板不符：第%1列应为“%2”，文件中为“%3”。请按模板填写后再导入，未导入任何数据。")
            .arg(c + 1)
            .arg(titles[c], quoted(found));
    }
    return {};
}

QString MissingTitlesRefusal(const QStringList& missing) {
    if (missing.isEmpty()) return {};
    return S("导入文件缺少模板的列：%1。请按模板填写后再导入，未导入任何数据。").arg(missing.join(S("、")));
}

QString NoImportLinesText() {
    return S("导入文件的标题下没有数据，未导入任何数据。");
}

QString ImportLinePrefix(int sheetRow) {
    return S("第%1行：").arg(sheetRow + 1);
}

QString UnreadableImportText(const QString& error) {
    QString why = error.trimmed();
    // Closing marks go because a clause with its own full stop is appended. An error made up of
    // nothing else becomes empty and gets the default reason below.
    while (why.endsWith(QChar(u'。')) || why.endsWith(QChar(u'！')) || why.endsWith(QLatin1Char('.')))
        why.chop(1);
    if (why.isEmpty()) why = S("该文件不是可以读取的Excel文件");
    return why + S("，未导入任何数据。");
}

bool LoadImportWorkbook(const QString& path, Workbook* book) {
    QString error;
    if (book->load(path, &error) && !book->sheets.isEmpty()) return true;
    MessageBox(UnreadableImportText(error), S("提示"), MsgIcon::Warning);
    return false;
}

bool SheetMatchesTemplate(const Sheet& sheet, const QStringList& titles, int lineColumn) {
    if (const QString refused = TemplateTitlesRefusal(sheet, titles); !refused.isEmpty()) {
        MessageBox(refused, S("提示"), MsgIcon::Warning);
        return false;
    }
    // Row 1 is the line right under the titles; a blank cell there counts as no data, whatever the
    // later rows hold.
    if (sheet.text(1, lineColumn).trimmed().isEmpty()) {
        MessageBox(NoImportLinesText(), S("提示"), MsgIcon::Information);
        return false;
    }
    return true;
}

ImportColumnWidths::ImportColumnWidths(const ClientDataSet& table) {
    for (int i = 0; i < table.FieldCount(); ++i) {
        const Field& f = table.Fields(i);
        // Other field types get no entry, so width answers 0 for them and refusal sets no limit.
        if (isText(f.DataType()) && f.Size() > 0) widths_.insert(f.FieldName().toLower(), f.Size());
    }
}

int ImportColumnWidths::width(const QString& field) const {
    return widths_.value(field.toLower(), 0);
}

QString ImportColumnWidths::refusal(const QString& field, const QString& title, const QString& value) const {
    const int w = width(field);
    // size() counts UTF-16 units, which are never fewer than the characters, so a value that
    // passes here needs no conversion.
    if (w <= 0 || value.size() <= w) return {};
    const QList<uint> chars = value.toUcs4(); // the database counts characters
    if (chars.size() <= w) return {};
    bool blanks = true;
    // Only what lies past the width matters: at width 4, "AB12" followed by two blanks fits, while
    // "AB12 X" is refused with 6 characters.
    for (qsizetype i = w; i < chars.size() && blanks; ++i)
        blanks = chars[i] == ' ';
    if (blanks) return {};
    return S("“%1”有%2个字符，最多%3个。").arg(title).arg(chars.size()).arg(w);
}

void TellRefusedLines(const QStringList& reasons) {
    if (reasons.isEmpty()) return;
    MessageBox(S("以下%1行未导入：").arg(reasons.size()) + QLatin1Char('\n') + toldReasons(reasons), S("提示"),
               MsgIcon::Warning);
}

void TellRefusedFile(const QStringList& reasons) {
    if (reasons.isEmpty()) return;
    MessageBox(S("导入文件中有%1行不能导入，未导入任何数据：").arg(reasons.size()) + QLatin1Char('\n') + toldReasons(reasons),
               S("提示"), MsgIcon::Warning);
}

} // namespace tarvik
