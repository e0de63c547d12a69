/*
 * Supplies the working parts that visit, call and quote forms share: datasets, pick lists, dates,
 * saving, deleting and field buttons. Pick lists go from a named statement through ValueList,
 * which runs it and returns trimmed text without blanks or repeats; price list ones pass through
 * priceListValues first, which adds the dealer and branch limits. Edits made with SetFieldText
 * reach the server through ApplyOrTell. The functions read shared globals such as dm, DealerCode
 * and OperatorPosition, so these have to be filled in first. Button and event handlers run inside
 * RunGuarded.
 */
#include "prospects/visitforms.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "platform/data/querybuilder.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/documentform.h"
#include "platform/ui/errorboundary.h"
#include "prospects/trafficsql.h"

#include "platform/data/errors.h"

#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>

namespace tarvik {

ClientDataSet* NewListDataSet(QObject* owner, const QString& name, const QString& provider) {
    auto* ds = new ClientDataSet(name, owner);
    ds->SetRemoteServer(dm->SocketConnection1);
    ds->SetProviderName(provider);
    // Each rejected row shows its own message and is skipped; callers still learn of the failure
    // from the error count that ApplyUpdates returns.
    ds->OnReconcileError = [](ClientDataSet&, const QString& message, RowChange::Kind) {
        ShowPlainMessage(message);
        return ReconcileAction::Skip;
    };
    return ds;
}

void LabelFields(ClientDataSet* ds, const QHash<QString, QString>& labels) {
    // Holds its own copy of labels because it runs again on later openings, long after the
    // caller's hash may be gone.
    auto apply = [labels](ClientDataSet& d) {
        for (auto it = labels.begin(); it != labels.end(); ++it)
            if (Field* f = d.FindField(it.key())) f->SetDisplayLabel(it.value());
    };
    ds->AfterOpen.connect(ds, apply);
    // An already open dataset won't fire AfterOpen for this opening, so its labels are set here.
    if (ds->Active()) apply(*ds);
    // Declared as well, so that the list shows its columns' captions before its first search.
    for (auto it = labels.begin(); it != labels.end(); ++it)
        if (!ds->FindField(it.key())) ds->DeclareField(it.key()).SetDisplayLabel(it.value());
}

// Reads the first column only, so a statement must select the wanted value first. The order of the
// query is kept.
QStringList ValueList(const QString& sql, const Params& params) {
    PrivateQuery q;
    q.open(sql, params);
    QStringList values;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString v = q->Fields(0).AsString().trimmed();
        // Repeats are checked after trimming, because distinct on the server can still return "A"
        // and "A " as two values.
        if (!v.isEmpty() && !values.contains(v)) values << v;
    }
    return values;
}

// The box keeps fill and calls it later, so the function must not capture the caller's locals by
// reference.
void FillOnDropDown(DBComboBox* box, std::function<QStringList()> fill, bool listOnly) {
    box->setListOnly(listOnly);
    box->setDropDownFill(std::move(fill));
}

namespace {

// Made for the statements that compare with like: dealer code 101 becomes %101%, which also
// matches a longer text that contains 101.
Params dealerLike() {
    return {{QStringLiteral("jxsh"), QStringLiteral("%") + DealerCode + QStringLiteral("%")}};
}

// The named statement must still be open in its where clause, since the branch filter continues
// it; the order has to come last.
QStringList priceListValues(const char* name, Params params, const QString& order) {
    params += dealerLike();
    return ValueList(TrafficSql(name) + BranchFilterSql + order, params);
}

} // namespace

QStringList DealerSeries(bool ordered) {
    return priceListValues("series", {}, ordered ? QStringLiteral(" order by cx") : QString());
}

QStringList DealerModels(const QString& series) {
    return priceListValues("models", {{QStringLiteral("cx"), series.trimmed()}},
                           QStringLiteral(" order by xh"));
}

// A blank series drops the series condition and offers the models of the whole price list, where
// DealerModels would compare cx with the blank text.
QStringList DealerModelsOptional(const QString& series) {
    if (series.trimmed().isEmpty()) return priceListValues("models_any", {}, QStringLiteral(" order by xh"));
    return DealerModels(series);
}

// The narrowest known choice wins: a model decides alone and the series is then ignored, a series
// is used when there is no model, and with neither the whole price list counts.
QStringList DealerColours(const QString& series, const QString& model) {
    if (!model.trimmed().isEmpty())
        return priceListValues("colours_of_model", {{QStringLiteral("xh"), model.trimmed()}},
                               QStringLiteral(" order by ys"));
    if (!series.trimmed().isEmpty())
        return priceListValues("colours_of_series", {{QStringLiteral("cx"), series.trimmed()}},
                               QStringLiteral(" order by ys"));
    return priceListValues("colours_any", {}, QStringLiteral(" order by ys"));
}

QStringList DealerSalespeople() {
    return ValueList(TrafficSql("salespeople"), {{QStringLiteral("jxsh"), DealerCode}});
}

QStringList DealerReceptionists() {
    return ValueList(TrafficSql("receptionists"), {{QStringLiteral("jxsh"), DealerCode}});
}

ServerClock TakeServerClock() {
    ServerClock c;
    GetServerDate(&c.date, &c.time, true);
    return c;
}

// The number comes from a stored procedure on the server. Its prefix is the year and month of the
// server's clock, not the workstation's: 20240315 gives 202403.
QString DrawZyh(const QString& kind) {
    const ServerClock now = TakeServerClock();
    PrivateQuery q;
    q.open(TrafficSql("getzyh"), {{QStringLiteral("kind"), kind},
                                  {QStringLiteral("prefix"), now.date.left(6)},
                                  {QStringLiteral("jxsh"), DealerCode}});
    return q.text(QStringLiteral("zyh"));
}

void SetFieldText(ClientDataSet* ds, const QString& field, const QString& value) {
    // A row already being edited or inserted is left in that state. The change isn't posted here;
    // ApplyOrTell does that later.
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(field).SetAsString(value);
}

QString FieldText(const ClientDataSet* ds, const QString& field) {
    // An empty dataset normally has no current row, but during an insert the new row already holds
    // values, so that state is let through.
    if (!ds || !ds->Active() || (ds->IsEmpty() && ds->State() != dsInsert)) return QString();
    const Field* f = ds->FindField(field);
    return f ? f->AsString().trimmed() : QString();
}

// Returns true when nothing needed saving as well as when all was saved. Pass an empty failText to
// leave the telling to the caller.
bool ApplyOrTell(ClientDataSet* ds, const QString& failText) {
    // Ends an open edit first, as a change still being typed would otherwise be missing from
    // ChangeCount.
    ds->CheckBrowseMode();
    if (ds->ChangeCount() == 0 || ds->ApplyUpdates(0) == 0) return true;
    if (!failText.isEmpty()) MessageBox(failText, QStringLiteral("提示"), MsgIcon::Information, {mbOk});
    return false;
}

bool DeleteCurrentRow(ClientDataSet* ds, const DeleteTexts& texts) {
    if (!ds || !ds->Active() || ds->IsEmpty()) return false;
    const QString caption = QStringLiteral("提示");
    // A row linked through glzyh is refused before the user is asked. FieldText gives an empty
    // text for a dataset without that field, so such tables pass this check.
    if (!texts.linked.isEmpty() && !FieldText(ds, QStringLiteral("glzyh")).isEmpty()) {
        MessageBox(texts.linked, caption, MsgIcon::Information, {mbOk});
        return false;
    }
    if (MessageBox(texts.question, caption, MsgIcon::Question, {mbYes, mbNo}) != mbYes) return false;
    ds->Delete();
    if (ds->ApplyUpdates(0) > 0) {
        MessageBox(texts.failed, caption, MsgIcon::Information, {mbOk});
        return false;
    }
    MessageBox(texts.done, caption, MsgIcon::Information, {mbOk});
    return true;
}

// Reads each detail table once for all master rows, sorts the lines by key in memory and rebuilds
// the master with one nested dataset column per detail. This saves a query per master row.
void NestDetails(ClientDataSet* master, const QString& table, const QString& masterSql, const Params& params,
                 const QString& key, const QVector<NestedDetail>& details) {
    // The key may name several fields ("dph;hflx"): a detail row belongs to the master row whose
    // values of all of them it shares; the first narrows what is read.
    const QStringList keys = key.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    auto columnsOf = [&keys](const QVector<FieldDef>& fields) {
        QVector<int> out;
        for (const QString& k : keys) {
            int found = -1;
            for (int i = 0; i < fields.size(); ++i)
                if (fields[i].name.compare(k, Qt::CaseInsensitive) == 0) found = i;
            out << found;
        }
        return out;
    };
    // The separator keeps key parts apart: "AB" with "C" and "A" with "BC" would otherwise both
    // become "ABC". Trimming lets padded columns match unpadded ones.
    auto keyOf = [](const Row& r, const QVector<int>& columns) {
        QStringList parts;
        for (int c : columns)
            parts << r.value(c).toString().trimmed();
        return parts.join(QChar(0x1f));
    };
    // Loading the new packet loses the current row, so its key is remembered: a plain value for
    // one key field, a list for several. It stays invalid for an empty master, and then no Locate
    // is tried.
    QVariant current;
    if (!master->IsEmpty()) {
        QVariantList values;
        for (const QString& k : keys)
            values << master->FieldByName(k).Value();
        current = keys.size() == 1 ? values.first() : QVariant(values);
    }
    DataPacket packet = master->Data();
    packet.tableName = table;
    // These positions stay right through the loop below because nested columns are added at the
    // end of the row.
    const QVector<int> keyColumns = columnsOf(packet.fields);
    if (keyColumns.contains(-1)) throw DataSetError(QStringLiteral("%1中没有字段“%2”").arg(master->objectName(), key));
    for (const NestedDetail& d : details) {
        PrivateQuery q;
        // With key "dph;hflx" only dph appears in the SQL; the rest is matched through keyOf. The
        // filter follows a finished condition, so it has to bring its own "and", and the order its
        // own "order by". masterSql must be able to stand as a subquery.
        q.open(QStringLiteral("select * from %1 where %2 in (select %2 from (%3) m)%4")
                   .arg(d.table, keys.first(), masterSql, d.filter + d.order),
               params);
        const DataPacket rows = q->Data();
        const QVector<int> detailKeys = columnsOf(rows.fields);
        QHash<QString, DataPacket> byKey;
        for (const Row& r : rows.rows) {
            DataPacket& p = byKey[keyOf(r, detailKeys)];
            p.rows.push_back(r);
        }
        FieldDef nested;
        nested.name = d.table;
        nested.type = FieldType::DataSet;
        nested.nestedFields = std::make_shared<QVector<FieldDef>>(rows.fields);
        packet.fields.push_back(nested);
        // Every row gets one value for the field just added, even without matching lines. Setting
        // the fields here gives such an empty detail its columns too.
        for (Row& r : packet.rows) {
            DataPacket lines = byKey.value(keyOf(r, keyColumns));
            lines.fields = rows.fields;
            lines.tableName = d.table;
            r.push_back(QVariant::fromValue(lines));
        }
    }
    master->LoadFromPacket(packet);
    if (current.isValid()) master->Locate(key, current);
}

QVector<GridColumn> PendingProspectColumns() {
    QVector<GridColumn> cols{{"zyh", "流水号"},
                             {"khdw", "客户名称"},
                             {"cx"},
                             {"xh"},
                             {"ys"},
                             {"khlb"},
                             {"gcyq"},
                             {"jqrq", "接洽日期"},
                             {"czy"},
                             {"gjcs"},
                             {"zhjg", "状态"},
                             {"qrr"},
                             {"qrsj"},
                             {"lxr", "联系人"},
                             {"lxdh", "联系电话"},
                             {"qh", "电话区号"},
                             {"dh", "客户电话"},
                             {"dz", "地址"},
                             {"yb", "邮编"},
                             {"sfzh"},
                             {"email", "电子邮箱"},
                             {"gcyt"},
                             {"lffs", "来访方式"},
                             {"xxly"},
                             {"gcxz"},
                             {"ysyx", "原始印象"},
                             {"pjyq"},
                             {"bz"},
                             {"fgsh", "销售网点"},
                             {"fgsjc"},
                             {"dzcx"},
                             {"dzxh"},
                             {"zhgjsj"},
                             {"xcgjrq"},
                             {"sf"},
                             {"cs"},
                             {"xq"},
                             {"szqy"},
                             {"nld"},
                             {"ytjz"},
                             {"xslx"},
                             {"schdmc"},
                             {"ecjqrq"}};
    return cols;
}

void AppendWithValues(ClientDataSet* ds, const QString& emptySql,
                      const QVector<QPair<const char*, QString>>& values) {
    // Opened only to learn the columns; a dataset that is already open keeps its rows. The
    // appended row is left unposted for the user to complete.
    if (!ds->Active()) OpenWith(*ds, emptySql);
    ds->Append();
    for (const auto& v : values)
        ds->FieldByName(QString::fromLatin1(v.first)).SetAsString(v.second);
}

bool SalesManagerSeesEverySalesperson() {
    return CurrentSiteProfile().salesManagerSeesEverySalesperson &&
           OperatorPosition == QStringLiteral("销售经理");
}

// An operator without a branch code keeps a free choice of branch.
void LockToBranch(QLineEdit* branch) {
    if (BranchCode.isEmpty()) return;
    branch->setText(BranchCode);
    branch->setReadOnly(true);
}

QString FirstDayOfMonth(const QString& yyyymmdd) {
    return yyyymmdd.left(6) + QStringLiteral("01");
}

// Fills the range from the first of the month to today: 2024-03-15 gives 20240301 and 20240315.
// The dashes are removed because the length check and FirstDayOfMonth count on eight digits.
void SetMonthToDate(DBDateEdit* from, DBDateEdit* to) {
    QString today = ServerDate;
    today.remove(QLatin1Char('-'));
    if (today.size() != 8) today = TakeServerClock().date; // before the main window has stored it
    from->setValue(FirstDayOfMonth(today));
    to->setValue(today);
}

QString TimeDigits(const QString& text) {
    QString digits;
    for (QChar c : text)
        if (c.isDigit()) digits += c;
    return digits;
}

// Both end days are included. The bounds should be written in the same form as rq, as
// SetMonthToDate does with yyyymmdd.
void WhereVisitDates(QueryBuilder& q, const QString& from, const QString& to) {
    q.where(QStringLiteral("rq >= :ksrq and rq <= :jsrq"),
            {{QStringLiteral("ksrq"), from}, {QStringLiteral("jsrq"), to}});
}

// Input may contain separators, so 14:30:00 is compared as 143000. Each bound is handed over as
// its own optional condition, so one can be given without the other.
void WhereVisitTimes(QueryBuilder& q, const QString& timeFrom, const QString& timeTo) {
    q.optional(QStringLiteral("sj >= :sj1"), QStringLiteral("sj1"), ValueOrNull(TimeDigits(timeFrom)))
        .optional(QStringLiteral("sj <= :sj2"), QStringLiteral("sj2"), ValueOrNull(TimeDigits(timeTo)));
}

} // namespace tarvik

namespace tarvik {

namespace {

// Belongs to the watched widget and is deleted with it, so nobody has to keep a pointer.
class EventHook : public QObject {
  public:
    EventHook(QObject* target, int type, std::function<void()> fn)
        : QObject(target), type_(type), fn_(std::move(fn)) {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) {
            // After the widget has taken the event (the focus moved, the click placed the cursor).
            QMetaObject::invokeMethod(
                this, [this] { RunGuarded(fn_); }, Qt::QueuedConnection);
        }
        // False lets the widget handle the event as usual; true would swallow it.
        return false;
    }

  private:
    int type_;
    std::function<void()> fn_;
};

} // namespace

// A second call for the same widget and event adds another hook, and both functions then run.
void OnWidgetEvent(QWidget* widget, int eventType, std::function<void()> fn) {
    new EventHook(widget, eventType, std::move(fn));
}

QWidget* AddFieldButton(DocumentForm* form, const QString& field, const QString& caption,
                        std::function<void()> fn) {
    QWidget* control = form->control(field);
    auto* button = new QToolButton(form);
    button->setText(caption);
    button->setObjectName(field + QStringLiteral("_button"));
    QObject::connect(button, &QToolButton::clicked, form, [fn = std::move(fn)] { RunGuarded(fn); });
    // Beside the control in the grid that holds it: the form's own or a tab page's.
    QGridLayout* grid = form->fieldsLayout();
    // A control on a tab page sits in that page's grid, so the form's grid is only the fallback.
    // The indexOf test makes sure the grid really holds the control.
    if (control && control->parentWidget())
        if (auto* own = qobject_cast<QGridLayout*>(control->parentWidget()->layout()); own && own->indexOf(control) >= 0)
            grid = own;
    int row = 0, column = 0, rs = 0, cs = 0;
    const int index = grid->indexOf(control);
    if (index >= 0) {
        grid->getItemPosition(index, &row, &column, &rs, &cs);
        // A control at row 3, column 1 gets its button at row 3, column 2, so that cell should be
        // kept free.
        grid->addWidget(button, row, column + 1);
    }
    return button;
}

// Returns null when the field's control is not a DBComboBox, and fill is then dropped; check the
// result before using it.
DBComboBox* FieldCombo(DocumentForm* form, const QString& field, std::function<QStringList()> fill,
                       bool listOnly) {
    auto* box = qobject_cast<DBComboBox*>(form->control(field));
    if (box) FillOnDropDown(box, std::move(fill), listOnly);
    return box;
}

} // namespace tarvik
