// The money side of the contract in the print centre: the vehicle sales fee detail sheet (a workbook
// from the template in "excel", saved on the desktop), the payment notice by the site's template
// with its type chooser, and Varnholt's settlement statement by store.
#include "contracts/lxxz.h"
#include "contracts/lxxz1.h"
#include "contracts/xshtdydoc.h"
#include "contracts/xshtdydocs.h"
#include "contracts/xshtdysql.h"
#include "contracts/xshtdyvariants.h"
#include "core/datam.h"
#include "core/moneytext.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/siteprofiles.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/office/spreadsheet.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"
#include "platform/win/system.h"

#include <QDir>
#include <QFile>

namespace tarvik::printdoc {

namespace feedocs {


// Reached when the site has no matching variant or the sub-chooser yields no template name; a
// template file missing from disk is reported by TemplateFound instead.
void tellNoTemplate() {
    MessageBox(S("没有适用于本店的打印模板,请联系管理员!"), S("提示"), MsgIcon::Information);
}

// --- the fee detail sheet

// Writes text into a cell given by its column letters and its row as the sheet counts (from 1).
void put(Sheet& sheet, const char* column, int row, const QString& text) {
    // Rows are counted from 1 by the callers and from 0 by the sheet, so row 19 is written at
    // index 18.
    sheet.setValue(row - 1, ColumnNumber(column), text);
}

// The parsed row and column go to the sheet unchanged, so a reference such as "J4" must not be
// shifted by one as the other overload does.
void put(Sheet& sheet, const char* cell, const QString& text) {
    int row = 0, col = 0;
    ParseCellReference(QString::fromLatin1(cell), &row, &col);
    sheet.setValue(row, col, text);
}

// A line row: the row inserted at `row`, its ranges A:C, D:E, H:I, J:L merged and filled.
void lineRow(Sheet& sheet, int row, PrivateQuery& q, const QString& seller) {
    // Inserting pushes everything below down by one row, which the row arithmetic in fillFeeSheet
    // counts on. The merges are appended afterwards so that they name the new row; F and G stay
    // single cells, and each merged range gets its text in its leftmost cell.
    sheet.insertRows(row - 1, 1);
    const std::pair<const char*, const char*> ranges[] = {{"A", "C"}, {"D", "E"}, {"H", "I"}, {"J", "L"}};
    for (const auto& r : ranges)
        sheet.merges.append({row - 1, ColumnNumber(r.first), row - 1, ColumnNumber(r.second)});
    put(sheet, "A", row, q.text(QStringLiteral("mc")));
    put(sheet, "D", row, q.text(QStringLiteral("zsdm")));
    put(sheet, "F", row, q.text(QStringLiteral("sl")));
    put(sheet, "G", row, seller);
    put(sheet, "H", row, q.text(QStringLiteral("xsj")));
    put(sheet, "J", row, q.text(QStringLiteral("zkj")));
}

// The block header: number and department in the first row, brand, series, chassis and customer
// in the second.
void blockHeader(Sheet& sheet, int row) {
    // Only `row` and `row + 1` are written. The row after them is left as the template has it, and
    // the lines start at `row + 3`: a header at 16 has its first line at 19.
    put(sheet, "A", row, S("编号:") + Contract("htbh"));
    put(sheet, "C", row, S("部门:"));
    put(sheet, "A", row + 1, S("品牌:"));
    put(sheet, "B", row + 1, S("车系:") + Contract("cx"));
    put(sheet, "D", row + 1, S("底盘号:") + Contract("dph"));
    put(sheet, "H", row + 1, Contract("yhmc"));
}

// Returns the number of lines in the given store. Callers use it to place the rows that follow, so
// it must equal the number of rows they then walk through. Opening again on the same query
// replaces the earlier lines, so the first count has to be kept by the caller.
int openStoreLines(PrivateQuery& q, const char* store) {
    q.open(XshtdySql("store_lines"), {{QStringLiteral("jxsh"), Contract("jxsh")},
                                      {QStringLiteral("htbh"), Contract("htbh")},
                                      {QStringLiteral("clss"), S(store)}});
    return q->RecordCount();
}

// Fills the fixed cells first, since their addresses hold only while no row has been inserted,
// then the own-store block, then the centre block, whose position depends on the number of own
// lines. A block without lines is not written, and without centre lines the payment row is not
// written either.
void fillFeeSheet(Sheet& sheet, const QString& centreName) {
    const std::pair<const char*, const char*> fixed[] = {
        {"J4", "lxr"},    {"B5", "yhmc"},  {"J5", "lxrdh"}, {"B6", "cx"},      {"D6", "clys"},  {"F6", "ns"},
        {"H6", "dph"},    {"B7", "ck"},    {"G7", "jiuche"}, {"K7", "bxfhj"},  {"B8", "yhje"},  {"K8", "cbgs"},
        {"B9", "ygck"},   {"G9", "sfje"},  {"K9", "spfwf"}, {"B10", "zsfhj"},  {"G10", "dksxfhj"},
        {"I10", "memo"},  {"B11", "clgzs"}, {"G11", "dksxf"}, {"B12", "dkhlx"}, {"G13", "ygzje"},
        {"K13", "qkje"}};
    put(sheet, "A3", S("编号:") + Contract("htbh"));
    const QString qyrq = Contract("qyrq");
    put(sheet, "J3", DatePart(qyrq, 'y') + S("年") + DatePart(qyrq, 'm') + S("月") + DatePart(qyrq, 'd') + S("日"));
    put(sheet, "B4", Dealer("jxsmc"));
    for (const auto& f : fixed)
        put(sheet, f.first, Contract(f.second));
    // The slash is written even when both amounts are empty.
    put(sheet, "B13", Contract("dj") + u'/' + Contract("yfk"));

    PrivateQuery q;
    const int own = openStoreLines(q, "本店");
    if (own > 0) {
        blockHeader(sheet, 16);
        int p = 0;
        // `p` is raised before use, so the lines take rows 19, 20 and so on, each inserted under
        // the one before and thus kept in query order.
        for (q->First(); !q->Eof(); q->Next())
            lineRow(sheet, 18 + ++p, q, DealerShortName);
    }
    const int centre = openStoreLines(q, "中心");
    if (centre > 0) {
        // The own lines end at row own + 18. The row right after them is removed and the centre
        // header takes its place: with 3 own lines they fill 19 to 21, the header goes to 22 and
        // 23, and the centre lines start at 25.
        sheet.deleteRows(own + 19 - 1, 1);
        blockHeader(sheet, own + 19);
        int p = 0;
        for (q->First(); !q->Eof(); q->Next())
            lineRow(sheet, own + 21 + ++p, q, centreName);
        // The first row after the centre lines: with 3 own and 2 centre lines these fill 25 and
        // 26, so payment is 27. The row there is deleted and the texts go into the one that moves
        // up.
        const int payment = own + centre + 22;
        sheet.deleteRows(payment - 1, 1);
        put(sheet, "F", payment, S("付款方式：") + Contract("fkfs"));
        put(sheet, "H", payment, S("付款合计：") + Contract("zsfhj"));
    }
}

// --- the payment notice

// The gift names and the priced names of the contract's lines (in the scratch dataset), for the
// decoration sub-choices.
void decorationTexts(ReportDocument& r) {
    // Needs `cds_tmp` already open on this contract's lines, and puts it back on the first one
    // afterwards. A line marked as a gift counts as one even with a price. For example, A at price
    // 0 and B at 300 give "A" in "zp" and "B:300元" in "xgp"; the chops drop the trailing comma.
    QString gifts, priced;
    ClientDataSet* q = dm->cds_tmp;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString mc = q->FieldByName(QStringLiteral("mc")).AsString().trimmed();
        const QString zkj = q->FieldByName(QStringLiteral("zkj")).AsString().trimmed();
        if (q->FieldByName(QStringLiteral("lb")).AsString().trimmed() == S("赠送") ||
            q->FieldByName(QStringLiteral("zkj")).AsFloat() == 0)
            gifts += mc + u',';
        else
            priced += mc + u':' + zkj + S("元,");
    }
    q->First();
    gifts.chop(1);
    priced.chop(1);
    r.set(QStringLiteral("xgp"), priced);
    r.set(QStringLiteral("zp"), gifts);
}

// The sub-chooser's template: the choice confirmed now, else the one the open contract editor keeps;
// empty without either.
QString subChoiceTemplate(QString* choice) {
    // The choice is handed back as well as the template, because PaymentNotice uses it to decide
    // whether the decoration texts are set. A choice other than the three below gives an empty
    // name, which the caller reports as no template.
    Tlxxz1_f chooser;
    ExecModal(chooser);
    *choice = chooser.Choice;
    if (choice->isEmpty())
        if (QWidget* editor = PrintTypeChooser::OpenContractEditor())
            *choice = editor->property("PrintVariant").toString();
    if (*choice == QLatin1String("gcd")) return QStringLiteral("\\report\\sktzd_lusk.rmf");
    if (*choice == QLatin1String("zhszd")) return QStringLiteral("\\report\\sktzd_zhszd_lusk.rmf");
    if (*choice == QLatin1String("zhxsd")) return QStringLiteral("\\report\\sktzd_zhxsd_lusk.rmf");
    return QString();
}

// The two choices hide complementary groups of bands. With another value, or an empty one, nothing
// is hidden and both parts are printed.
void hideBandsByChoice(ReportDocument& r, const QString& choice) {
    QStringList bands;
    if (choice == QLatin1String("part1"))
        bands = {"MasterData2", "Header2", "MasterData3", "Footer1", "MasterData4"};
    else if (choice == QLatin1String("part2"))
        bands = {"ReportTitle1", "Header1", "MasterData1", "Header3"};
    for (const QString& b : bands)
        r.hideBand(b);
}

// Runs in place of the ordinary notice for variable set "S", with its own variant lookup under
// "jsd". A new-car sale without a chassis number is turned away before a report host is opened.
void settlementStatement() {
    if (Contract("dph").isEmpty() && Contract("ywlx") == S("新车销售")) {
        MessageBox(S("底盘号不能为空，请核对。"), S("提示"), MsgIcon::Information);
        return;
    }
    const PrintVariant* v = FindPrintVariant("jsd", SiteCompanyName, DealerCode);
    if (!v) {
        tellNoTemplate();
        return;
    }
    ReportDocument r;
    if (!r.open(QString::fromUtf8(v->templ))) return;
    if (QByteArray(v->variables) == "W") {
        r.set(QStringLiteral("dxck"), MoneyToChinese(ContractAmount("ygck")));
        r.set(QStringLiteral("dxdkje"), MoneyToChinese(ContractAmount("dkje")));
        r.set(QStringLiteral("dxzje"), MoneyToChinese(ContractAmount("ygzje")));
        if (Contract("fkfs") == S("现款")) {
            r.set(QStringLiteral("xj"), Tick());
        } else {
            // The down payment is the price less the loan: 200000 with a loan of 150000 prints
            // "50000" and the same amount in words. It is set only when the payment way is not
            // cash.
            const double down = ContractAmount("ygck") - ContractAmount("dkje");
            r.set(QStringLiteral("sf"), GeneralNumber(down));
            r.set(QStringLiteral("dxsf"), MoneyToChinese(down));
            r.set(QStringLiteral("aj"), Tick());
        }
    } else {
        r.set(QStringLiteral("dwmc"), QString::fromUtf8(v->name));
    }
    r.set(QStringLiteral("dxck"), MoneyToChinese(ContractAmount("ygck")));
    r.setDealerVariables();
    r.show();
}

} // namespace feedocs
using namespace feedocs;

void FeeDetailSheet() {
    const PrintVariant* v = FindPrintVariant("fymx", SiteCompanyName, DealerCode);
    const QString file = TemplateFile(QString::fromUtf8(v->templ));
    if (!TemplateFound(file)) return;
    // Looked up without site and dealer, so the seller name on the centre's lines does not depend
    // on which variant supplied the template.
    const QString centreName = QString::fromUtf8(FindPrintVariant("fymx", QString(), QString())->name);
    const QString folder = DesktopDir.isEmpty() ? GetDesktopDir() : DesktopDir;
    const QString target =
        QDir(folder).filePath(S("整车销售费用明细表(") + SafeFileName(Contract("htbh")) + QStringLiteral(").xls"));
    // Stays false unless the save succeeds, so an unreadable template, a workbook without sheets,
    // a failed save and a caught Error all end in the one message below, with the reason added
    // when there is one.
    bool done = false;
    QString why; // a template that is no workbook says so
    try {
        Workbook book;
        if (!book.load(file, &why) || book.sheets.isEmpty()) {
            if (why.isEmpty()) why = S("模板文件中没有工作表");
        } else {
            // The sheet is edited in place inside `book`, so the save that follows contains the
            // changes; the result goes to the desktop path, not over the template.
            fillFeeSheet(book.sheets[0], centreName);
            done = book.save(target);
        }
    } catch (const Error&) {
        LogCaught();
        done = false;
    }
    if (!done)
        MessageBox(why.isEmpty() ? S("打印失败！") : S("打印失败！") + QLatin1Char('\n') + why + S("，请联系管理员!"), S("错误"),
                   MsgIcon::Error);
}

// `printChoice` belongs to the caller and carries the last chosen part from one call to the next.
// It is changed only when the chooser returns a choice.
void PaymentNotice(QString& printChoice) {
    // The confirmation check, with its message, runs only at sites whose profile demands it.
    if (CurrentSiteProfile().paymentNoticeOnlyConfirmed && !ContractConfirmed()) return;
    const PrintVariant* v = FindPrintVariant("sktzd", SiteCompanyName, DealerCode);
    const QByteArray set = v->variables;
    if (set == "S") {
        settlementStatement();
        return;
    }
    QString templ = QString::fromUtf8(v->templ);
    QString subChoice;
    if (set == "L") templ = subChoiceTemplate(&subChoice);
    if (templ.isEmpty()) {
        tellNoTemplate();
        return;
    }
    // Loads the receipts into the shared dataset `cds_htsk`, where they remain after this call;
    // ExitPass therefore compares the contract number before using what it finds there.
    if (set == "R")
        OpenWith(*dm->cds_htsk, XshtdySql("contract_receipts"),
                 {{QStringLiteral("htbh"), Contract("htbh")}, {QStringLiteral("jxsh"), DealerCode}});
    ReportDocument r;
    if (!r.open(templ)) return;
    // Three premiums in one figure, an empty one counting as 0: 1200, 950.5 and an empty column
    // print "2150.5".
    r.set(QStringLiteral("dsbxf"),
          GeneralNumber(ContractAmount("bxf") + ContractAmount("csryzrx") + ContractAmount("ybsr")));
    // The amount still owed is worked out here from the total less the two deposits, not taken
    // from the "qkje" column that the fee sheet prints: 100000 less 5000 and 20000 gives 75000, in
    // words.
    r.set(QStringLiteral("dxqkje"),
          MoneyToChinese(ContractAmount("ygzje") - ContractAmount("dj") - ContractAmount("yfdj")));
    // The notice's decoration part lists the contract's lines, read through the scratch dataset.
    OpenWith(*dm->cds_tmp, XshtdySql("lines"),
             {{QStringLiteral("jxsh"), Contract("jxsh")}, {QStringLiteral("htbh"), Contract("htbh")}});
    if (subChoice == QLatin1String("zhszd") || subChoice == QLatin1String("zhxsd")) decorationTexts(r);
    Tlxxz_f chooser;
    ExecModal(chooser);
    // Closing the chooser without choosing keeps the earlier choice, and the notice is still shown
    // with that one's bands hidden.
    if (!chooser.Choice.isEmpty()) printChoice = chooser.Choice;
    hideBandsByChoice(r, printChoice);
    r.show();
}

} // namespace tarvik::printdoc
