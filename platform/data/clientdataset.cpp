// Fields, connection and command, opening and closing, navigation.

#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset_impl.h"
#include "platform/data/valuetext.h"

namespace tarvik {

// ------------------------------------------------------------------------------------------------
// Field

Field::Field(ClientDataSet* ds, const QString& name, FieldType type, FieldKind kind)
    : ds_(ds), name_(name), type_(type), kind_(kind) {}

void Field::SetDisplayLabel(const QString& label) {
    label_ = label;
    labelSet_ = true;
    ds_->d->structureChanged();
}

// The explicit choice is recorded before the equality test, so asking for the visibility the field
// already has still counts as a setting; only a real change is reported as a structure change.
void Field::SetVisible(bool on) {
    visibleSet_ = true;
    if (visible_ == on) return;
    visible_ = on;
    ds_->d->structureChanged();
}

// A negative index_ marks a field that is not among the dataset's current columns, such as one
// only declared so far. It reads as null instead of raising an error.
QVariant Field::Value() const {
    if (index_ < 0) return QVariant();
    return ds_->d->readCurrent(*this);
}

bool Field::IsNull() const {
    return isNullValue(Value());
}

// Null becomes empty text, so callers that must tell null from an empty string have to ask IsNull.
QString Field::valueToString(const QVariant& v, FieldType t) {
    if (isNullValue(v)) return QString();
    switch (t) {
    case FieldType::Float:
    case FieldType::Bcd:
        return significantDigitsText(v.toDouble());
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::DateTime:
        return dateTimeText(v.toDateTime());
    case FieldType::Blob:
        return QString::fromUtf8(v.toByteArray());
    case FieldType::DataSet:
        return QStringLiteral("(DATASET)");
    default:
        // The remaining field types go by what the variant really holds, so a double in a text
        // column still gets the same number format as a Float field.
        if (v.typeId() == QMetaType::Double) return significantDigitsText(v.toDouble());
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return v.toString();
    }
}

QString Field::AsString() const {
    return valueToString(Value(), type_);
}

// Null reads as 0 here, as 0.0 in AsFloat and as false in AsBoolean; only AsDateTime answers an
// invalid value for it.
qint64 Field::AsInteger() const {
    QVariant v = coerceValue(Value(), FieldType::LargeInt);
    return v.isNull() ? 0 : v.toLongLong();
}

double Field::AsFloat() const {
    QVariant v = coerceValue(Value(), FieldType::Float);
    return v.isNull() ? 0.0 : v.toDouble();
}

bool Field::AsBoolean() const {
    QVariant v = Value();
    return isNullValue(v) ? false : coerceValue(v, FieldType::Boolean).toBool();
}

QDateTime Field::AsDateTime() const {
    QVariant v = Value();
    if (isNullValue(v)) return QDateTime();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    QString s = v.toString().trimmed();
    // Text is tried against one layout after another and the first valid reading wins. "20240305"
    // is no ISO date and too short for the 14-digit layout, so the third attempt reads it as 5
    // March 2024, midnight. Text that fits none of them raises an error.
    QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) dt = QDateTime::fromString(s, QStringLiteral("yyyyMMddhhmmss"));
    if (!dt.isValid()) dt = QDateTime(QDate::fromString(s, QStringLiteral("yyyyMMdd")), QTime(0, 0));
    if (!dt.isValid()) dt = QDateTime(QDate::fromString(s, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (!dt.isValid()) throw DataSetError(QStringLiteral("“%1”不是有效的日期时间").arg(s));
    return dt;
}

// Answers the value the row had before its logged changes. Calculated and lookup fields, and
// closed datasets, have no such history and give the present value.
QVariant Field::OldValue() const {
    auto* d = ds_->d.get();
    if (kind_ != FieldKind::Data || dataIndex_ < 0 || !d->active || !d->store) return Value();
    int id = d->editing() ? d->editRec : d->currentRecId();
    if (id < 0) return QVariant();
    const Record& r = d->store->recs[id];
    // A row that was added locally has no earlier state, so its old value is null; a modified or
    // deleted row keeps its earlier values in original.
    if (r.status == rsInserted || r.status == rsPending) return QVariant();
    if (r.status == rsModified || r.status == rsDeleted) return r.original.value(dataIndex_);
    return d->store->valueOf(r, dataIndex_);
}

// The typed setters all end here, so the checks and conversions of Impl::setValue apply to every
// assignment.
void Field::SetValue(const QVariant& v) {
    ds_->d->setValue(*this, v);
}
void Field::SetAsString(const QString& s) {
    SetValue(s);
}
void Field::SetAsInteger(qint64 n) {
    SetValue(n);
}
void Field::SetAsFloat(double d) {
    SetValue(d);
}
void Field::SetAsBoolean(bool b) {
    SetValue(b);
}
// A text column stores the moment in one fixed layout, while other types receive the QDateTime
// itself. An invalid date clears the field: empty text in the first case, null in the second.
void Field::SetAsDateTime(const QDateTime& dt) {
    if (isTextType(type_))
        SetValue(dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString());
    else
        SetValue(dt.isValid() ? QVariant(dt) : QVariant());
}

QString Field::DisplayText() const {
    return DisplayTextOf(Value());
}

// A decoder replaces the standard text entirely and is handed nulls too, so it must cope with
// them.
QString Field::DisplayTextOf(const QVariant& v) const {
    if (decoder_) return decoder_(v);
    return valueToString(v, type_);
}

void Field::SetDisplayDecoder(DisplayDecoder decoder) {
    decoder_ = std::move(decoder);
    ds_->d->structureChanged();
}

// ------------------------------------------------------------------------------------------------
// ClientDataSet

ClientDataSet::ClientDataSet(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

ClientDataSet::ClientDataSet(const QString& name, QObject* parent) : ClientDataSet(parent) {
    setObjectName(name);
}

ClientDataSet::~ClientDataSet() {
    // The loop runs over a copy because an observer may remove itself from the list while it is
    // being told.
    const auto obs = d->observers;
    for (DataSetObserver* o : obs)
        o->dataSetDestroyed();
    if (d->master) d->master->d->children.removeAll(this);
    // Details are cut loose here because a detail destroyed later would otherwise follow master
    // into a dataset whose Impl is already gone.
    for (ClientDataSet* c : d->children)
        c->d->master = nullptr;
}

const QString& ClientDataSet::ProviderName() const {
    return d->provider;
}
void ClientDataSet::SetProviderName(const QString& name) {
    d->provider = name;
}
AppServerConnection* ClientDataSet::RemoteServer() const {
    return d->remote.data();
}
void ClientDataSet::SetRemoteServer(AppServerConnection* connection) {
    d->remote = connection;
}
const QString& ClientDataSet::CommandText() const {
    return d->commandText;
}

// Scans the text once, collects each parameter name in order of first use, then rebuilds the list.
// Values already given to parameters that are still named in the new text survive; the others are
// dropped.
void ClientDataSet::SetCommandText(const QString& sql) {
    d->commandText = sql;
    // Parameters are the ":name" tokens outside quotes; "::" is a cast, not a parameter.
    QStringList names;
    const int n = sql.size();
    for (int i = 0; i < n; ++i) {
        QChar c = sql[i];
        // Skips to the closing quote of the same kind. A doubled quote inside a literal needs no
        // special case: in 'it''s' the first part ends and the second opens at once. Without a
        // closing quote the scan ends with the text.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n && sql[j] != c)
                ++j;
            i = j;
            continue;
        }
        // A "--" comment is skipped to the end of its line, so a ":name" or a lone apostrophe
        // inside it has no effect on the scan.
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c != QLatin1Char(':')) continue;
        if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
            // Steps onto the second colon and the loop steps past it; otherwise "x::date" would
            // yield a parameter called date.
            ++i;
            continue;
        }
        int j = i + 1;
        while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
            ++j;
        if (j > i + 1) {
            QString name = sql.mid(i + 1, j - i - 1);
            if (!containsName(names, name)) names << name;
            // Leaves i on the last character of the name so that the loop's own increment lands
            // just after it. A colon with no name behind it, as in ":=", adds nothing.
            i = j - 1;
        }
    }
    tarvik::Params np;
    for (const QString& name : names) {
        Param p;
        p.name = name;
        // FindParam still searches the old list here, which is why d->params is replaced only
        // after this loop. Only the value is carried over.
        if (Param* old = FindParam(name)) p.value = old->value;
        np.append(p);
    }
    d->params = np;
}

tarvik::Params& ClientDataSet::Params() {
    return d->params;
}
const tarvik::Params& ClientDataSet::Params() const {
    return d->params;
}

// The pointer leads into d->params and must not be kept across SetCommandText, which replaces that
// list.
Param* ClientDataSet::FindParam(const QString& name) {
    for (Param& p : d->params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

Param& ClientDataSet::ParamByName(const QString& name) {
    if (Param* p = FindParam(name)) return *p;
    throw DataSetError(QStringLiteral("参数“%1”不存在").arg(name));
}

// A nested dataset never fetches: its rows come with the master's, so Open only checks that the
// master is open. Otherwise the order is BeforeOpen, fetch, fill, AfterOpen, scroll event.
void ClientDataSet::Open() {
    if (d->active) return;
    if (d->master) {
        if (!d->master->Active()) d->fail(QStringLiteral("主数据集没有打开，%1不能打开").arg(d->dsName()));
        return;
    }
    BeforeOpen(*this);
    // Checked after BeforeOpen, so a handler of that event can still supply the connection,
    // provider or parameters.
    if (!d->remote || d->provider.isEmpty())
        d->fail(QStringLiteral("%1缺少数据提供者或数据包，不能打开").arg(d->dsName()));
    // Rows go into the store as they arrive; a list that fails half-way leaves the dataset closed.
    cdsimpl::StoreSink sink;
    try {
        d->remote->getRecordsInto(d->provider, d->commandText, d->params, sink);
    } catch (const ServerError& e) {
        TellRefusal(e); // a procedure's refused write: the operator learns why, the error goes on
        throw;
    }
    d->openWith(sink.take());
    AfterOpen(*this);
    d->fireScroll();
}

// BeforeOpen does not run here, so parameters that its handler would set are not yet part of this
// request.
void ClientDataSet::AskAhead() {
    if (d->active || d->master || !d->remote || d->provider.isEmpty()) return;
    d->remote->askAhead(d->provider, d->commandText, d->params);
}

// Drops the rows together with any unposted edit and unsent changes, without asking. A nested
// dataset ignores the call, as it closes with its master. A BeforeClose handler that throws leaves
// the dataset open and untouched.
void ClientDataSet::Close() {
    if (!d->active || d->master) return;
    BeforeClose(*this);
    // Observers must hear of the reset while the old rows are still there, and resetDone must
    // follow once rows, cursor and state are consistent again.
    d->aboutToReset();
    d->editRec = -1;
    d->modified = false;
    d->store.reset();
    d->order.clear();
    d->cur = -1;
    d->bof = d->eof = true;
    d->active = false;
    d->state = dsInactive;
    ++d->generation;
    d->lookupCaches.clear();
    d->resetDone();
    d->closeChildren();
    AfterClose(*this);
}

bool ClientDataSet::Active() const {
    return d->active;
}

void ClientDataSet::SetActive(bool on) {
    if (on)
        Open();
    else
        Close();
}

// Needs no open dataset and leaves its rows alone; open and close events do not fire.
qint64 ClientDataSet::Execute() {
    if (!d->remote || d->provider.isEmpty())
        d->fail(QStringLiteral("%1缺少数据提供者，不能执行语句").arg(d->dsName()));
    try {
        return d->remote->execute(d->provider, d->commandText, d->params);
    } catch (const ServerError& e) {
        TellRefusal(e);
        throw;
    }
}

DataSetState ClientDataSet::State() const {
    return d->currentState();
}

QVector<FieldDef>& ClientDataSet::FieldDefs() {
    return d->fieldDefs;
}

void ClientDataSet::AddFieldDef(const QString& name, FieldType type, int size, bool required) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.required = required;
    d->fieldDefs.append(f);
}

// Builds a packet with the field definitions and no rows and loads it like any other, so the open
// events fire and a dataset that was open is closed first.
void ClientDataSet::CreateDataSet() {
    if (d->master) d->fail(QStringLiteral("嵌套数据集随主数据集打开"));
    if (d->fieldDefs.isEmpty()) d->fail(QStringLiteral("%1没有字段定义，不能创建").arg(d->dsName()));
    DataPacket p;
    p.fields = d->fieldDefs;
    LoadFromPacket(p);
}

void ClientDataSet::EmptyDataSet() {
    d->checkActive();
    // The edit refers to its record by an index into recs, so it has to end before recs is
    // cleared.
    if (d->editing()) Cancel();
    if (d->master) {
        if (d->store->orphan) return;
    }
    d->store->recs.clear();
    d->store->natural.clear();
    d->store->nested.clear();
    d->rebuildView(-1);
    d->fireScroll();
}

// Takes the same path as Open after a fetch, but needs neither connection nor provider.
void ClientDataSet::LoadFromPacket(const DataPacket& packet) {
    if (d->master) d->fail(QStringLiteral("嵌套数据集随主数据集打开"));
    Close();
    BeforeOpen(*this);
    d->openWith(packet);
    AfterOpen(*this);
    d->fireScroll();
}

QString ClientDataSet::UpdateTable() const {
    if (!d->active || !d->store) return QString();
    if (!d->store->tableName.isEmpty() || !d->master) return d->store->tableName;
    return d->masterField.toLower();
}

// A dataset's own name wins; otherwise the question climbs from master to master until one has a
// name or the outermost is reached.
QString ClientDataSet::StoredByProcedure() const {
    if (d->storedBy.isEmpty() && d->master) return d->master->StoredByProcedure();
    return d->storedBy;
}

void ClientDataSet::SetStoredByProcedure(const QString& name) {
    d->storedBy = name.trimmed().toLower();
}

// While closed the packet holds just the field definitions and no rows.
DataPacket ClientDataSet::Data() const {
    if (!d->active || !d->store) {
        DataPacket p;
        p.fields = d->fieldDefs;
        return p;
    }
    return d->store->toPacket();
}

int ClientDataSet::FieldCount() const {
    return d->fields.size();
}

Field& ClientDataSet::Fields(int index) const {
    if (index < 0 || index >= d->fields.size()) d->fail(QStringLiteral("字段序号%1超出范围").arg(index));
    return *d->fields.at(index);
}

// Searches the current columns only. A field that was declared but has not arrived with an open is
// in allFields and is not found here.
Field* ClientDataSet::FindField(const QString& name) const {
    for (Field* f : d->fields)
        if (f->name_.compare(name, Qt::CaseInsensitive) == 0) return f;
    return nullptr;
}

Field& ClientDataSet::FieldByName(const QString& name) const {
    if (Field* f = FindField(name)) return *f;
    throw DataSetError(QStringLiteral("%1中字段“%2”不存在").arg(d->dsName(), name));
}

QStringList ClientDataSet::FieldNames() const {
    QStringList out;
    for (Field* f : d->fields)
        out << f->name_;
    return out;
}

Field& ClientDataSet::DeclareField(const QString& name) {
    if (Field* f = d->findAny(name)) return *f;
    // Starts as a String field because the caller gives no type. Each field is allocated on its
    // own, so the returned reference stays good when allFields grows.
    d->allFields.push_back(std::unique_ptr<Field>(new Field(this, name, FieldType::String, FieldKind::Data)));
    return *d->allFields.back();
}

QVector<Field*> ClientDataSet::DeclaredFields() const {
    QVector<Field*> out;
    for (const auto& f : d->allFields)
        if (f->Kind() == FieldKind::Data && f->Index() < 0) out << f.get();
    return out;
}

Field& ClientDataSet::AddCalcField(const QString& name, FieldType type, int size, const QString& label) {
    return d->addExtraField(name, type, size, label, FieldKind::Calculated);
}

Field& ClientDataSet::AddInternalCalcField(const QString& name, FieldType type, int size,
                                           const QString& label) {
    return d->addExtraField(name, type, size, label, FieldKind::InternalCalc);
}

// The key and result names are merely stored, so a misspelt one goes unnoticed at this point.
Field& ClientDataSet::AddLookupField(const QString& name, FieldType type, int size, const QString& keyFields,
                                     ClientDataSet* lookupDataSet, const QString& lookupKeyFields,
                                     const QString& resultField, const QString& label) {
    Field& f = d->addExtraField(name, type, size, label, FieldKind::Lookup);
    f.keyFields_ = keyFields;
    f.lookupDataSet_ = lookupDataSet;
    f.lookupKeyFields_ = lookupKeyFields;
    f.lookupResultField_ = resultField;
    return f;
}

// ---------------------------------------------------------------- navigation

void ClientDataSet::First() {
    d->checkActive();
    // False means the pending edit could not be left, for instance because OnPostError answered
    // Abort; the cursor then stays where it is. The other moves follow the same rule.
    if (!d->leaveEdit()) return;
    d->cur = d->order.isEmpty() ? -1 : 0;
    d->bof = true;
    d->eof = d->order.isEmpty();
    d->fireScroll();
}

void ClientDataSet::Last() {
    d->checkActive();
    if (!d->leaveEdit()) return;
    d->cur = int(d->order.size()) - 1;
    d->eof = true;
    d->bof = d->order.isEmpty();
    d->fireScroll();
}

void ClientDataSet::Next() {
    MoveBy(1);
}
void ClientDataSet::Prior() {
    MoveBy(-1);
}

// Answers how far the cursor really moved. With 5 rows and the cursor at position 3, MoveBy(3)
// aims at 6, stops at 4, sets eof and returns 1.
int ClientDataSet::MoveBy(int distance) {
    d->checkActive();
    if (!d->leaveEdit()) return 0;
    // Counted after leaveEdit, since posting or cancelling can change the visible rows.
    const int n = d->order.size();
    if (n == 0) {
        d->bof = d->eof = true;
        d->cur = -1;
        d->fireScroll();
        return 0;
    }
    int from = d->cur < 0 ? 0 : d->cur;
    // The sum is made in 64 bits so that a huge distance cannot overflow before it is clamped.
    qint64 target = qint64(from) + distance;
    int to = int(std::clamp<qint64>(target, 0, n - 1));
    if (distance > 0) {
        d->bof = false;
        // Eof is set only by a step beyond the last row, not by landing on it; that is what lets a
        // loop of "while not Eof, Next" visit the last row. Bof works likewise at the top.
        d->eof = target > n - 1;
    } else if (distance < 0) {
        d->eof = false;
        d->bof = target < 0;
    }
    d->cur = to;
    d->fireScroll();
    return to - from;
}

// A closed dataset is at both ends at once, so such loops simply do not run on it.
bool ClientDataSet::Eof() const {
    return !d->active || d->eof;
}
bool ClientDataSet::Bof() const {
    return !d->active || d->bof;
}
int ClientDataSet::RecordCount() const {
    if (!d->active) return 0;
    // The row being inserted already has its place in order but does not count until posted: 4
    // entries during an insert give 3. IsEmpty is therefore true while the very first row is being
    // entered.
    return int(d->order.size()) - (d->state == dsInsert ? 1 : 0);
}
bool ClientDataSet::IsEmpty() const {
    return RecordCount() == 0;
}
int ClientDataSet::RecNo() const {
    if (!d->active) return 0;
    // While a row other than the current one is being read (calculated, filtered, shown in a grid
    // cell), its own position.
    if (d->ovActive && d->ov.rec >= 0) {
        // Notes that a calculation depended on the row's position and not just on its values.
        if (d->ovState == dsCalcFields) d->calcReadsRecNo = true;
        return d->recNoOf(d->ov);
    }
    return d->cur >= 0 ? d->cur + 1 : 0;
}

void ClientDataSet::SetRecNo(int recNo) {
    d->checkActive();
    if (!d->leaveEdit()) return;
    // A number out of range is ignored without an error, though a pending edit has already been
    // left by then.
    if (recNo < 1 || recNo > d->order.size()) return;
    d->cur = recNo - 1;
    d->bof = d->eof = false;
    d->fireScroll();
}

// A bookmark is the record's id, not its position, so it still finds the row after a change of
// sort order. Close drops the store that the id belongs to.
Bookmark ClientDataSet::GetBookmark() const {
    if (!d->active) return -1;
    return d->editing() ? d->editRec : d->currentRecId();
}

// Also false for a row that exists but is hidden by the filter, because only the visible order is
// searched.
bool ClientDataSet::BookmarkValid(Bookmark bookmark) const {
    return d->active && bookmark >= 0 && d->order.contains(int(bookmark));
}

void ClientDataSet::GotoBookmark(Bookmark bookmark) {
    d->checkActive();
    if (!d->leaveEdit()) return;
    int pos = bookmark >= 0 ? int(d->order.indexOf(int(bookmark))) : -1;
    if (pos < 0) d->fail(QStringLiteral("%1中找不到该记录").arg(d->dsName()));
    d->cur = pos;
    d->bof = d->eof = false;
    d->fireScroll();
}

// Tries the visible rows from the top and stops at the first match. Without a match the cursor
// stays put and no scroll event fires, but a pending edit has been left all the same.
bool ClientDataSet::Locate(const QString& keyFields, const QVariant& values, LocateOptions options) {
    d->checkActive();
    if (!d->leaveEdit()) return false;
    QStringList names = splitNames(keyFields);
    if (names.isEmpty()) return false;
    QVector<Field*> fs;
    for (const QString& n : names)
        fs << &FieldByName(n);
    QVariantList wants;
    // Several key fields need a list with one value each, as in "code;year" with "A1" and 2024; a
    // single value is wrapped into a list of one.
    if (values.typeId() == QMetaType::QVariantList || values.typeId() == QMetaType::QStringList)
        wants = values.toList();
    else
        wants << values;
    if (wants.size() != fs.size())
        d->fail(QStringLiteral("定位的字段数（%1）与值的个数（%2）不一致").arg(fs.size()).arg(wants.size()));
    const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool partial = options & loPartialKey;
    auto matches = [&](const QVariant& have, const QVariant& want, const Field* f) {
        // Null matches null and nothing else, so empty text in a row is judged by isNullValue as
        // well.
        if (isNullValue(want)) return isNullValue(have);
        if (isNullValue(have)) return false;
        // Numbers compare by value, so the text "5.0" finds 5. With loPartialKey they compare as
        // text instead, so "12" finds 125. A wanted value that is no number falls through to the
        // text comparison.
        if (isNumericType(f->type_) && !partial) {
            bool ok = false;
            double w = want.toDouble(&ok);
            if (ok) return have.toDouble() == w;
        }
        if (f->type_ == FieldType::Boolean)
            return have.toBool() == coerceValue(want, FieldType::Boolean).toBool();
        if (f->type_ == FieldType::DateTime && want.typeId() == QMetaType::QDateTime)
            return have.toDateTime() == want.toDateTime();
        QString h = Field::valueToString(have, f->type_), w = want.toString();
        return partial ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
    };
    for (int pos = 0; pos < d->order.size(); ++pos) {
        Impl::Ref r = d->refAt(pos);
        bool ok = true;
        // Reads each row by reference without moving the cursor, so handlers of AfterScroll see
        // only the final position.
        for (int i = 0; i < fs.size() && ok; ++i)
            ok = matches(d->read(*fs[i], r), wants[i], fs[i]);
        if (ok) {
            d->cur = pos;
            d->bof = d->eof = false;
            d->fireScroll();
            return true;
        }
    }
    return false;
}

} // namespace tarvik
