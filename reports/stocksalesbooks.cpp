/*
 * Fills two Excel templates from query rows and saves them under a new name. The daily book copies
 * a template block for each series, writes one row per day into it, and then builds formulas that
 * add the blocks up by day and, on the second sheet, by series. The monthly book writes one row
 * per model, domestic ones first, inserting rows as needed. Row and column arguments count from 0,
 * while rows inside formula text count from 1, hence the many "r - 1".
 */
#include "reports/stocksalesbooks.h"

#include "platform/data/clientdataset.h"
#include "platform/office/spreadsheet.h"
#include "platform/text/utf8.h"

#include <QMap>
#include <algorithm>

namespace tarvik {

namespace {

// A field's value as a cell takes it: its trimmed text, a number when the text is one; nothing for
// an empty text.
QVariant bookCellValue(const QVariant& v) {
    // "12.50" becomes the number 12.5, so formulas can add it up. A code such as "007" would
    // become 7 and lose its zeros. An empty text gives an invalid QVariant and not 0.
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) return {};
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok ? QVariant(d) : QVariant(t);
}

int bookColumn(const char* letters) {
    // Counts from 0, so "A" is 0 and "B" is 1, as the cell calls expect.
    return ColumnNumber(letters);
}

// "=" and the cell of the column at each row, joined by "+": "=H45+H79".
QString blockCellsSum(const QString& letters, const QVector<int>& rows) {
    // The rows are sheet rows counted from 1. An empty list would leave a bare "="; the callers
    // have at least one block, because the daily book returns early without a series.
    QStringList terms;
    for (int r : rows)
        terms << letters + QString::number(r);
    return QLatin1Char('=') + terms.join(QLatin1Char('+'));
}

// Columns from `first` to `last` by letters ("J" to "Z").
QStringList bookLettersBetween(const char* first, const char* last) {
    QStringList out;
    for (int c = bookColumn(first); c <= bookColumn(last); ++c)
        out << ColumnLetters(c);
    return out;
}

// One day of one series, copied out of the dataset so that it can be sorted; values keeps the
// dataset's field order, which resultColumn and field rely on.
struct DailyBookRow {
    QString series;
    QString day; // 日期 "yyyymmdd"
    QVector<QVariant> values;
};

} // namespace

// Returns the number of series written, -1 when a needed field is missing or no row falls in the
// month, and 0 when the template cannot be used or the file cannot be saved. Only the 0 cases
// concern error; -1 leaves it untouched. The end day is written to the sheet but does not filter
// the rows.
int WriteDailyStockSalesBook(ClientDataSet& rows, const QString& month, const QString& endDay,
                             const QString& templatePath, const QString& target, QString* error,
                             const std::function<void(const QString&)>& progress) {
    auto say = [&](const QString& text) {
        if (progress) progress(text);
    };
    // The rows of the month, by series, then day.
    const Field* dateField = rows.FindField(S("日期"));
    const Field* seriesField = rows.FindField(S("车系"));
    if (!dateField || !seriesField) return -1;
    QVector<DailyBookRow> dayRows;
    for (int r = 0; r < rows.viewRowCount(); ++r) {
        DailyBookRow d;
        d.day = rows.valueAt(r, *dateField).toString().trimmed();
        // Compares the leading text, so month must be "yyyymm" to match days written "yyyymmdd".
        if (!d.day.startsWith(month)) continue;
        d.series = rows.valueAt(r, *seriesField).toString().trimmed();
        for (int f = 0; f < rows.FieldCount(); ++f)
            d.values << rows.valueAt(r, rows.Fields(f));
        dayRows << d;
    }
    // Brings equal series names together, which the list of distinct names below depends on: it
    // compares a row only with the last name added. The order also becomes that of the blocks and
    // of the summary rows.
    std::stable_sort(dayRows.begin(), dayRows.end(), [](const DailyBookRow& a, const DailyBookRow& b) {
        return a.series != b.series ? a.series < b.series : a.day < b.day;
    });
    QStringList series;
    for (const DailyBookRow& d : dayRows)
        if (series.isEmpty() || series.last() != d.series) series << d.series;
    if (series.isEmpty()) return -1;

    Workbook book;
    if (!book.load(templatePath, error)) return 0;
    if (book.sheets.size() < 2) {
        if (error) *error = S("模板文件 %1 缺少工作表").arg(templatePath);
        return 0;
    }
    say(S("1:[日报]正在初始化模板..."));
    Sheet& day = book.sheets[0];
    day.setValue(1, bookColumn("B"), month);
    day.setValue(1, bookColumn("D"), endDay);
    const int n = int(series.size());
    const int first = kDailyBlockFirstRow; // 44
    // From sheet row 44 over one block's height, in columns A to AB.
    const CellRange block{first - 1, 0, first + kDailyBlockRows - 2, bookColumn("AB")};
    // All copies are made before any data is written, otherwise later blocks would inherit the
    // first one's figures. For k = 0 the block is copied onto itself.
    for (int k = 0; k < n; ++k)
        day.copyRange(block, first - 1 + kDailyBlockRows * k, 0);

    // The value of result column p (counting 日期 as 1) of a row.
    auto resultColumn = [](const DailyBookRow& d, int p) { return p - 1 < d.values.size() ? d.values[p - 1] : QVariant(); };
    auto field = [&rows](const DailyBookRow& d, const char* name) {
        const Field* f = rows.FindField(S(name));
        return f ? d.values.value(f->Index()) : QVariant();
    };
    say(S("2:[日报]正在开始生成数据..."));
    QVector<int> bases; // b of each block
    for (int k = 0; k < n; ++k) {
        // The distance of this block from the first. With blocks of 34 rows, as in "=H45+H79", the
        // second series has b = 34.
        const int b = kDailyBlockRows * k;
        bases << b;
        // Column A carries the series name down the whole block, because the SUMIFS formulas of
        // the summary sheet match on it.
        for (int r = 45 + b; r <= 77 + b; ++r)
            day.setValue(r - 1, 0, series[k]);
        QVector<const DailyBookRow*> own;
        for (const DailyBookRow& d : dayRows)
            if (d.series == series[k]) own << &d;
        int number = 0;
        for (const DailyBookRow* d : own) {
            ++number;
            say(S("3:[日报]正在生成第 %1/%2 个车型下的第 %3/%4 条记录...")
                    .arg(k + 1)
                    .arg(n)
                    .arg(number)
                    .arg(own.size()));
            // For month "202403" and day "20240315" this is 20240315 - 20240300 = 15, which lands
            // in row 60 of the first block. Text that is no number gives 0, hence a negative day,
            // and the row is skipped. If a series has two rows for one day, the later one
            // overwrites the earlier.
            const int dayOfMonth = d->day.toInt() - (month + QStringLiteral("00")).toInt();
            if (dayOfMonth < 1 || dayOfMonth > 31) continue;
            const int r = 45 + b + dayOfMonth;
            const QString row = QString::number(r);
            auto put = [&](const char* letters, const QVariant& v) { day.setValue(r - 1, bookColumn(letters), bookCellValue(v)); };
            put("C", field(*d, "进车量"));
            put("D", field(*d, "不含税进车金额"));
            put("E", field(*d, "销车量"));
            put("F", field(*d, "销车金额"));
            day.setFormula(r - 1, bookColumn("G"), QStringLiteral("=F") + row + QStringLiteral("/1.17/10000"));
            put("H", field(*d, "库存量"));
            put("I", field(*d, "不含税库存金额"));
            put("J", field(*d, "不含税销售成本"));
            // Brings G back from ten thousands to the unit of J and K. K is not written here, so
            // its value comes from the template.
            day.setFormula(r - 1, bookColumn("L"),
                           QStringLiteral("=G") + row + QStringLiteral("*10000-J") + row + QStringLiteral("-K") + row);
            put("M", field(*d, "三个月以上库存数量"));
            put("N", field(*d, "三个以上不含税库存金额"));
            // The category columns by their place in the result; O and P take the same one.
            put("O", resultColumn(*d, 22));
            // Position 22 means values[21]. These columns depend on the order of the query's
            // result, so inserting a field there would shift them without an error; a position
            // past the end gives a blank cell.
            put("P", resultColumn(*d, 22));
            put("Q", resultColumn(*d, 17));
            put("R", resultColumn(*d, 18));
            // Rounded to a whole number, 12.5 to 13, while a missing value stays blank and does
            // not turn into 0.
            const QVariant s = bookCellValue(resultColumn(*d, 21));
            day.setValue(r - 1, bookColumn("S"), s.isNull() ? QVariant() : QVariant(double(qRound64(s.toDouble()))));
            put("T", resultColumn(*d, 16));
            put("U", resultColumn(*d, 23));
            put("V", resultColumn(*d, 19));
            put("W", resultColumn(*d, 20));
            put("X", field(*d, "在途量"));
            put("Y", field(*d, "不含税在途金额"));
        }
        // The block's total row; the stock columns H and I get a black fill and no sum.
        const int total = 77 + b;
        // Adds rows 46 to 76 of the block, its 31 days; row 45 lies above the first day and is
        // left out.
        QStringList summed = {QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"),
                              QStringLiteral("G")};
        summed += bookLettersBetween("J", "Z");
        for (const QString& x : summed)
            day.setFormula(total - 1, ColumnNumber(x),
                           QStringLiteral("=SUM(%1%2:%1%3)").arg(x).arg(46 + b).arg(76 + b));
        day.formatRange({total - 1, bookColumn("H"), total - 1, bookColumn("I")}, [](CellFormat& f) { f.background = Qt::black; });
    }

    say(S("4:[日报]开始写入公式..."));
    auto rowsOfBlocks = [&bases](int offset) {
        QVector<int> out;
        for (int b : bases)
            out << offset + b;
        return out;
    };
    // Sheet row 11 adds up row 45 of each block, the row before day 1.
    for (const char* x : {"H", "I", "M", "N"})
        day.setFormula(10, bookColumn(x), blockCellsSum(QLatin1String(x), rowsOfBlocks(45)));
    // G is missing because it is calculated from F in the same row below.
    QStringList daily = {QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")};
    daily += bookLettersBetween("H", "Z");
    for (int d = 1; d <= 31; ++d) {
        // Day 5 stands in row 16 and adds row 50 of the first block, row 84 of the second, and so
        // on.
        const int r = 11 + d;
        const QString row = QString::number(r);
        for (const QString& x : daily)
            day.setFormula(r - 1, ColumnNumber(x), blockCellsSum(x, rowsOfBlocks(45 + d)));
        day.setFormula(r - 1, bookColumn("G"), QStringLiteral("=F") + row + QStringLiteral("/1.17/10000"));
        day.setFormula(r - 1, bookColumn("AA"), QStringLiteral("=(I%1*1.17+Y%1*1.17+Z%1)/10000").arg(r));
    }
    say(S("5:[车型汇总]正在初始化..."));
    // Row 43 totals rows 12 to 42. The stock columns H, I, M and N are left out, since a level on
    // one day cannot be added to that of the next.
    QStringList monthSums = bookLettersBetween("C", "G") + bookLettersBetween("J", "L") + bookLettersBetween("O", "W");
    for (const QString& x : monthSums)
        day.setFormula(42, ColumnNumber(x), QStringLiteral("=SUM(") + x + QStringLiteral("12:") + x + QStringLiteral("42)"));
    day.setFormula(42, bookColumn("AA"), QStringLiteral("=(I43*1.17+Y43*1.17+Z43)/10000"));

    Sheet& summary = book.sheets[1];
    // Covers sheet rows 6 to n + 6: the total row and one row for each series.
    summary.setBorders({5, 0, n + 5, bookColumn("T")});
    summary.formatRange({5, 0, n + 5, 0}, [](CellFormat& f) {
        // Clears only the horizontal bits, so the vertical alignment of the template survives.
        f.alignment = (f.alignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
    });
    say(S("6:[车型汇总]开始写入公式..."));
    // Closes the SUMIFS that the text in a leaves open, limiting the days to those between D2 and
    // E2 of the summary sheet. Those cells are not written here.
    const QString window =
        QStringLiteral(",日报!$B:$B,CONCATENATE(\">=\",$D$2),日报!$B:$B,CONCATENATE(\"<=\",$E$2))");
    for (int i = 0; i < n; ++i) {
        const int r = 7 + i;
        // Both %1 stand for the column to add. Cell B7 becomes
        // "=SUMIFS(日报!$H:$H,日报!$A:$A,$A7,日报!$B:$B,$K$2)".
        const QString a = QStringLiteral("=SUMIFS(日报!$%1:$%1,日报!$A:$A,$A") + QString::number(r);
        auto onDay = [&](const char* source, const char* dayCell) {
            return a.arg(QLatin1String(source)) + QStringLiteral(",日报!$B:$B,%1)").arg(QLatin1String(dayCell));
        };
        summary.setValue(r - 1, 0, series[i]);
        // Stock figures are taken on a single day, K2 here and H2 for columns H to K; movements
        // use the window from D2 to E2.
        summary.setFormula(r - 1, bookColumn("B"), onDay("H", "$K$2"));
        summary.setFormula(r - 1, bookColumn("C"), onDay("I", "$K$2"));
        summary.setFormula(r - 1, bookColumn("D"), a.arg(QLatin1String("C")) + window);
        summary.setFormula(r - 1, bookColumn("E"), a.arg(QLatin1String("D")) + window);
        summary.setFormula(r - 1, bookColumn("F"), a.arg(QLatin1String("E")) + window);
        // mid(1) drops the leading "=", because the sum now stands inside ROUND.
        summary.setFormula(r - 1, bookColumn("G"),
                           QStringLiteral("=ROUND(") + a.arg(QLatin1String("F")).mid(1) + window + QStringLiteral("/1.17,2)"));
        summary.setFormula(r - 1, bookColumn("H"), onDay("H", "$H$2"));
        summary.setFormula(r - 1, bookColumn("I"), onDay("I", "$H$2"));
        summary.setFormula(r - 1, bookColumn("J"), onDay("M", "$H$2"));
        summary.setFormula(r - 1, bookColumn("K"), onDay("N", "$H$2"));
        summary.setFormula(r - 1, bookColumn("L"), a.arg(QLatin1String("O")) + window);
        summary.setFormula(r - 1, bookColumn("M"), a.arg(QLatin1String("P")) + window + QStringLiteral("/1.17"));
        const char* rest[] = {"Q", "R", "S", "T", "U", "V", "W"};
        for (int j = 0; j < 7; ++j)
            summary.setFormula(r - 1, bookColumn("N") + j, a.arg(QLatin1String(rest[j])) + window);
    }
    summary.setValue(5, 0, S("合计"));
    // With three series, column B gets "=SUM(B7:B9)" in row 6, above the rows it adds.
    for (int c = bookColumn("B"); c <= bookColumn("T"); ++c)
        summary.setFormula(5, c, QStringLiteral("=SUM(%1%2:%1%3)").arg(ColumnLetters(c)).arg(7).arg(n + 6));

    say(S("7:即将完成..."));
    if (!book.save(target, error)) return 0;
    return n;
}

// Returns false when the template cannot be loaded, has no sheet, or the result cannot be saved.
bool WriteMonthlyStockSalesBook(ClientDataSet& rows, const QString& templatePath, const QString& target,
                                QString* error) {
    Workbook book;
    if (!book.load(templatePath, error)) return false;
    if (book.sheets.isEmpty()) {
        if (error) *error = S("模板文件 %1 缺少工作表").arg(templatePath);
        return false;
    }
    Sheet& sheet = book.sheets[0];
    auto text = [&rows](int row, const char* name) {
        const Field* f = rows.FindField(QLatin1String(name));
        return f ? rows.valueAt(row, *f).toString().trimmed() : QString();
    };
    // RecNo counts from 1 and row numbers from 0; qMax keeps the index from going below 0. The
    // heading is taken from the current record, the table from all rows.
    const int current = qMax(0, rows.RecNo() - 1);
    const QString yd = text(current, "yd");
    sheet.setValue(2, bookColumn("B"), text(current, "jxsjc"));
    // "202403" gives "2024年" in M3 and "03月份" in O3.
    sheet.setValue(2, bookColumn("M"), yd.left(4) + S("年"));
    sheet.setValue(2, bookColumn("O"), yd.mid(4, 2) + S("月份"));

    // Domestic rows first, each kind in the order the server returned it.
    QVector<int> order;
    for (int r = 0; r < rows.viewRowCount(); ++r)
        order << r;
    // Comparing the two truth values with ">" puts domestic rows first. They must all come first,
    // because the row of the others is worked out from the final number of domestic ones.
    std::stable_sort(order.begin(), order.end(), [&text](int a, int b) {
        return (text(a, "fl") == S("国产")) > (text(b, "fl") == S("国产"));
    });
    int domestic = 0, others = 0;
    for (int row : order) {
        int r;
        if (text(row, "fl") == S("国产")) {
            r = 7 + domestic;
            // The first row of each kind uses the row the template already has; only further ones
            // are inserted. Three domestic and two other rows land in rows 7, 8, 9 and 11, 12,
            // with row 10 left between the groups.
            if (domestic > 0) book.insertRows(0, r - 1, 1);
            ++domestic;
        } else {
            r = 8 + domestic + others;
            if (others > 0) book.insertRows(0, r - 1, 1);
            ++others;
        }
        const QString n = QString::number(r);
        auto put = [&](const char* letters, const char* name) {
            sheet.setValue(r - 1, bookColumn(letters), bookCellValue(text(row, name)));
        };
        // The cumulative columns take the year's figures.
        const std::pair<const char*, const char*> cells[] = {
            {"A", "cx"},      {"B", "xh"},     {"C", "qckc"},   {"D", "qckcje"}, {"E", "byjh"},   {"F", "bnjh"},
            {"G", "byjhje"},  {"H", "bnjhje"}, {"I", "byxs"},   {"J", "bnxs"},   {"K", "byxsje"}, {"L", "bnxsje"},
            {"N", "kcje"},    {"O", "kc90"},   {"Q", "xstj1"},  {"R", "xstjje1"}, {"S", "xstj3"}, {"T", "xstj4"},
            {"U", "xstj7"},   {"V", "xstj2"},  {"W", "xstj8"},  {"X", "xstj5"},  {"Y", "xstj6"},  {"Z", "clyt1"},
            {"AA", "clyt2"},  {"AB", "clyt3"}, {"AC", "xslx1"}, {"AE", "xslx3"}};
        // The table pairs cells with fields one by one; the numbers in the field names do not
        // follow the column order, for example U takes xstj7 and V takes xstj2.
        for (const auto& [letters, name] : cells)
            put(letters, name);
        sheet.setFormula(r - 1, bookColumn("M"), QStringLiteral("=C%1+E%1-I%1").arg(n));
        // Columns with no field in the table get a marker text, so together with M each column
        // from A to AI is written.
        for (const char* filled : {"P", "AD", "AF", "AG", "AH", "AI"})
            sheet.setValue(r - 1, bookColumn(filled), S("代填"));
    }
    return book.save(target, error);
}

} // namespace tarvik
