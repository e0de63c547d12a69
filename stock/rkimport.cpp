/*
 * Turns the rows of a delivery workbook into receiving lines on the application server and writes
 * their outcomes back into the sheet. ImportReceivingFile picks the layout, opens dm->cds_pzjg and
 * hands the first sheet to an Importer, which loads the price list and column widths once and then
 * works chunk by chunk: read the rows, look up their VINs, decide each row, send the statements.
 * Lookups are cached for one import, so the decisions of later rows rest on what earlier rows
 * found or added. Material numbers without a price gather in dm->cds_pzjg, where Tdrxxf lets the
 * operator complete and save them. Their rows are not stored, so the file has to be imported again
 * afterwards.
 */
#include "stock/rkimport.h"

#include "core/datam.h"
#include "core/importchecks.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "platform/data/clientdataset.h"
#include "platform/data/logcategories.h"
#include "platform/office/spreadsheet.h"
#include "platform/remote/appserverconnection.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gridexport.h"
#include "platform/win/system.h"
#include "pricing/pricelist.h"
#include "pricing/pricingui.h"
#include "stock/kcrules.h"
#include "stock/rkrules.h"
#include "stock/rksql.h"

#include <QAbstractButton>
#include <QDir>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QSet>
#include <QVBoxLayout>

#include <memory>

namespace tarvik {

namespace {


// The position is the contract: index i is sheet column i + 1 of the generic layout. Index 12,
// "订单号(必填)", is the column that read() takes as cell(r, 13) into ydh. The template, the title
// check and the indexes in columnCaption use the same order, so a title that moves or is added
// must be changed in all of them.
const char* const kReceivingTitles[23] = {"经销商号",
                                 "车系",
                                 "型号",
                                 "配置类型",
                                 "颜色",
                                 "内饰",
                                 "物料号",
                                 "底盘号",
                                 "新车编号",
                                 "发动机号",
                                 "合格证编号",
                                 "出厂日期",
                                 "订单号(必填)",
                                 "入库日期",
                                 "库位(最多5个汉字)",
                                 "销售价",
                                 "进价",
                                 "备注",
                                 "车辆性质(买断,大客户,调拨)",
                                 "二级网点号",
                                 "三方协议车(是,否)",
                                 "产品描述",
                                 "订单日期(STD)"};

// The operator's name of a receiving-line or price-list column in the reasons of refused rows: the
// generic layout's title.
QString columnCaption(const QString& field) {
    // Receiving lines and the price list name some columns differently, so two fields can share a
    // title: clys and ys both give index 4, jj and dj both give 16. A field that is not listed is
    // shown under its own column name.
    static const QHash<QString, int> titleOf{
        {QStringLiteral("jxsh"), 0},  {QStringLiteral("cx"), 1},    {QStringLiteral("xh"), 2},
        {QStringLiteral("pzlx"), 3},  {QStringLiteral("clys"), 4},  {QStringLiteral("ys"), 4},
        {QStringLiteral("ns"), 5},    {QStringLiteral("wlh"), 6},   {QStringLiteral("dph"), 7},
        {QStringLiteral("xzj"), 8},   {QStringLiteral("bsxh"), 8},  {QStringLiteral("fdjh"), 9},
        {QStringLiteral("hgzh"), 10}, {QStringLiteral("scrq"), 11}, {QStringLiteral("ydh"), 12},
        {QStringLiteral("kdrq"), 13}, {QStringLiteral("kw"), 14},   {QStringLiteral("xsj"), 15},
        {QStringLiteral("jj"), 16},   {QStringLiteral("dj"), 16},   {QStringLiteral("memo"), 17},
        {QStringLiteral("yjxsh"), 18}, {QStringLiteral("fgsh"), 19}, {QStringLiteral("sfxyc"), 20},
        {QStringLiteral("cpms"), 21}, {QStringLiteral("ddrq"), 22}};
    const auto it = titleOf.constFind(field);
    return it == titleOf.constEnd() ? field : S(kReceivingTitles[it.value()]);
}

// A row the import refuses before sending it, with the reason.
struct RowRefused {
    // Not derived from std::exception, so importChunk needs a separate catch for it. The text goes
    // after the row prefix in the refusals told to the operator.
    QString reason;
};

// The first of the values that does not fit its column, as the reason of the row's refusal.
void refuseTooLong(const ImportColumnWidths& widths, const Params& values) {
    for (const Param& p : values) {
        // Only text can be longer than its column; amounts travel as doubles and are passed over.
        // The first value that does not fit ends the check, so a row with two long cells reports
        // one of them.
        if (p.value.typeId() != QMetaType::QString) continue;
        const QString refused = widths.refusal(p.name, columnCaption(p.name), p.value.toString());
        if (!refused.isEmpty()) throw RowRefused{refused};
    }
}

// One vehicle of the file, in receiving-line columns.
struct Vehicle {
    // Holds the file's values at first. Once a price row is found, decide() replaces the
    // descriptive fields and both amounts with those of the price list.
    QString jxsh, cx, xh, pzlx, clys, ns, wlh, dph, xzj, bsxh, fdjh, hgzh, scrq, ydh, kdrq, kw, memo, yjxsh,
        fgsh, sfxyc, cpms, ddrq;
    double xsj = 0, jj = 0;
};

// The price-list row a missing material number becomes.
struct NewPrice {
    // Filled by read() from the file's own cells, before decide() touches the vehicle, so what is
    // collected for the price list is what the file said.
    QString cx, xh, wlh, cpms, ys, pzlx, ns;
    double dj = 0, xsj = 0;
};

// A row read from the file on its way to the server.
struct Pending {
    // Zero-based sheet row; the titles are row 0, so the first vehicle is row 1.
    int row = 0;
    Vehicle vehicle;
    NewPrice price;
    // status is the text for the status cell if the statements succeed, or the final outcome if
    // there are none. failure is put before the server's answer when they do not.
    QString status, failure;
    QVector<QPair<QString, Params>> statements;
    // True for a new receiving line, false for an overwrite; it decides whether the row counts in
    // out.lines and whether a failure takes its VIN out of imported_.
    bool inserts = false;
};

// Bounds both the transaction and the parameter list of readKnownVins. A file of 900 vehicles goes
// as chunks of 400, 400 and 100 rows.
constexpr int kChunk = 400;

struct PriceRow {
    QString jxsh, cx, xh, pzlx, ys, ns, cpms;
    double xsj = 0, dj = 0;
};

double amount(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

// Serves one import: the caches are not refreshed, so a second run needs a new object. The sheet
// and the newPrices dataset are borrowed and must outlive it.
class Importer {
  public:
    Importer(Sheet& sheet, ReceivingLayout layout, bool overwrite, ClientDataSet* newPrices)
        : sheet_(sheet), layout_(layout), overwrite_(overwrite), newPrices_(newPrices) {
        GetServerDate(&today_, nullptr, true);
        site_ = &CurrentSiteProfile();
        PrivateQuery prices;
        prices.open(ReceivingSql("rkimp_prices"));
        ClientDataSet& p = prices.ds();
        const int wlh = p.FieldByName(QStringLiteral("wlh")).Index();
        auto t = [&p](const char* f) { return p.FieldByName(QLatin1String(f)).AsString().trimmed(); };
        for (p.First(); !p.Eof(); p.Next()) {
            PriceRow r{t("jxsh"),
                       t("cx"),
                       t("xh"),
                       t("pzlx"),
                       t("ys"),
                       t("ns"),
                       t("cpms"),
                       p.FieldByName(QStringLiteral("xsj")).AsFloat(),
                       p.FieldByName(QStringLiteral("dj")).AsFloat()};
            // One material number can have several price rows for different dealers, so they are
            // kept in list order and priceOf picks among them. The key is trimmed because the
            // sheet's cells are trimmed too.
            prices_[p.Fields(wlh).AsString().trimmed()].append(r);
        }
        // Numbers already in the dataset count as collected, so an import does not append them a
        // second time.
        if (newPrices_)
            for (newPrices_->First(); !newPrices_->Eof(); newPrices_->Next())
                collected_.insert(newPrices_->FieldByName(QStringLiteral("wlh")).AsString().trimmed());
        PrivateQuery lines;
        // The condition is false for all rows: the query is opened for its columns only, from
        // which the width checks are made.
        lines.open(QStringLiteral("select * from jxsrknr where 1 = 0"));
        lineWidths_ = std::make_unique<ImportColumnWidths>(lines.ds());
        PrivateQuery priceList;
        priceList.open(QStringLiteral("select * from pzjg where 1 = 0"));
        priceWidths_ = std::make_unique<ImportColumnWidths>(priceList.ds());
    }

    // Each pass reads up to kChunk rows and sends them before reading on. A full chunk leaves r at
    // the next unread row; a chunk cut short by an empty VIN is followed by a pass that reads
    // nothing and ends the loop.
    ReceivingImportOutcome run() {
        ReceivingImportOutcome out;
        int r = 1;
        while (!out.stopped) {
            QVector<Pending> chunk;
            for (; chunk.size() < kChunk && !cell(r, 8).isEmpty(); ++r) {
                ++out.rows;
                Pending p;
                p.row = r;
                // The stopping row is counted in out.rows but not added to the chunk. If row 11
                // stops the import, out.rows is 11 and rows 1 to 10 are still sent below before
                // the loop ends.
                if (!read(r, p.vehicle, p.price)) {
                    out.stopped = true;
                    break;
                }
                chunk.append(p);
            }
            if (chunk.isEmpty()) break;
            importChunk(chunk, out);
        }
        return out;
    }

  private:
    // Columns are given from 1, as in the titles, while the sheet counts from 0; rows are
    // zero-based in both. cell(1, 8) is the VIN of the first vehicle.
    QString cell(int row, int col) const { return sheet_.text(row, col - 1).trimmed(); }
    QString dateCell(int row, int col) const { return DashedDateCell(cell(row, col)); }
    // One-based like cell(), so writers subtract 1. The generic layout has 23 titled columns,
    // which puts its status two columns to the right of the last one.
    int statusColumn() const {
        return layout_ == ReceivingLayout::Hzdz || layout_ == ReceivingLayout::Skd ? 14 : 25;
    }

    QString colourOf(const QString& brand, const QString& code) {
        // The line break keeps the two parts apart: without it "ab" with "c" and "a" with "bc"
        // would share a cache entry. A code that yields no colour is cached as an empty string and
        // not asked for again.
        const QString key = brand + QLatin1Char('\n') + code;
        auto it = colours_.find(key);
        if (it != colours_.end()) return it.value();
        QString ys;
        QueryString(ReceivingSql("rkimp_colour"), QStringLiteral("ys"), ys,
                    {{QStringLiteral("memo"), brand}, {QStringLiteral("dm"), code}});
        colours_.insert(key, ys.trimmed());
        return ys.trimmed();
    }

    // Reads a row as the layout says; false when it stops the whole import.
    bool read(int r, Vehicle& v, NewPrice& np) {
        v.jxsh = DealerCode;
        // Column 8 holds the VIN in all four layouts. run() relies on that, since it tests this
        // column for the end of the data before the layout is looked at.
        v.dph = cell(r, 8);
        switch (layout_) {
        case ReceivingLayout::Generic: {
            if (!cell(r, 1).isEmpty()) v.jxsh = cell(r, 1);
            v.cx = cell(r, 2);
            v.xh = cell(r, 3);
            v.pzlx = cell(r, 4);
            v.clys = cell(r, 5);
            v.ns = cell(r, 6);
            v.wlh = cell(r, 7);
            // The site profile decides which of two line columns receives column 9; the other
            // stays empty.
            if (site_->bsxhIsVehicleModel)
                v.bsxh = cell(r, 9);
            else
                v.xzj = cell(r, 9);
            v.fdjh = cell(r, 10);
            v.hgzh = cell(r, 11);
            v.scrq = dateCell(r, 12);
            v.ydh = cell(r, 13);
            v.kdrq = dateCell(r, 14);
            v.kw = cell(r, 15);
            v.xsj = amount(cell(r, 16));
            v.jj = amount(cell(r, 17));
            v.memo = cell(r, 18);
            v.yjxsh = cell(r, 19);
            v.fgsh = cell(r, 20);
            v.sfxyc = cell(r, 21);
            v.cpms = cell(r, 22);
            v.ddrq = dateCell(r, 23);
            // The only check here that stops the whole import instead of refusing a row. The date
            // must come out as exactly eight characters, such as 20240501.
            if (site_->receivingNeedsOrderDate) {
                if (v.ddrq.isEmpty()) {
                    MessageBox(S(" 订单日期(STD)不能为空！  "), S("提示"), MsgIcon::Information);
                    return false;
                }
                if (v.ddrq.size() != 8) {
                    MessageBox(S(" 订单日期(STD)格式有误,请检查！ "), S("提示"), MsgIcon::Information);
                    return false;
                }
            }
            // The order follows the members of NewPrice: the line's clys becomes ys, and jj comes
            // before xsj as dj.
            np = {v.cx, v.xh, v.wlh, v.cpms, v.clys, v.pzlx, v.ns, v.jj, v.xsj};
            break;
        }
        case ReceivingLayout::Hzdz:
            v.wlh = cell(r, 1);
            v.cx = cell(r, 2);
            v.xh = cell(r, 3);
            v.clys = colourOf(S("上海大众"), cell(r, 5));
            v.ns = cell(r, 6);
            v.xzj = cell(r, 7);
            v.jj = amount(cell(r, 9));
            v.ydh = cell(r, 12);
            np = {v.cx, v.xh, v.wlh, QString(), v.clys, QString(), v.ns, v.jj, 0};
            break;
        case ReceivingLayout::Bm: {
            v.cx = cell(r, 3);
            v.xh = cell(r, 4);
            v.xsj = amount(cell(r, 5));
            // The month becomes a date on its first day: "2024年05月" loses both characters, giving
            // "202405", and ends as "20240501". The cell needs a two-digit month for the result to
            // have eight characters.
            QString month = cell(r, 6);
            month.remove(S("年")).remove(S("月"));
            v.scrq = month + QStringLiteral("01");
            v.clys = cell(r, 10);
            v.ns = cell(r, 11);
            v.kdrq = dateCell(r, 15);
            v.memo = cell(r, 21);
            // This layout has no single material number cell, so the number is put together from
            // the model, the first three characters of the colour and the first four of the
            // interior. "32AB", "A96 white" and "LCSW black" give "32ABA96LCSW". The price list
            // must use the same composition for priceOf to find it.
            v.wlh = cell(r, 4) + cell(r, 10).left(3) + cell(r, 11).left(4);
            // Today's date stands in for the waybill number. As noteOf groups by dealer and
            // waybill, the rows of one import land on one note, and a later import on the same day
            // finds that note again.
            v.ydh = today_;
            np = {v.cx, v.xh, v.wlh, QString(), v.clys, QString(), v.ns, 0, v.xsj};
            break;
        }
        case ReceivingLayout::Skd: {
            v.ddrq = dateCell(r, 6);
            v.fdjh = cell(r, 9);
            v.cx = cell(r, 11);
            v.hgzh = cell(r, 12);
            v.scrq = dateCell(r, 13);
            v.pzlx = cell(r, 14);
            v.xh = cell(r, 15);
            v.ns = cell(r, 17);
            v.xzj = cell(r, 18);
            v.clys = colourOf(S("斯柯达"), cell(r, 19));
            v.kw = cell(r, 29);
            v.jj = amount(cell(r, 31));
            v.xsj = amount(cell(r, 32));
            // Model, colour code and interior, in that order. The code from column 19 is used as
            // it stands here, while clys gets the colour name looked up for it.
            v.wlh = cell(r, 15) + cell(r, 19) + cell(r, 17);
            v.ydh = today_;
            v.kdrq = today_;
            np = {QString(), v.xh, v.wlh, QString(), v.clys, v.pzlx, v.ns, v.jj, v.xsj};
            // The series is queried only for a number the price list lacks altogether, which
            // spares a server call for the known ones.
            if (!prices_.contains(v.wlh)) np.cx = seriesOfModel(cell(r, 15).left(3));
            break;
        }
        }
        return true;
    }

    // Finds the series by the start of the model: "5E3" is searched as "5E3%" among the logged-in
    // dealer's entries. When nothing is found the prefix itself serves as the series, so the new
    // price row does not go out with an empty one.
    QString seriesOfModel(const QString& prefix) {
        QString cx;
        QueryString(ReceivingSql("rkimp_series_of_model"), QStringLiteral("cx"), cx,
                    {{QStringLiteral("dealer_in"), LikeContaining(DealerCode)},
                     {QStringLiteral("prefix"), prefix + QLatin1Char('%')}});
        return cx.trimmed().isEmpty() ? prefix : cx.trimmed();
    }

    // The price row's jxsh is searched for the dealer as a substring, so one row can serve several
    // dealers. The first match in list order wins; null means no price for this dealer, even if
    // the number exists for others. The pointer leads into prices_, which must not change while it
    // is used.
    const PriceRow* priceOf(const QString& wlh, const QString& dealer) const {
        auto it = prices_.find(wlh);
        if (it == prices_.end()) return nullptr;
        for (const PriceRow& r : it.value())
            if (r.jxsh.contains(dealer)) return &r;
        return nullptr;
    }

    // Appends a number once, however many rows carry it, so the values of its first row are kept.
    // The row belongs to the logged-in dealer, whatever dealer the sheet names, and stays in the
    // local dataset until Tdrxxf applies it.
    void collect(const NewPrice& np) {
        if (!newPrices_ || collected_.contains(np.wlh)) return;
        collected_.insert(np.wlh);
        ClientDataSet& ds = *newPrices_;
        ds.Append();
        auto set = [&ds](const char* f, const QVariant& v) { ds.FieldByName(QLatin1String(f)).SetValue(v); };
        set("jxsh", DealerCode);
        set("cx", np.cx);
        set("xh", np.xh);
        set("wlh", np.wlh);
        set("cpms", np.cpms);
        set("ys", np.ys);
        set("pzlx", np.pzlx);
        set("ns", np.ns);
        set("dj", np.dj);
        set("xsj", np.xsj);
        ds.Post();
    }

    // Rows go to the server in chunks, each chunk's statements in one transaction; when the
    // server refuses one of them, the chunk's rows are sent one by one so that each row gets its
    // own outcome and the others are stored.
    void importChunk(QVector<Pending>& chunk, ReceivingImportOutcome& out) {
        // Has to come before decide(), which reads known_ and makes no VIN query of its own.
        readKnownVins(chunk);
        QVector<QPair<QString, Params>> all;
        // Points into chunk, which must therefore not grow or shrink until the answers are
        // written.
        QVector<Pending*> sent;
        for (Pending& p : chunk) {
            try {
                decide(p);
            } catch (const RowRefused& refused) {
                LogCaught();
                p.status = S("导入失败！");
                p.statements.clear();
                out.refusals << ImportLinePrefix(p.row) + refused.reason;
            } catch (const std::exception&) {
                LogCaught();
                p.status = S("导入失败！");
                p.statements.clear();
            }
            // No statements means the outcome is already final: skipped, refused or failed. The
            // catch blocks clear them so that a half-prepared row ends here too.
            if (p.statements.isEmpty()) {
                sheet_.setValue(p.row, statusColumn() - 1, p.status);
                continue;
            }
            all += p.statements;
            sent.append(&p);
        }
        if (sent.isEmpty()) return;
        // The statements keep the order of the rows, so an overwrite of a VIN inserted earlier in
        // the same chunk runs after that insert. "1" is success; any other answer is the server's
        // message. One refused row among 400 costs the joint call and then up to 400 single ones.
        const bool together = RunSqlBatch(dm->SocketConnection1, all) == QLatin1String("1");
        for (Pending* p : sent) {
            QString answer = QStringLiteral("1");
            if (!together) answer = RunSqlBatch(dm->SocketConnection1, p->statements);
            if (answer == QLatin1String("1")) {
                if (p->inserts) ++out.lines;
                sheet_.setValue(p->row, statusColumn() - 1, p->status);
            } else {
                // The line was not stored, so its VIN must not count as received when a later
                // chunk brings it again.
                if (p->inserts) imported_.remove(p->vehicle.dph);
                // The status cell gets the server's answer behind the prefix; the list for the
                // operator gets the prefix alone.
                sheet_.setValue(p->row, statusColumn() - 1, p->failure + answer);
                out.refusals << ImportLinePrefix(p->row) + p->failure;
            }
        }
    }

    // The receiving lines (their dealers) of the chunk's VINs, beside those this import added.
    void readKnownVins(const QVector<Pending>& chunk) {
        known_.clear();
        // Builds one query with a parameter per row: three rows give "in (:v0,:v1,:v2)". The chunk
        // must not be empty, as the list would then be invalid SQL; run() leaves its loop before
        // that.
        QStringList marks;
        Params values;
        for (const Pending& p : chunk) {
            const QString name = QStringLiteral("v%1").arg(values.size());
            marks << QLatin1Char(':') + name;
            values.append({name, p.vehicle.dph});
        }
        PrivateQuery q;
        q.open(QStringLiteral("select dph, jxsh from jxsrknr where dph in (%1)")
                   .arg(marks.join(QLatin1Char(','))),
               values);
        for (q->First(); !q->Eof(); q->Next())
            known_[q.text(QStringLiteral("dph"))].append(q.text(QStringLiteral("jxsh")));
    }

    // What a row comes to: a final outcome, or the statements that store it with the outcome of
    // their success and the prefix of their failure.
    void decide(Pending& p) {
        Vehicle& v = p.vehicle;
        // The dealer is the one named in the row where the generic layout gives one, otherwise the
        // logged-in dealer.
        const PriceRow* price = priceOf(v.wlh, v.jxsh);
        if (!price) {
            const NewPrice& np = p.price;
            // Checked against the price table's widths before collect(), so that values too long
            // to be saved do not enter the new-price dataset.
            refuseTooLong(*priceWidths_, {{QStringLiteral("wlh"), np.wlh}, {QStringLiteral("cx"), np.cx},
                                          {QStringLiteral("xh"), np.xh}, {QStringLiteral("cpms"), np.cpms},
                                          {QStringLiteral("ys"), np.ys}, {QStringLiteral("pzlx"), np.pzlx},
                                          {QStringLiteral("ns"), np.ns}});
            collect(p.price);
            p.status = S("物料号(VSN)不匹配");
            return;
        }
        // The price list overrides the file: with 150000 in the sheet and 148000 in the list,
        // 148000 is stored. The file's own values matter only where the number is new.
        v.cx = price->cx;
        v.xh = price->xh;
        v.pzlx = price->pzlx;
        v.clys = price->ys;
        v.ns = price->ns;
        v.cpms = price->cpms;
        v.xsj = price->xsj;
        v.jj = price->dj;

        refuseTooLong(*lineWidths_, lineValues(v, QString()));
        // known_ shows what the database held before this chunk, so a VIN repeated within the
        // chunk is found only through imported_. After an earlier chunk both can name the same
        // dealer, which does no harm as the list is only searched.
        QStringList owners = known_.value(v.dph);
        if (imported_.contains(v.dph)) owners << imported_.value(v.dph);
        if (!owners.isEmpty()) {
            p.status = S("系统中已存在,跳过更新");
            // Only the logged-in dealer's own lines are overwritten.
            if (!overwrite_ || !owners.contains(DealerCode.trimmed())) return;
            Params values = lineValues(v, QString());
            values.append({QStringLiteral("jxsh"), DealerCode.trimmed()});
            const QString sql = ReceivingSql("rkimp_overwrite");
            p.statements = {{sql, ParamsUsedBy(sql, values)}};
            p.status = S("更新成功");
            p.failure = S("导入失败！");
            return;
        }
        // Stands before noteOf so that no note is created for a dealer the system does not know.
        // Vehicles already received have been dealt with above and do not get here.
        if (!dealerKnown(v.jxsh)) {
            p.status = S("经销商号不匹配");
            return;
        }
        // The only layout in which a missing number refuses the row: Bm and Skd take today's date,
        // and Hzdz passes on what column 12 holds.
        if (layout_ == ReceivingLayout::Generic && v.ydh.isEmpty()) {
            p.status = S("订单号为空");
            return;
        }
        // The last step that can fail, because noteOf may write a header to the server at once,
        // outside the chunk's transaction. The line needs the resulting number before its
        // statements can be built.
        QString zyh;
        QString failure;
        if (!noteOf(v, zyh, failure)) {
            p.status = S("入库主表导入失败！") + failure;
            return;
        }
        const QString line = ReceivingSql("rkimp_line");
        const QString count = ReceivingSql("rkimp_count_line");
        const Params values = lineValues(v, zyh);
        // Both statements go in the same transaction, joint or single, so the line is not stored
        // without the second one. The row counts as one line in out.lines.
        p.statements = {{line, ParamsUsedBy(line, values)}, {count, ParamsUsedBy(count, values)}};
        // A stored line leaves its status cell blank; only other outcomes write a text.
        p.status.clear();
        p.failure = S("入库细表导入失败！");
        p.inserts = true;
        // Entered before the row is sent, so that a repeat of the VIN in this chunk is treated as
        // already received. importChunk takes it out again if the insert fails.
        imported_.insert(v.dph, v.jxsh.trimmed());
    }

    // Asked once per dealer and import, with the negative answer cached as well. n starts at 0, so
    // a query that sets nothing counts as unknown.
    bool dealerKnown(const QString& dealer) {
        auto it = dealers_.find(dealer);
        if (it != dealers_.end()) return it.value();
        int n = 0;
        QueryInteger(ReceivingSql("rkimp_dealer"), QStringLiteral("n"), n,
                     {{QStringLiteral("jxsh"), dealer}});
        dealers_.insert(dealer, n > 0);
        return n > 0;
    }

    // The note of the row's dealer and waybill number, made when there is none.
    bool noteOf(const Vehicle& v, QString& zyh, QString& failure) {
        const QString key = v.jxsh + QLatin1Char('\n') + v.ydh;
        auto it = notes_.find(key);
        if (it != notes_.end()) {
            zyh = it.value();
            return true;
        }
        QueryString(ReceivingSql("rkimp_note_of_waybill"), QStringLiteral("zyh"), zyh,
                    {{QStringLiteral("jxsh"), v.jxsh}, {QStringLiteral("ydh"), v.ydh}});
        zyh = zyh.trimmed();
        if (zyh.isEmpty()) {
            // The number is drawn for the first six characters of today's date, the year and
            // month, and for the row's dealer.
            zyh = NextReceivingNoteNumber(dm->SocketConnection1, today_.left(6), v.jxsh);
            const QString sql = ReceivingSql("rkimp_header");
            const Params values{{QStringLiteral("zyh"), zyh},
                                {QStringLiteral("jxsh"), v.jxsh},
                                {QStringLiteral("fgsh"), BranchCode},
                                {QStringLiteral("fgsjc"), BranchShortName},
                                {QStringLiteral("ydh"), v.ydh},
                                {QStringLiteral("rkrq"), today_},
                                {QStringLiteral("rkr"), OperatorName},
                                {QStringLiteral("jhy"), OperatorName},
                                {QStringLiteral("rklx"), S("厂家入库")},
                                {QStringLiteral("memo"), S("导入")}};
            const QString answer = RunSqlBatch(dm->SocketConnection1, {{sql, values}});
            if (answer != QLatin1String("1")) {
                failure = answer;
                return false;
            }
        }
        // Reached only with a note that exists. A failed header is not cached, so the next row
        // with the same dealer and waybill tries again.
        notes_.insert(key, zyh);
        return true;
    }

    // One list for all uses of a line: the width check, the insert with its count, and the
    // overwrite; ParamsUsedBy narrows it to a statement. Without a note yet, zyh is passed empty.
    // An empty sfxyc is stored as "否".
    static Params lineValues(const Vehicle& v, const QString& zyh) {
        return {{QStringLiteral("jxsh"), v.jxsh},
                {QStringLiteral("zyh"), zyh},
                {QStringLiteral("dph"), v.dph},
                {QStringLiteral("wlh"), v.wlh},
                {QStringLiteral("cx"), v.cx},
                {QStringLiteral("xh"), v.xh},
                {QStringLiteral("clys"), v.clys},
                {QStringLiteral("pzlx"), v.pzlx},
                {QStringLiteral("ns"), v.ns},
                {QStringLiteral("xzj"), v.xzj},
                {QStringLiteral("bsxh"), v.bsxh},
                {QStringLiteral("fdjh"), v.fdjh},
                {QStringLiteral("hgzh"), v.hgzh},
                {QStringLiteral("scrq"), v.scrq},
                {QStringLiteral("kdrq"), v.kdrq},
                {QStringLiteral("kw"), v.kw},
                {QStringLiteral("xsj"), v.xsj},
                {QStringLiteral("jj"), v.jj},
                {QStringLiteral("memo"), v.memo},
                {QStringLiteral("yjxsh"), v.yjxsh},
                {QStringLiteral("fgsh"), v.fgsh},
                {QStringLiteral("sfxyc"), v.sfxyc.isEmpty() ? S("否") : v.sfxyc},
                {QStringLiteral("cpms"), v.cpms},
                {QStringLiteral("ddrq"), v.ddrq}};
    }

    Sheet& sheet_;
    ReceivingLayout layout_;
    bool overwrite_;
    ClientDataSet* newPrices_;
    QString today_;
    const SiteProfile* site_ = nullptr;
    // Filled in the constructor and left alone afterwards, which keeps the pointers from priceOf
    // valid.
    QHash<QString, QVector<PriceRow>> prices_;
    QHash<QString, QString> notes_, colours_;
    QHash<QString, bool> dealers_;
    QHash<QString, QStringList> known_; // VIN -> dealers of its lines, for the chunk
    QHash<QString, QString> imported_;  // VIN -> dealer, lines this import added
    QSet<QString> collected_;
    std::unique_ptr<ImportColumnWidths> lineWidths_, priceWidths_;
};

} // namespace

QStringList ReceivingImportTitles() {
    QStringList titles;
    for (const char* t : kReceivingTitles)
        titles << S(t);
    return titles;
}

ReceivingLayout ReceivingLayoutOfBrand(const QString& brand) {
    // The whole trimmed name has to match; a longer name that merely contains one of these brands
    // gets the generic layout.
    const QString b = brand.trimmed();
    if (b == S("上海大众")) return ReceivingLayout::Hzdz;
    if (b == S("斯柯达")) return ReceivingLayout::Skd;
    if (b == S("宝马")) return ReceivingLayout::Bm;
    return ReceivingLayout::Generic;
}

ReceivingImportOutcome ImportReceivingSheet(Sheet& sheet, ReceivingLayout layout, bool overwrite,
                                            ClientDataSet* newPrices) {
    return Importer(sheet, layout, overwrite, newPrices).run();
}

// True means only that the workbook was read: wrong titles, a stopped import and refused rows
// answer true as well, each having been told to the operator.
bool ImportReceivingFile(const QString& path, bool overwrite) {
    Workbook wb;
    QString error;
    if (!wb.load(path, &error) || wb.sheets.isEmpty()) {
        ShowError(error.isEmpty() ? path : error);
        return false;
    }
    const ReceivingLayout layout = ReceivingLayoutOfBrand(DealerBrand);
    // The generic layout is the template's; the manufacturers' own layouts have none of ours.
    if (layout == ReceivingLayout::Generic) {
        const QString refused = TemplateTitlesRefusal(wb.sheets[0], ReceivingImportTitles());
        if (!refused.isEmpty()) {
            MessageBox(refused, S("提示"), MsgIcon::Warning);
            return true;
        }
    }
    // The same dataset that Tdrxxf shows and saves. It is opened anew for this import, so what is
    // left in it afterwards is what the form must offer.
    ClientDataSet& newPrices = *dm->cds_pzjg;
    OpenWith(newPrices, ReceivingSql("rkimp_new_prices"));
    const ReceivingImportOutcome outcome = ImportReceivingSheet(wb.sheets[0], layout, overwrite, &newPrices);
    // Leaves without saving the workbook or opening the price form. Rows sent before the stop stay
    // stored.
    if (outcome.stopped) return true;
    if (outcome.rows == 0) MessageBox(NoImportLinesText(), S("提示"), MsgIcon::Information);
    // The operator reads each row's outcome in the workbook.
    if (layout == ReceivingLayout::Generic || layout == ReceivingLayout::Bm) {
        // The outcomes exist only in memory until this save, which writes over the operator's own
        // file, so the file is opened only once it has succeeded.
        if (wb.save(path, &error))
            ShellOpen(path);
        else
            ShowError(error);
    }
    TellRefusedLines(outcome.refusals);
    if (!newPrices.IsEmpty()) {
        Tdrxxf form;
        ExecModal(form);
    }
    return true;
}

QString WriteReceivingTemplate(const QString& desktopDir) {
    Workbook wb;
    Sheet& sheet = wb.addSheet(QStringLiteral("sheet1"));
    // The titles go into row 0, the row the import skips. The bound is the length of
    // kReceivingTitles and must change with it.
    for (int i = 0; i < 23; ++i)
        sheet.setValue(0, i, S(kReceivingTitles[i]));
    const QString path = QDir(desktopDir).filePath(S("车辆入库导入模板.xls"));
    if (!wb.save(path)) {
        ShowInfo(S("创建 Excel 对象出错，请检查你的系统是否安装了 Microsoft Excel 2000以上版本！"));
        return QString();
    }
    ShowInfo(S("车辆入库导入模板") + S("已经保存到您的桌面上！ "));
    return path;
}

// Works on dm->cds_pzjg as the importer left it, with the rows appended but not yet stored, so the
// dataset must be open before the form is made.
Tdrxxf::Tdrxxf(QWidget* parent) : EntryForm(parent) {
    setObjectName(QStringLiteral("drxxf"));
    setWindowTitle(S("配置价格"));
    watchDataSet(dm->cds_pzjg);
    setCloseQuestion(S("确实要放弃保存吗？"), S("警告信息"), MsgIcon::Question, false);
    auto* layout = new QVBoxLayout(this);
    auto* hint =
        new QLabel(S("发现新物料号，请检查后保存。") + QLatin1Char('\n') + S("再重新导入库车辆！"), this);
    hint->setStyleSheet(QStringLiteral("color: red"));
    layout->addWidget(hint);
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("drxx_grid"));
    grid->setDataSet(dm->cds_pzjg);
    grid->setColumns({{"wlh", S("物料号")},
                      {"cx", S("车系")},
                      {"xh", S("车型")},
                      {"pzlx", S("配置类型")},
                      {"ys", S("颜色")},
                      {"ns", S("内饰")},
                      {"xsj", S("销售指导价")},
                      {"pl", S("排量")},
                      {"dw", S("单位")},
                      {"dj", S("单价")},
                      {"xhsh", S("售后车型")},
                      {"cpms", S("产品描述")},
                      {"memo", S("备注")}});
    grid->setEditable(true);
    layout->addWidget(grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    SaveAction = new FormAction(
        {.caption = S("保存")}, [this] { save(); }, this);
    ExportAction = new FormAction(
        {.caption = S("导出")},
        [this] {
            if (HasRows(dm->cds_pzjg)) ExportGridToFile(dm->cds_pzjg, grid);
        },
        this);
    buttons->addWidget(SaveAction->makeButton(this));
    buttons->addWidget(ExportAction->makeButton(this));
    auto* close = new FormAction(
        {.caption = S("关闭")}, [this] { reject(); }, this);
    buttons->addWidget(close->makeButton(this));
    layout->addLayout(buttons);
    resize(900, 500);
}

void Tdrxxf::save() {
    // On failure the form stays open with the rows still in the dataset, so the operator can
    // correct them and save again; it is accepted only after the server has taken them.
    if (!ApplyChanges(*dm->cds_pzjg)) {
        MessageBox(S("    价格配置信息保存失败！    "), S("信息"), MsgIcon::Warning);
        return;
    }
    MessageBox(S("   价格配置信息保存成功！    "), S("信息"), MsgIcon::Information);
    accept();
}

} // namespace tarvik
