/*
 * Imports the lines of a workbook's first sheet into one table, deciding by each line's key
 * whether it is inserted, overwritten or skipped. ImportKeyedRows drives it: it collects the
 * stored keys, turns each line into an ImportLine, queues new rows in list and updates in a
 * vector, and after the loop writes the updates first, then the new rows. The dataset scratch
 * serves the key queries and then the updates, so it is closed before each use. A new row's first
 * verdict is provisional; refusals from the final send replace it before the workbook is saved.
 */
#include "core/keyedimport.h"

#include "core/importchecks.h"
#include "core/sharedroutines.h"
#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/office/spreadsheet.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace tarvik {

namespace {

// Looks at the first ten characters only and accepts month and day without leading zeros:
// "2020-3-5" becomes "20200305". Text that is no real date, such as "2020-2-30", is returned
// unchanged.
QString importDateText(const QString& shown) {
    if (!shown.contains(QLatin1Char('-'))) return shown;
    const QDate d = QDate::fromString(shown.left(10), QStringLiteral("yyyy-M-d"));
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : shown;
}

ImportLine readImportLine(const KeyedImportLayout& layout, const Sheet& sheet, int row) {
    ImportLine line;
    for (int c = 0; c < layout.columns.size(); ++c) {
        const ImportColumn& col = layout.columns[c];
        if (!col.field) continue;
        const QString shown = sheet.text(row, c).trimmed();
        QVariant v = shown;
        if (col.kind == ImportCellKind::Date) v = importDateText(shown);
        if (col.kind == ImportCellKind::Untrimmed) v = sheet.text(row, c);
        if (col.kind == ImportCellKind::Amount) {
            const QVariant raw = sheet.value(row, c);
            bool ok = false;
            const double n = shown.toDouble(&ok);
            v = raw.typeId() == QMetaType::Double ? raw : shown.isEmpty() ? QVariant() : ok ? QVariant(n) : QVariant(shown);
        }
        if (col.kind == ImportCellKind::Number) {
            const QVariant raw = sheet.value(row, c);
            bool ok = false;
            double n = raw.typeId() == QMetaType::Double ? raw.toDouble() : shown.toDouble(&ok);
            // ok is set only when the text was parsed, so the cell type is tested again; otherwise
            // a cell stored as a number would be reset to 0.
            if (raw.typeId() != QMetaType::Double && !ok) n = 0;
            v = n;
        }
        line.insert(QLatin1String(col.field), v);
    }
    return line;
}

// The separator keeps the parts apart: "a","bc" and "ab","c" would both be "abc" without it. Keys
// from the sheet, the database and the server's refusals all go through here, so they can be
// compared.
QString keyText(const QStringList& values) {
    return values.join(QChar(0x1f));
}

QString lineKey(const KeyedImportLayout& layout, const ImportLine& line) {
    QStringList parts;
    for (const QString& f : layout.keyFields)
        parts << line.value(f).toString().trimmed();
    return keyText(parts);
}

// The keys the dealer has stored (or, with `others`, every other dealer), read once.
QSet<QString> storedKeys(const KeyedImportLayout& layout, const QString& dealer, ClientDataSet& scratch,
                         bool others = false) {
    QSet<QString> keys;
    scratch.Close();
    // Table, fields and scope become part of the SQL text; only the dealer code is a parameter.
    // The coalesce makes rows without a dealer count as another dealer's, since null <> :dealer
    // would drop them. The brackets hold an "or" inside the scope together.
    scratch.SetCommandText(
        QString::fromLatin1(others ? "select %1 from %2 where coalesce(%3, '') <> :dealer"
                                   : "select %1 from %2 where %3 = :dealer")
            .arg(layout.keyFields.join(QStringLiteral(", ")), layout.table, layout.dealerField) +
        (layout.scope.isEmpty() ? QString() : QStringLiteral(" and (%1)").arg(layout.scope)));
    scratch.ParamByName(QStringLiteral("dealer")).value = dealer;
    scratch.Open();
    for (scratch.First(); !scratch.Eof(); scratch.Next()) {
        QStringList parts;
        for (int i = 0; i < layout.keyFields.size(); ++i)
            parts << scratch.Fields(i).AsString().trimmed();
        keys.insert(keyText(parts));
    }
    scratch.Close();
    return keys;
}

// The update of a stored row with the line's values.
QPair<QString, Params> overwriteStatement(const KeyedImportLayout& layout, const QString& dealer,
                                          const ImportLine& line) {
    // With mc overwritten and dm as the key, table t gives "update t set mc = :mc where jxsh =
    // :k_dealer and dm = :k_dm". The k_ prefix lets a field be both overwritten and a key without
    // sharing one parameter, and params follow the order of the placeholders.
    QStringList sets, where{QStringLiteral("%1 = :k_dealer").arg(layout.dealerField)};
    if (!layout.scope.isEmpty()) where << QStringLiteral("(%1)").arg(layout.scope);
    Params params;
    for (const QString& f : layout.overwritten) {
        sets << QStringLiteral("%1 = :%1").arg(f);
        params.append({f, line.value(f)});
    }
    params.append({QStringLiteral("k_dealer"), dealer});
    for (const QString& f : layout.keyFields) {
        where << QStringLiteral("%1 = :k_%1").arg(f);
        params.append({QStringLiteral("k_") + f, line.value(f)});
    }
    return {QStringLiteral("update %1 set %2 where %3")
                .arg(layout.table, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" and "))),
            params};
}

void runOne(ClientDataSet& scratch, const QPair<QString, Params>& statement) {
    scratch.Close();
    scratch.SetCommandText(statement.first);
    for (const Param& p : statement.second)
        scratch.ParamByName(p.name).value = p.value;
    scratch.Execute();
}

// The overwrites, a block of lines in one server call; a block the server refuses is written line by
// line, so that only the failing lines are marked.
constexpr int kOverwriteBlock = 500;
struct PendingOverwrite {
    int row;
    QPair<QString, Params> statement;
};
void writeOverwrites(const QVector<PendingOverwrite>& pending, ClientDataSet& scratch, Sheet& sheet, int verdictColumn,
                     QStringList& reasons) {
    for (int start = 0; start < pending.size(); start += kOverwriteBlock) {
        const int end = qMin<int>(start + kOverwriteBlock, pending.size());
        SqlBatch block;
        for (int i = start; i < end; ++i)
            block.append(pending[i].statement);
        // Stays false both when the server answers something other than "1" and when the call
        // throws an Error; either way the block's lines are then run one by one.
        bool together = false;
        try {
            together = RunSqlBatch(scratch.RemoteServer(), block) == QLatin1String("1");
        } catch (const Error&) {
            LogCaught();
        }
        for (int i = start; i < end; ++i) {
            bool written = together;
            if (!together) {
                try {
                    runOne(scratch, pending[i].statement);
                    written = true;
                } catch (const Error&) {
                    LogCaught();
                    // The database's own words are no reason for the operator.
                    reasons << ImportLinePrefix(pending[i].row) + S("更新失败，数据库未接受这一行。");
                }
            }
            sheet.setValue(pending[i].row, verdictColumn, written ? S("更新成功") : S("导入失败！"));
        }
    }
}

// The first cell of the line that does not fit its column, as its reason; empty when all fit.
QString firstTooLong(const KeyedImportLayout& layout, const ImportColumnWidths& widths, const ImportLine& line,
                     int row) {
    for (int c = 0; c < layout.columns.size(); ++c) {
        const char* field = layout.columns[c].field;
        if (!field) continue;
        const QVariant v = line.value(QLatin1String(field));
        // Numbers and empty amounts are not measured; dates are, since they are held as text.
        if (v.typeId() != QMetaType::QString) continue;
        const QString refused = widths.refusal(QLatin1String(field), layout.titles.value(c), v.toString());
        if (!refused.isEmpty()) return ImportLinePrefix(row) + refused;
    }
    return {};
}

// While it lives, each refusal of a right or a dealer is told once: an import's overwrites refused as
// a block are refused again line by line, and its new rows after them, all for the one want of a right.
class RefusalsToldOnce {
  public:
    // Installing null first yields the current notice, so that the wrapper can pass each new text
    // on to it. The wrapper holds this, which is why the object cannot be copied and must put the
    // old notice back when it goes.
    RefusalsToldOnce() : previous_(SetRefusalNotice(nullptr)) {
        SetRefusalNotice([this](const QString& words) {
            if (told_.contains(words)) return;
            told_.insert(words);
            if (previous_) previous_(words);
        });
    }
    ~RefusalsToldOnce() { SetRefusalNotice(std::move(previous_)); }
    RefusalsToldOnce(const RefusalsToldOnce&) = delete;
    RefusalsToldOnce& operator=(const RefusalsToldOnce&) = delete;

  private:
    RefusalNotice previous_;
    QSet<QString> told_;
};

// Later values replace earlier ones: dealer, then appended, then the line. A blank cell listed in
// skippedWhenEmpty therefore leaves the appended value, if there is one, in place. When a step
// throws, the caller cancels the unfinished record.
void appendNew(const KeyedImportLayout& layout, ClientDataSet& list, const QString& dealer, const ImportLine& line) {
    list.Append();
    list.FieldByName(layout.dealerField).SetValue(dealer);
    for (auto it = layout.appended.begin(); it != layout.appended.end(); ++it)
        list.FieldByName(it.key()).SetValue(it.value());
    for (auto it = line.begin(); it != line.end(); ++it) {
        if (layout.skippedWhenEmpty.contains(it.key()) && it.value().toString().isEmpty()) continue;
        list.FieldByName(it.key()).SetValue(it.value());
    }
    list.Post();
}

} // namespace

// "list.v2.xls" keeps "list.v2" as its base and ends in ".xls" again; the milliseconds and the
// process id tell apart runs started in the same second or by two programs.
QString ImportResultPath(const QString& workbook) {
    const QFileInfo source(workbook);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
        .filePath(source.completeBaseName() + S("_导入结果_") +
                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
                  QLatin1Char('_') + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('.') +
                  source.suffix());
}

bool ImportKeyedRows(const KeyedImportLayout& layout, const KeyedImportRun& run, ClientDataSet& list,
                     ClientDataSet& scratch) {
    Workbook wb;
    QString error;
    if (!wb.load(run.path, &error) || wb.sheets.isEmpty()) throw ServerError(error);
    Sheet& sheet = wb.sheets[0];
    const bool checked = !layout.titles.isEmpty();
    if (checked) {
        const QString refused = TemplateTitlesRefusal(sheet, layout.titles);
        if (!refused.isEmpty()) {
            MessageBox(refused, S("提示"), MsgIcon::Warning);
            return false;
        }
        // Only a notice: the run goes on, but the loop below stops at the same empty cell, so no
        // line is inserted or overwritten.
        if (sheet.text(1, 0).trimmed().isEmpty()) MessageBox(NoImportLinesText(), S("提示"), MsgIcon::Information);
    }
    list.Close();
    // Fetches the columns without any row; list must be open before widths is built from it.
    list.SetCommandText(QStringLiteral("select * from %1 where 1 = 0").arg(layout.table));
    list.Open();
    const ImportColumnWidths widths(list);
    const RefusalsToldOnce toldOnce; // the run's refusals, however many of its writes each refuses
    QStringList reasons; // of the lines that failed, told at the end
    // These keys show the state before the import and do not change in the loop. A new key that
    // occurs twice is caught by added instead, while in overwrite mode a stored key that occurs
    // twice is queued both times, in sheet order.
    const QSet<QString> stored = storedKeys(layout, run.dealerCode, scratch);
    const QSet<QString> othersStored =
        layout.othersKeysSkipped ? storedKeys(layout, run.dealerCode, scratch, true) : QSet<QString>();
    QSet<QString> added;
    QHash<QString, int> addedRows; // the sheet line of each new row's key
    QVector<PendingOverwrite> overwrites;
    for (int row = 1; !sheet.text(row, 0).trimmed().isEmpty(); ++row) {
        ImportLine line = readImportLine(layout, sheet, row);
        if (layout.refusal)
            if (const char* message = layout.refusal(line)) {
                // The overwrites of the lines before stay written, as if each had gone at once.
                writeOverwrites(overwrites, scratch, sheet, layout.verdictColumn, reasons);
                // Drops the new rows collected so far, none of which has been sent yet.
                list.CancelUpdates();
                MessageBox(S(message), S("提示"), MsgIcon::Warning);
                return false;
            }
        QString verdict;
        try {
            if (checked) {
                const QString tooLong = firstTooLong(layout, widths, line, row);
                if (!tooLong.isEmpty()) throw DataSetError(tooLong);
            }
            if (layout.prepare) {
                const QString failed = layout.prepare(line);
                if (!failed.isEmpty()) throw DataSetError(ImportLinePrefix(row) + failed);
            }
            // The key is formed after prepare, which may have filled in or changed a key field.
            const QString key = lineKey(layout, line);
            if (othersStored.contains(key)) {
                verdict = S("系统中已存在,跳过更新");
            } else if (!stored.contains(key)) {
                if (added.contains(key)) {
                    verdict = S("该条数据有重复");
                } else {
                    appendNew(layout, list, run.dealerCode, line);
                    // Recorded only once the append has succeeded, so that a failed line does not
                    // turn a later good one with the same key into a duplicate.
                    added.insert(key);
                    addedRows.insert(key, row);
                    verdict = S("插入成功");
                }
            } else if (run.overwrite) {
                overwrites.append({row, overwriteStatement(layout, run.dealerCode, line)});
                continue; // its verdict comes with the write
            } else {
                verdict = S("系统中已存在,跳过更新");
            }
        } catch (const Error& e) {
            LogCaught();
            // A failure inside appendNew can leave a half-filled record, which must go before the
            // next Append and must not be sent with the rest.
            if (list.State() == dsInsert) list.Cancel();
            verdict = S("导入失败！");
            reasons << (e.message().isEmpty() ? ImportLinePrefix(row) + verdict : e.message());
        }
        sheet.setValue(row, layout.verdictColumn, verdict);
    }
    writeOverwrites(overwrites, scratch, sheet, layout.verdictColumn, reasons);
    // The new rows the server refuses are told by the list's own handler (or by the form's sender),
    // and their lines say so.
    QSet<QString> refused;
    if (layout.sendNew) {
        for (const QStringList& key : layout.sendNew(list))
            refused.insert(keyText(key));
    } else {
        const auto handler = list.OnReconcileError;
        // The lambda refers to locals of this function, so the former handler is put back both on
        // the normal path and on a throw. It notes the refused key, then leaves the decision to
        // the former handler, or skips the row if there is none.
        list.OnReconcileError = [&](ClientDataSet& ds, const QString& message, RowChange::Kind kind) {
            QStringList parts;
            for (const QString& f : layout.keyFields)
                parts << ds.FieldByName(f).AsString().trimmed();
            refused.insert(keyText(parts));
            return handler ? handler(ds, message, kind) : ReconcileAction::Skip;
        };
        try {
            list.ApplyUpdates(-1);
        } catch (...) {
            list.OnReconcileError = handler;
            throw;
        }
        list.OnReconcileError = handler;
    }
    // Replaces the 插入成功 written in the loop; a refused key that belongs to no line in addedRows is
    // passed over.
    for (const QString& key : refused)
        if (addedRows.contains(key)) sheet.setValue(addedRows.value(key), layout.verdictColumn, S("导入失败！"));
    // Saved last, when the verdicts are final. The database writes have been made by now, and a
    // failed save throws without undoing them.
    const QString result = run.resultPath.isEmpty() ? run.path : run.resultPath;
    if (!wb.save(result, &error)) throw ServerError(error);
    if (checked) TellRefusedLines(reasons);
    return true;
}

} // namespace tarvik
