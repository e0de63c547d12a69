#pragma once

// What the receiving forms share: the status texts of notes and lines, the line check, the note
// numbering, storing a note with its lines in one server transaction, and reading a scanner's label.

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QDate;
class QLineEdit;

namespace tarvik {

class AppServerConnection;
class ClientDataSet;
class DBDateEdit;
class ListForm;
class QueryBuilder;

// The query panel both receiving lists start with, whose controls the lists inherit as their own.
struct ReceivingNoteFilters {
    DBDateEdit *ksrq = nullptr, *jsrq = nullptr;
    QLineEdit *zyh_edit = nullptr, *jhy_edit = nullptr, *fgsh_edit = nullptr, *ghdw_edit = nullptr;
    // Places the period (captioned dateCaption, from `from` to today), 入库单号 (upper case),
    // 接货员, 销售网点 (the operator's outlet, fixed when there is one) and 供货单位, with the form's
    // own filters placed by beforeSupplier ahead of the supplier.
    void placeNoteFilters(ListForm& form, const QString& dateCaption, const QDate& from,
                          const std::function<void()>& beforeSupplier = {});
    // The terms of the filled filters: rkrq in the period, the note number as a prefix, receiver,
    // outlet and supplier equal.
    void addTerms(QueryBuilder& q) const;
};

// A form's own dataset on the main connection; with showRejects a row the server rejects shows the
// server's message in a plain box.
ClientDataSet* ReceivingDataSet(QObject* owner, const char* name, const char* provider, bool showRejects);

// "0" 未验收, "1" 已验收; anything else "".
QString ReceivingNoteStatusText(const QString& code);
// "3" 在途, "4" 检查, "0" 待售; anything else "".
QString ReceivingLineStatusText(const QString& code);
// Shows the zt field of ds decoded (note or line status) after every open.
void DecodeReceivingStatus(ClientDataSet* ds, bool lineStatus);

// The first problem of a vehicle line, empty when it passes: field reads the line's trimmed values,
// onRecord tells whether a vehicle record with the line's VIN exists.
QString VehicleLineProblem(const std::function<QString(const char*)>& field, bool onRecord,
                           const QString& site, const QString& dealer);
// The check of the current line of lines for the logged-in dealer; a problem is shown ("提示").
bool CheckVehicleLine(ClientDataSet& lines);

// The next note number ("yyyymm" + four digits) over the notes of every dealer, reserved on the
// server so that no other caller receives it.
QString NextReceivingNoteNumber(AppServerConnection* connection, const QString& month, const QString& dealer);

// Stores the header (one row) and its lines in one server call and one server transaction. A new
// note first receives its number (month "yyyymm"), written into the header and every line. The
// order of the two tables follows the database rules: a new header goes before its lines (their
// stock rows read it), a stored header after them (its status change moves the lines). False
// when the server took nothing; the changes stay for the operator.
bool StoreReceivingNote(ClientDataSet& header, ClientDataSet& lines, bool newNote, const QString& month);

// Deletes a note with its lines and stock rows after "确认要删除该入库单吗？"; a failure shows
// "删除失败". Answers whether it was deleted.
bool DeleteReceivingNote(const QString& zyh);
// Previews the template "rkd.rmf" of the folder "report" over a note (link "rkml") and its lines (link
// "rknr").
void PrintReceivingNote(ClientDataSet* header, ClientDataSet* lines);

// One scan of the vehicle papers: fields separated by "|", at least 18.
struct ScanRecord {
    QString certificate;    // field 2
    QString configuration;  // field 4
    QString modelCode;      // field 6
    QString vin;            // field 7
    QString engine;         // field 9
    QString productionDate; // field 16 as "yyyymmdd"
    QString colour;         // field 17
};
// The record of a scan text (blanks removed); no value when it has fewer than 18 fields.
std::optional<ScanRecord> ParseScan(const QString& text);
// "2026年10月25日" -> "20261025": the year, month and day digits in that order.
QString ScanDate(const QString& field);

// "yyyymmdd" of a date cell written with "-" ("2026-10-25"); other texts, and ones that do not
// convert, as they are.
QString DashedDateCell(const QString& text);

} // namespace tarvik
