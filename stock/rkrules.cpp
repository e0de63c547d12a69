/*
 * Holds the rules that receiving forms share: preparing datasets and filters, decoding status
 * codes, checking a vehicle, numbering, storing, deleting and printing notes, and reading scanned
 * labels. The functions keep no state of their own and work on datasets, connections and callbacks
 * supplied by the caller, together with the global login and data module. The filters must be
 * placed before their terms are added to a query, and a new note needs its dealer before it can be
 * numbered.
 */
#include "stock/rkrules.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/reporthost.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "platform/data/applytogether.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/listform.h"
#include "pricing/pricingui.h"
#include "stock/rksql.h"

#include <QDate>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>

namespace tarvik {

namespace {


// A column missing from the dataset reads as empty text, so the vehicle check treats it like a
// field left blank.
QString text(ClientDataSet& ds, const char* field) {
    Field* f = ds.FindField(QLatin1String(field));
    return f ? f->AsString().trimmed() : QString();
}

// Writes only the lines whose value differs, so unchanged lines do not become changes to send. The
// cursor is left at the end of the dataset, and a closed dataset is skipped.
void setEveryLine(ClientDataSet& lines, const char* field, const QString& value) {
    if (!lines.Active()) return;
    lines.CheckBrowseMode();
    for (lines.First(); !lines.Eof(); lines.Next()) {
        if (text(lines, field) == value) continue;
        lines.Edit();
        lines.FieldByName(QLatin1String(field)).SetAsString(value);
        lines.Post();
    }
}

} // namespace

// Returns the dataset unopened and owned by the given object; the data module must exist by then.
// With showRejects, a rejected change is shown to the operator and skipped. Without it no handler
// is set, and the caller can install its own.
ClientDataSet* ReceivingDataSet(QObject* owner, const char* name, const char* provider, bool showRejects) {
    auto* ds = new ClientDataSet(QLatin1String(name), owner);
    ds->SetRemoteServer(dm->SocketConnection1);
    ds->SetProviderName(QLatin1String(provider));
    if (showRejects)
        ds->OnReconcileError = [](ClientDataSet&, const QString& message, RowChange::Kind) {
            ShowPlainMessage(message);
            return ReconcileAction::Skip;
        };
    return ds;
}

void ReceivingNoteFilters::placeNoteFilters(ListForm& form, const QString& dateCaption, const QDate& from,
                                            const std::function<void()>& beforeSupplier) {
    auto edit = [&form](const QString& label, const char* name) {
        auto* e = form.addFilter(label, new QLineEdit);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    ksrq = form.addFilter(dateCaption, new DBDateEdit);
    ksrq->setObjectName(QStringLiteral("ksrq"));
    ksrq->setValue(from.toString(QStringLiteral("yyyyMMdd")));
    jsrq = form.addFilter(S("至"), new DBDateEdit);
    jsrq->setObjectName(QStringLiteral("jsrq"));
    jsrq->setValue(ServerToday().toString(QStringLiteral("yyyyMMdd")));
    zyh_edit = edit(S("入库单号"), "zyh_edit");
    UpperCaseInput(zyh_edit);
    jhy_edit = edit(S("接货员"), "jhy_edit");
    fgsh_edit = edit(S("销售网点"), "fgsh_edit");
    // An operator who belongs to an outlet gets that outlet filled in and locked, so the filter
    // term carries it. With no outlet code the box stays free.
    if (!BranchCode.isEmpty()) {
        fgsh_edit->setText(BranchCode);
        fgsh_edit->setReadOnly(true);
    }
    // Lets a form insert its own filters before the supplier box; it runs at once, so it may
    // capture local variables by reference.
    if (beforeSupplier) beforeSupplier();
    ghdw_edit = edit(S("供货单位"), "ghdw_edit");
}

// Reads the boxes created by placeNoteFilters, which must have run first. The note number matches
// by its beginning, so "AB1" finds both "AB10" and "AB123"; receiver, outlet and supplier must
// match exactly.
void ReceivingNoteFilters::addTerms(QueryBuilder& q) const {
    q.dateRange(QStringLiteral("rkrq"), ksrq->value(), jsrq->value())
        .optional(QStringLiteral("zyh like :zyh"), QStringLiteral("zyh"),
                  StartsWith(zyh_edit->text().trimmed()))
        .optional(QStringLiteral("jhy = :jhy"), QStringLiteral("jhy"), ValueOrNull(jhy_edit->text()))
        .optional(QStringLiteral("fgsh = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(fgsh_edit->text()))
        .optional(QStringLiteral("ghdw = :ghdw"), QStringLiteral("ghdw"), ValueOrNull(ghdw_edit->text()));
}

QString ReceivingNoteStatusText(const QString& code) {
    const QString c = code.trimmed();
    if (c == QLatin1String("0")) return S("未验收");
    if (c == QLatin1String("1")) return S("已验收");
    return QString();
}

QString ReceivingLineStatusText(const QString& code) {
    const QString c = code.trimmed();
    if (c == QLatin1String("3")) return S("在途");
    if (c == QLatin1String("4")) return S("检查");
    if (c == QLatin1String("0")) return S("待售");
    return QString();
}

// Call this before the dataset is opened, because the decoder is attached in its open event. The
// flag is needed since the same code reads differently: "0" is "未验收" for a note but "待售" for a
// vehicle line. Unknown codes show as blank.
void DecodeReceivingStatus(ClientDataSet* ds, bool lineStatus) {
    ds->AfterOpen.connect([lineStatus](ClientDataSet& d) {
        if (Field* zt = d.FindField(QStringLiteral("zt")))
            zt->SetDisplayDecoder([lineStatus](const QVariant& v) {
                return lineStatus ? ReceivingLineStatusText(v.toString())
                                  : ReceivingNoteStatusText(v.toString());
            });
    });
}

// Returns the first problem found, or empty text when the line passes, so the operator corrects
// one thing at a time. A 16-character chassis number is reported for its length even if the price
// is missing too. Field access comes in as a function, and the database answer as onRecord, so
// this check needs neither a dataset nor a query.
QString VehicleLineProblem(const std::function<QString(const char*)>& field, bool onRecord,
                           const QString& site, const QString& dealer) {
    if (field("wlh").isEmpty()) return S("物料号不能为空！ ");
    const SiteProfile& profile = SiteProfileOf(site);
    // Required only of the dealers named in the site's profile.
    if (field("bsxh").isEmpty() && profile.dealersRequiringVehicleModel.contains(dealer))
        return S("车辆型号不能为空！ ");
    const QString dph = field("dph");
    if (dph.isEmpty()) return S("底盘号不能为空！ ");
    if (dph.size() != 17) return S("底盘号长度不是17位，请检查！ ");
    if (onRecord) return dph + S(" 该车已经做过入库处理，请删掉此车重新保存！  ");
    if (field("jj").isEmpty()) return S("进价不能为空！ ");
    if (field("kdrq").isEmpty()) return S("入库日期不能为空！ ");
    if (field("fdjh").isEmpty()) return S("发动机号不能为空！ ");
    // Imported vehicles are exempt from the certificate number.
    if (field("fl") != S("进口") && field("hgzh").isEmpty()) return S("合格证号不能为空！ ");
    if (field("scrq").isEmpty()) return S(" 生产日期不能为空！  ");
    if (profile.receivingNeedsOrderDate && field("ddrq").isEmpty()) return S(" 订单日期(STD)不能为空！  ");
    return QString();
}

bool CheckVehicleLine(ClientDataSet& lines) {
    auto field = [&lines](const char* f) { return text(lines, f); };
    bool onRecord = false;
    const QString dph = field("dph");
    // The database is asked only about a chassis number of full length; the check refuses other
    // lengths before it looks at onRecord.
    if (dph.size() == 17) {
        int n = 0;
        QueryInteger(ReceivingSql("rk_on_record"), QStringLiteral("n"), n, {{QStringLiteral("dph"), dph}});
        onRecord = n > 0;
    }
    const QString problem =
        VehicleLineProblem(field, onRecord, SiteCompanyName.trimmed(), DealerCode.trimmed());
    if (problem.isEmpty()) return true;
    MessageBox(problem, S("提示"), MsgIcon::Information);
    return false;
}

QString NextReceivingNoteNumber(AppServerConnection* connection, const QString& month,
                                const QString& dealer) {
    PrivateQuery q(connection, QStringLiteral("dsp_tmp"));
    q.open(ReceivingSql("rk_number"), {{QStringLiteral("prefix"), month}, {QStringLiteral("jxsh"), dealer}});
    return q.text(QStringLiteral("zyh"));
}

// The header must already carry its dealer, because a new note's number is requested for it. The
// number is then written to the header and copied to the lines before both are applied. The result
// is true only when the joint update reports zero errors.
bool StoreReceivingNote(ClientDataSet& header, ClientDataSet& lines, bool newNote, const QString& month) {
    header.CheckBrowseMode();
    lines.CheckBrowseMode();
    if (newNote) {
        const QString number = NextReceivingNoteNumber(header.RemoteServer(), month, text(header, "jxsh"));
        header.Edit();
        header.FieldByName(QStringLiteral("zyh")).SetAsString(number);
        header.Post();
        setEveryLine(lines, "zyh", number);
        return ApplyUpdatesTogether({&header, &lines}, 0) == 0;
    }
    // An existing note sends its lines before its header, the reverse of a new note.
    return ApplyUpdatesTogether({&lines, &header}, 0) == 0;
}

// False means either that the operator declined or that the delete failed; only a failure is
// announced. Callers can therefore use true as the signal to read their list again.
bool DeleteReceivingNote(const QString& zyh) {
    if (!AskYes(S("确认要删除该入库单吗？"), S("提示"), false)) return false;
    QString error;
    const bool ok = RunReporting(
        [&] {
            ExecuteWith(*dm->cds_tmp, ReceivingSql("rk_delete"),
                        {{QStringLiteral("zyh"), zyh}, {QStringLiteral("jxsh"), DealerCode}});
        },
        error);
    if (!ok) Say(S("删除失败"));
    return ok;
}

void PrintReceivingNote(ClientDataSet* header, ClientDataSet* lines) {
    auto host = std::make_unique<Treportf>();
    // A template that cannot be loaded ends the print without a preview.
    if (!host->LoadReport(QStringLiteral("\\report\\rkd.rmf"))) return;
    host->RMDBDataSet1->DataSet = header;
    // The aliases are the names by which the report template finds the two datasets, so they must
    // stay in step with it.
    host->RMDBDataSet1->Alias = QStringLiteral("rkml");
    host->RMDBDataSet2->DataSet = lines;
    host->RMDBDataSet2->Alias = QStringLiteral("rknr");
    host->SetVariable(QStringLiteral("rq"), ServerToday().toString(S("yyyy'年'MM'月'dd'日'")));
    host->SetVariable(QStringLiteral("czymc"), OperatorName);
    // The preview takes over the report host. The datasets remain the caller's and are only
    // pointed to.
    ShowReportPreview(std::move(host));
}

std::optional<ScanRecord> ParseScan(const QString& text) {
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    const QStringList f = t.split(QLatin1Char('|'));
    // The highest position read below is 17, so at least 18 parts are needed. Splitting keeps
    // empty parts, which means a blank field does not shift the ones after it.
    if (f.size() < 18) return std::nullopt;
    ScanRecord r;
    r.certificate = f[2];
    r.configuration = f[4];
    r.modelCode = f[6];
    r.vin = f[7];
    r.engine = f[9];
    r.productionDate = ScanDate(f[16]);
    r.colour = f[17];
    return r;
}

// Turns a written date into eight digits by padding month and day: "2024年5月7日" gives "20240507".
// Text without separators does not match the pattern and falls through to the digit collection,
// which returns "20240507" unchanged. The calendar is not checked, and incomplete text can give
// fewer digits.
QString ScanDate(const QString& field) {
    static const QRegularExpression written(QStringLiteral("^(\\d{4})\\D+(\\d{1,2})\\D+(\\d{1,2})\\D*$"));
    const QRegularExpressionMatch m = written.match(field.trimmed());
    if (m.hasMatch())
        return m.captured(1) + m.captured(2).rightJustified(2, QLatin1Char('0')) +
               m.captured(3).rightJustified(2, QLatin1Char('0'));
    QString digits;
    for (QChar c : field)
        if (c.isDigit()) digits += c;
    return digits;
}

// Text without a dash, or one that does not parse, comes back unchanged. The first ten characters
// are enough for a padded date, so a time after it is dropped: "2024-05-07 08:30" becomes
// "20240507".
QString DashedDateCell(const QString& text) {
    if (!text.contains(QLatin1Char('-'))) return text;
    const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-M-d"));
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : text;
}

} // namespace tarvik
