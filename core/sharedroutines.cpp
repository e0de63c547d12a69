/*
 * Turns what forms ask about rights, dealer settings, limits, document numbers and mandatory
 * fields into SQL, and sends changes to the application server. Rights and settings are tested
 * through QueryHasRows and QueryString, which open a PrivateQuery and read its first row. Changes
 * pass through RunServerSql or RunSqlBatch, which pack the values with ServerSqlParams, make the
 * remote call and give the answer to TellRefusal before returning it. Dealer, branch, operator and
 * position are shared login variables and must be filled before the routines that filter by them
 * run. The two clock texts share one dataset of the data module.
 */
#include "core/sharedroutines.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/publogin.h"
#include "core/queries.h"
#include "core/statements.h"
#include "platform/data/applyerrors.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/data/sorting.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/win/safepaths.h"
#include "platform/win/system.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QTreeWidget>

namespace tarvik {

namespace {

const QString kAdmin = QStringLiteral("管理员");

void openWith(ClientDataSet* ds, const QString& sql, const Params& params) {
    OpenWith(*ds, sql, params);
}

// The dealer parameter row of DealerCode / BranchCode; false when there is none.
bool dealerParameter(const QString& code, QString* value) {
    return QueryString(CoreSql("dealer_parameter"), QStringLiteral("mc"), *value,
                       {{QStringLiteral("jxsh"), DealerCode},
                        {QStringLiteral("fgsh"), BranchCode},
                        {QStringLiteral("bh"), code}});
}

} // namespace

// ---------------------------------------------------------------- boxes and rights

bool CheckRight(int position) {
    // mid counts from 0, hence position - 1: with rights "1101", position 3 reads the "0" at index
    // 2 and is refused. A position past the end yields an empty string, so a rights string grants
    // nothing beyond its length.
    if (position >= 1 && OperatorRights.mid(position - 1, 1) == QLatin1String("1")) return true;
    MessageBox(QStringLiteral("您的权限不足，请与管理员联系！"), QStringLiteral("提示"), MsgIcon::Warning);
    return false;
}

bool CheckCzyQx(const QString& rightCode, bool showMessage) {
    // The administrator is recognised by name or by position and passes without a query. For other
    // operators a row for dealer, operator and code must exist.
    if (OperatorName == kAdmin || OperatorPosition == kAdmin) return true;
    const bool held = QueryHasRows(CoreSql("operator_right"), {{QStringLiteral("bmdm"), DealerCode},
                                                               {QStringLiteral("czydm"), OperatorCode},
                                                               {QStringLiteral("gndm"), rightCode}});
    if (!held && showMessage) ShowError(QStringLiteral("对不起，您没有该功能的操作权限。   "));
    return held;
}

// ---------------------------------------------------------------- statements and queries

QVariantList ServerSqlParams(const Params& params) {
    QVariantList pairs;
    // The outer QVariant keeps a pair as one element. Appending a bare QVariantList would join its
    // two items to the list, and a=1, b=2 would arrive as four loose values instead of [[a, 1],
    // [b, 2]].
    for (const Param& p : params)
        pairs.append(QVariant(QVariantList{p.name, p.value}));
    return pairs;
}

bool ExecServerSql(const QString& sql, const Params& params) {
    if (!dm) return false;
    // Any answer but "1" is a failure here and its text is dropped; a caller that needs the
    // database's message uses RunServerSql.
    return RunServerSql(dm->SocketConnection1, sql, params) == QLatin1String("1");
}

bool QueryHasRows(const QString& sql, const Params& params) {
    PrivateQuery q;
    return q.open(sql, params);
}

bool QueryString(const QString& sql, const QString& fieldName, QString& value, const Params& params) {
    PrivateQuery q;
    // Without a row, value keeps what the caller put in it, so a default set beforehand survives.
    if (!q.open(sql, params)) return false;
    value = q.text(fieldName);
    return true;
}

bool QueryInteger(const QString& sql, const QString& fieldName, int& value, const Params& params) {
    PrivateQuery q;
    if (!q.open(sql, params)) return false;
    Field& f = q->FieldByName(fieldName);
    bool ok = true;
    // A numeric column is cast, while a text goes through toInt, which refuses an empty text or
    // "12.5". The caller's value is written after this test.
    const int v = isNumericType(f.DataType()) ? int(f.AsInteger()) : f.AsString().trimmed().toInt(&ok);
    if (!ok) return false;
    value = v;
    return true;
}

// ---------------------------------------------------------------- server clock

QString GetServerTimeStamp() {
    ClientDataSet* ds = dm->cds_rotmp;
    // This dataset is shared, so the text is copied out before Close, and a caller must not count
    // on rows it left open in cds_rotmp.
    openWith(ds, CoreSql("server_stamp"), {});
    const QString stamp = ds->FieldByName(QStringLiteral("sj")).AsString().trimmed();
    ds->Close();
    return stamp;
}

QString GetServerTimeText() {
    ClientDataSet* ds = dm->cds_rotmp;
    openWith(ds, CoreSql("server_time_text"), {});
    const QString text = ds->FieldByName(QStringLiteral("sj")).AsString();
    ds->Close();
    return text;
}

void GetServerDate(QString* date, QString* time, bool store) {
    // Locals take the answer so that date and time may be null, and so that store works when the
    // caller wants neither text.
    QString d, t;
    dm->GetServerDate(&d, &t);
    if (store) {
        ServerDateCompact = d;
        ServerTimeCompact = t;
    }
    if (date) *date = d;
    if (time) *time = t;
}

// ---------------------------------------------------------------- document numbers

void NewDocumentNo(const QString& dealerCode, const QString& kind, QString& number) {
    // Index 2 to 5 of the server stamp is year and month: "20240315093000" gives "2403". The
    // workstation's own date plays no part.
    const QString monthKey = GetServerTimeStamp().mid(2, 4);
    PrivateQuery q;
    q.open(CoreSql("document_number"), {{QStringLiteral("kind"), kind},
                                        {QStringLiteral("rq"), monthKey},
                                        {QStringLiteral("jxsh"), dealerCode}});
    number = QStringLiteral("0") + q.text(QStringLiteral("ddh"));
}

void NextSerialNo(const QString& number, QString& next) {
    // For "0240300099" the tail is "0099" and the serial 99, so the result is "024030" + "0100";
    // the padding restores the zeros that toInt drops. The server is not asked, the number comes
    // from the text alone.
    const QString tail = number.mid(6, 4);
    bool ok = false;
    const int serial = tail.toInt(&ok);
    // A number of six characters or fewer has an empty tail and fails here too. next has not been
    // touched by then.
    if (!ok) throw DataSetError(QStringLiteral("'%1' is not a valid integer value").arg(tail));
    next = number.left(6) + QString::number(serial + 1).rightJustified(4, QLatin1Char('0'));
}

// ---------------------------------------------------------------- dealer switches and limits

bool CustomerSharingOn() {
    QString value;
    return dealerParameter(QStringLiteral("GXKH"), &value);
}

bool AdvisorSharingOn() {
    QString value;
    // A missing row counts as off, and so does any text other than exactly "1".
    return dealerParameter(QStringLiteral("QKSHGX"), &value) && value == QLatin1String("1");
}

bool DiscountLimitOn() {
    QString value;
    return dealerParameter(QStringLiteral("yhje"), &value) && value == QLatin1String("1");
}

bool HasPositionDiscountLimits() {
    return QueryHasRows(CoreSql("position_discount_limits"),
                        {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("zw"), OperatorPosition}});
}

double GetDiscountLimit(const QString& series, const QString& model, const QString& colour) {
    const QString base = CoreSql("discount_limit");
    const Params common{{QStringLiteral("jxsh"), DealerCode},
                        {QStringLiteral("zw"), OperatorPosition},
                        {QStringLiteral("cx"), series}};
    const Param xh{QStringLiteral("xh"), model}, ys{QStringLiteral("ys"), colour};
    // The conditions run from the narrowest to the widest: model and colour, model, colour, then
    // the series alone. The first that finds a row decides, so a limit for the model goes before
    // one for the colour. Each step sends just the values its text names.
    const struct {
        QString condition;
        Params params;
    } steps[] = {
        {QStringLiteral(" and xh = :xh and ys = :ys"), common + Params{xh, ys}},
        {QStringLiteral(" and xh = :xh"), common + Params{xh}},
        {QStringLiteral(" and ys = :ys"), common + Params{ys}},
        {QString(), common},
    };
    PrivateQuery q;
    for (const auto& step : steps) {
        if (!q.open(base + step.condition, step.params)) continue;
        bool ok = false;
        // A row whose je is empty or no number ends the search with 0.0 instead of falling through
        // to a wider step. The caller cannot tell this from the 0.0 returned when no step finds a
        // row.
        const double je = q->FieldByName(QStringLiteral("je")).Value().toDouble(&ok);
        return ok ? je : 0.0;
    }
    return 0.0;
}

bool CanChooseVehicle() {
    if (OperatorName == kAdmin) return true;
    // This is asked without a box, unlike CheckCzyQx with its default; telling the operator is
    // left to the caller.
    if (QueryHasRows(CoreSql("operator_right"), {{QStringLiteral("bmdm"), DealerCode},
                                                 {QStringLiteral("czydm"), OperatorCode},
                                                 {QStringLiteral("gndm"), QStringLiteral("B010618")}}))
        return true;
    return OperatorPosition == kAdmin;
}

// ---------------------------------------------------------------- required fields

bool CheckRequiredFields(QWidget* form, const QString& category) {
    if (!form) return true;
    PrivateQuery q;
    ClientDataSet* ds = &q.ds();
    QString sql = CoreSql("required_fields");
    Params params{{QStringLiteral("jxsh"), DealerCode},
                  {QStringLiteral("fgsh"), BranchCode},
                  {QStringLiteral("form"), form->objectName()}};
    // Without a category the filter is left out, and rows of any category apply to the form.
    if (!category.isEmpty()) {
        sql += QStringLiteral(" and lb = :lb");
        params.append({QStringLiteral("lb"), category});
    }
    openWith(ds, sql, params);
    if (ds->IsEmpty()) {
        ds->Close();
        return true;
    }
    // The rows are copied because the controls form the outer loop below, and the list is searched
    // again for further empty controls.
    QVector<QPair<QString, QString>> required; // field code, label
    for (ds->First(); !ds->Eof(); ds->Next())
        required.append({ds->FieldByName(QStringLiteral("dm")).AsString().trimmed(),
                         ds->FieldByName(QStringLiteral("mc")).AsString()});

    const QList<QWidget*> controls = form->findChildren<QWidget*>();
    for (QWidget* w : controls) {
        // A bound control is matched by the field name its link holds. A plain combo box carries
        // the code in its object name, from which "_cbx" is cut: "khmc_cbx" gives "khmc".
        QString code, text;
        bool plainCombo = false;
        if (auto* e = qobject_cast<DBEdit*>(w)) {
            code = e->link().fieldName();
            text = e->text();
        } else if (auto* c = qobject_cast<DBComboBox*>(w)) {
            code = c->link().fieldName();
            text = c->currentText();
        } else if (auto* m = qobject_cast<DBMemo*>(w)) {
            code = m->link().fieldName();
            text = m->toPlainText();
        } else if (auto* pc = qobject_cast<QComboBox*>(w)) {
            const QString name = pc->objectName();
            if (!name.contains(QLatin1String("_cbx"))) continue;
            code = name;
            code.remove(code.indexOf(QLatin1String("_cbx"), 0, Qt::CaseInsensitive), 4);
            text = pc->currentText();
            plainCombo = true;
        } else {
            continue;
        }
        // A control without a code cannot be matched. A text of nothing but spaces counts as
        // empty.
        if (code.isEmpty() || !text.trimmed().isEmpty()) continue;
        for (const auto& [dmCode, label] : required) {
            if (dmCode.compare(code, Qt::CaseInsensitive) != 0) continue;
            ShowInfo(plainCombo ? QStringLiteral("“") + label + QStringLiteral("”不能为空。   ")
                                : label + QStringLiteral("不能为空。   "));
            // A failure to set the focus is logged and changes nothing else: the field has been
            // reported and the answer stays false.
            try {
                w->setFocus();
            } catch (...) {
                LogCaught();
            }
            return false;
        }
    }
    return true;
}

void MarkRequiredLabels(QWidget* form) {
    if (!form) return;
    PrivateQuery q;
    ClientDataSet* ds = &q.ds();
    openWith(ds, CoreSql("required_marks"),
             {{QStringLiteral("jxsh"), DealerCode},
              {QStringLiteral("fgsh"), BranchCode},
              {QStringLiteral("form"), form->objectName()}});
    QStringList marks;
    for (ds->First(); !ds->Eof(); ds->Next())
        marks << ds->FieldByName(QStringLiteral("dm")).AsString().trimmed() + QStringLiteral("_btxbz");
    // A label qualifies by its text, exactly "*", and by its name in any case: code "khmc" shows
    // "khmc_btxbz". Labels are shown but not hidden, so marks from an earlier call stay.
    for (QLabel* label : form->findChildren<QLabel*>()) {
        if (label->text() != QLatin1String("*")) continue;
        for (const QString& mark : marks)
            if (mark.compare(label->objectName(), Qt::CaseInsensitive) == 0) label->setVisible(true);
    }
}

// ---------------------------------------------------------------- grids and trees

void BuildGridColumns(ClientDataSet* dataSet, DataGrid* grid, int width) {
    if (!dataSet || !grid) return;
    QVector<GridColumn> columns;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        Field& f = dataSet->Fields(i);
        f.SetDisplayLabel(f.FieldName());
        columns.append(GridColumn(f.FieldName(), f.FieldName(), width));
    }
    grid->setColumns(columns);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

void MergeEdgeColumns(DataGrid* grid, int edge) {
    // Spans belong to cell positions, not to values. Those of the previous rows go first, or they
    // would cover cells that now differ.
    grid->clearSpans();
    QVector<GridColumn> columns = grid->columns();
    const int n = int(columns.size());
    // With six columns and edge 1 these are columns 0 and 5. Once twice the edge reaches the
    // column count, every column is treated.
    for (int c = 0; c < n; ++c)
        if (c < edge || c >= n - edge) columns[c].alignment = Qt::AlignCenter;
    grid->setColumns(columns);
    const QAbstractItemModel* model = grid->model();
    if (!model) return;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (c >= edge && c < model->columnCount() - edge) continue;
        // start is the first row of the current run of equal texts. r goes one past the last row
        // so that the final run is closed too: for A, A, B the first run closes at r = 2 with a
        // span of two rows, and B closes at r = 3 without one, a single cell needing no span.
        int start = 0;
        for (int r = 1; r <= model->rowCount(); ++r) {
            const bool same = r < model->rowCount() && model->index(r, c).data().toString() ==
                                                           model->index(start, c).data().toString();
            if (same) continue;
            if (r - start > 1) grid->setSpan(start, c, r - start, 1);
            start = r;
        }
    }
}

void SortDataSetByColumn(ClientDataSet* dataSet, const QString& indexName, const QString& fieldName) {
    Q_UNUSED(indexName);
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty()) return;
    Titleindex(*dataSet, fieldName);
}

namespace {

void addChildren(QTreeWidgetItem* parent, const QString& table, const QString& parentField,
                 const QString& keyField, const QString& textField, const QString& condition,
                 ClientDataSet* like, const Params& params) {
    // Each call has its own dataset, with the server and provider of the caller's, so that the
    // recursion does not overwrite the rows of another level.
    ClientDataSet level;
    level.SetRemoteServer(like->RemoteServer());
    level.SetProviderName(like->ProviderName());
    QString columns = parentField + QStringLiteral(", ");
    if (!keyField.isEmpty()) columns += keyField + QStringLiteral(", ");
    columns += textField;
    Params p = params;
    // The parent's key is bound, whereas table, field names and condition become statement text
    // and must come from the calling code.
    p.append({QStringLiteral("tree_parent_key"), parent->data(0, Qt::UserRole).toString()});
    openWith(&level,
             QStringLiteral("select ") + columns + QStringLiteral(" from ") + table +
                 QStringLiteral(" where 1=1") + condition + QStringLiteral(" and ") + parentField +
                 QStringLiteral(" = :tree_parent_key"),
             p);
    QVector<QTreeWidgetItem*> children;
    for (level.First(); !level.Eof(); level.Next()) {
        const QString text = level.FieldByName(textField).AsString().trimmed();
        const QString key = keyField.isEmpty() ? text : level.FieldByName(keyField).AsString().trimmed();
        auto* item = new QTreeWidgetItem(parent, {text});
        item->setData(0, Qt::UserRole, key);
        children.append(item);
    }
    // The level is read to its end and closed before going deeper, so it does not stay open while
    // the levels below are read.
    level.Close();
    // A key already on the path from the root (a row recorded as the parent of its own ancestor,
    // or two rows of one name in one chain) is shown but not descended into again.
    const auto onPath = [](const QTreeWidgetItem* item, const QString& key) {
        for (const QTreeWidgetItem* up = item; up; up = up->parent())
            if (up->data(0, Qt::UserRole).toString() == key) return true;
        return false;
    };
    // Where B is under A and A again under B, the second A appears below B without children, which
    // ends the recursion.
    for (QTreeWidgetItem* child : children)
        if (!onPath(parent, child->data(0, Qt::UserRole).toString()))
            addChildren(child, table, parentField, keyField, textField, condition, like, params);
}

} // namespace

void FillTreeFromTable(QTreeWidget* tree, const QString& table, const QString& parentField,
                       const QString& keyField, const QString& textField, const QString& condition,
                       ClientDataSet* dataSet, const Params& params) {
    if (!tree || !dataSet || textField.isEmpty()) return;
    // The query runs before the tree is touched: if it throws, the old content stays.
    openWith(dataSet,
             QStringLiteral("select * from ") + table + QStringLiteral(" where 1=1") + condition +
                 QStringLiteral(" and coalesce(") + parentField + QStringLiteral(", '') = ''"),
             params);
    tree->setUpdatesEnabled(false);
    tree->clear();
    QString text, key;
    // When no row lacks a parent, the tree gets one item with a blank text and an empty key.
    if (!dataSet->IsEmpty()) {
        text = dataSet->FieldByName(textField).AsString().trimmed();
        key = keyField.isEmpty() ? text : dataSet->FieldByName(keyField).AsString().trimmed();
    }
    auto* root = new QTreeWidgetItem(tree, {text});
    root->setData(0, Qt::UserRole, key);
    try {
        // Painting is off during the fill, so the error path must switch it on again or the tree
        // would stay frozen. The part built so far remains in the tree.
        addChildren(root, table, parentField, keyField, textField, condition, dataSet, params);
    } catch (...) {
        dataSet->Close();
        tree->setUpdatesEnabled(true);
        throw;
    }
    dataSet->Close();
    tree->setUpdatesEnabled(true);
    if (tree->topLevelItemCount() > 0) tree->setCurrentItem(tree->topLevelItem(0));
}

// Lets one set of values serve several statements. Names are compared in lower case, so ":XH" in
// the text takes a value named "xh". The result keeps the order of values, and a name in the text
// that has no value is left out silently.
Params ParamsUsedBy(const QString& sql, const Params& values) {
    // The names a statement text uses, read once per text: imports send the same few statements
    // for every row of a file.
    static QHash<QString, QSet<QString>> names;
    auto it = names.constFind(sql);
    if (it == names.constEnd()) {
        static const QRegularExpression name(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
        QSet<QString> found;
        for (auto m = name.globalMatch(sql); m.hasNext();)
            found.insert(m.next().captured(1).toLower());
        // Clearing comes before the insert, so the iterator that insert returns stays valid for
        // the loop below.
        if (names.size() > 512) names.clear(); // composed statements: keep the cache small
        it = names.insert(sql, found);
    }
    Params used;
    for (const Param& p : values)
        if (it->contains(p.name.toLower())) used.append(p);
    return used;
}

QString RunServerSql(AppServerConnection* connection, const QString& sql, const Params& params) {
    QVariantList args{sql, ServerSqlParams(params)};
    const QString word = connection->call(QStringLiteral("ExcSql"), args).toString();
    TellRefusal(word); // a right's or a dealer's refusal, whatever the caller then says
    return word;
}

QString RunSqlBatch(AppServerConnection* connection, const SqlBatch& statements) {
    QVariantList list;
    // The QVariant around the entry, and the one around list below, prevent flattening as in
    // ServerSqlParams: the method receives one argument, a list of [text, values] entries.
    for (const auto& [sql, params] : statements)
        list << QVariant(QVariantList{sql, ServerSqlParams(params)});
    QVariantList args{QVariant(list)};
    const QString word = connection->call(QStringLiteral("ExcSqlBatch"), args).toString();
    TellRefusal(word);
    return word;
}

bool RunInOneTransaction(const SqlBatch& statements) {
    // The message of a failed batch is dropped here; a caller that wants to show it uses
    // RunSqlBatch.
    return RunSqlBatch(dm->SocketConnection1, statements) == QLatin1String("1");
}

void OpenFileInFolder(const QString& folder, const QString& name) {
    QString refused;
    // An empty path means the name was refused, and refused then holds the sentence shown to the
    // operator.
    const QString file = JoinUnderFolder(folder, name, &refused);
    if (file.isEmpty())
        MessageBox(refused, QStringLiteral("提示"), MsgIcon::Warning);
    else
        ShellOpenFile(file);
}

} // namespace tarvik
