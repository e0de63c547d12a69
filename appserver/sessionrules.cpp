#include "appserver/sessionrules.h"

#include "appserver/applyregistry.h"
#include "appserver/backend/aftersalesstore.h"
#include "appserver/backend/postgres/pgdatabase.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/clientfunctions.h"
#include "appserver/pgreading.h"
#include "appserver/readrights.h"
#include "appserver/schema/schemaops.h"
#include "appserver/schemainstaller.h"
#include "appserver/writerights.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <sqlite3.h>

namespace tarvik {

namespace {

const QString kPasswordRefusal = QStringLiteral("语句不能使用操作员密码");
// The operator list (operators, their rights and roles) and the base settings (system parameters).
const QString kOperatorsRight = QStringLiteral("S0201");
const QString kBaseSettingsRight = QStringLiteral("S0100");

// What the login form reads before the operator is known; views count by their own name too.
bool readBeforeLogin(const QString& table) {
    static const QSet<QString> tables{QStringLiteral("cssz"),
                                      QStringLiteral("jxs_cssz"),
                                      QStringLiteral("jxsk"),
                                      QStringLiteral("jxs_fgs"),
                                      QStringLiteral("czy_jxs"),
                                      QStringLiteral("t_bbh"),
                                      QStringLiteral("sysobjects"),
                                      QStringLiteral("syscolumns"),
                                      QStringLiteral("sys_objects"),
                                      QStringLiteral("sqlite_master"),
                                      QStringLiteral("sqlite_temp_master"),
                                      QStringLiteral("sqlite_schema"),
                                      QStringLiteral("pragma_table_info"),
                                      QStringLiteral("sys_connection_objects")};
    return tables.contains(table);
}

// SQLite's tables and the server's own (sys_): written by the server only.
bool isCatalogue(const QString& table) {
    return table.startsWith(QLatin1String("sqlite_")) || table.startsWith(QLatin1String("sys_"));
}

// Columns of the login tables that wait for the login.
bool hiddenBeforeLogin(const QString& table, const QString& column) {
    return table == QLatin1String("jxsk") &&
           (column == QLatin1String("sap_user") || column == QLatin1String("sap_password"));
}

// A copy of the schema in SQLite form, without rows, in which statements for PostgreSQL are
// prepared (never run) so that the same rules judge them: a statement SQLite cannot prepare for
// the common dialect is refused. Built in memory once per process, when first needed; the tests,
// whose every process would build the same copy, keep an image of it (SchemaCopyImage).
class SchemaCopy {
  public:
    static SchemaCopy& instance() {
        static SchemaCopy copy;
        return copy;
    }
    std::mutex mutex;
    // The image the copy is loaded from and stored to, empty for none (with mutex held).
    QString imagePath;
    SqliteDatabase& db() {
        if (!db_) {
            // The image holds the schema of the program's own scripts and steps only.
            const bool imageFits = !imagePath.isEmpty() && !schema::stepsReplaced() &&
                                   SchemaInstaller::scriptDir().startsWith(QLatin1Char(':'));
            std::unique_ptr<SqliteDatabase> db = imageFits ? loadImage(imagePath) : nullptr;
            loaded_ = bool(db);
            if (!db) {
                db = build();
                if (imageFits) storeImage(*db, imagePath);
            }
            hiddenViewColumns_ = findHiddenViewColumns(*db);
            for (const QString& c : std::as_const(hiddenViewColumns_))
                hiddenViewColumnNames_.insert(c.section(QLatin1Char('.'), 1));
            db_ = std::move(db);
        }
        return *db_;
    }
    // Whether the copy in use came from the image.
    bool loaded() const { return loaded_; }
    // Drops the copy: the next db() makes it again (with mutex held).
    void drop() {
        db_.reset();
        hiddenViewColumns_.clear();
        hiddenViewColumnNames_.clear();
        loaded_ = false;
    }
    // "view.column" (lower case) of the views' columns that read a hidden column.
    const QSet<QString>& hiddenViewColumns() const { return hiddenViewColumns_; }
    // The names of those columns.
    const QSet<QString>& hiddenViewColumnNames() const { return hiddenViewColumnNames_; }

  private:
    static std::unique_ptr<SqliteDatabase> emptyCopy() {
        return std::make_unique<SqliteDatabase>(QStringLiteral(":memory:"), true,
                                                QString::fromLatin1(SqliteDatabase::kNoStore));
    }
    static std::unique_ptr<SqliteDatabase> build() {
        std::unique_ptr<SqliteDatabase> db = emptyCopy();
        {
            Transaction txn(*db, true);
            SchemaInstaller::installServerTables(*db);
            txn.commit();
        }
        // The saves' records, made by the first save of a database: a statement writing them is
        // refused for the server's table it is, not as one the schema lacks.
        ApplyRegistry().ensureTable(*db, nullptr);
        SchemaInstaller::installSchema(*db);
        return db;
    }
    // The image: a mark, the SHA-1 of the rest, and the serialized main database and after-sales
    // store (the connection's temporary objects are made again from the main database's record).
    static QByteArray imageMark() { return QByteArrayLiteral("tarvik schema copy image 1\n"); }
    static QStringList imageSchemas() { return {QStringLiteral("main"), aftersales::storeName()}; }
    static void storeImage(SqliteDatabase& db, const QString& path) {
        QByteArray payload;
        {
            QDataStream out(&payload, QIODevice::WriteOnly);
            for (const QString& schema : imageSchemas()) {
                sqlite3_int64 size = 0;
                unsigned char* data = sqlite3_serialize(db.handle(), schema.toUtf8().constData(), &size, 0);
                if (!data) return; // no image this time: the next process builds the copy too
                out << QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
                sqlite3_free(data);
            }
        }
        // Written whole under another name and renamed into place: a process that starts meanwhile
        // finds either no image or a complete one.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(imageMark());
        file.write(QCryptographicHash::hash(payload, QCryptographicHash::Sha1));
        file.write(payload);
        file.commit();
    }
    // The copy the image holds; null when there is none or it is not whole.
    static std::unique_ptr<SqliteDatabase> loadImage(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return nullptr;
        const QByteArray bytes = file.readAll();
        const qsizetype head = imageMark().size() + QCryptographicHash::hashLength(QCryptographicHash::Sha1);
        if (bytes.size() <= head || !bytes.startsWith(imageMark())) return nullptr;
        const QByteArray payload = bytes.mid(head);
        if (bytes.mid(imageMark().size(), head - imageMark().size()) !=
            QCryptographicHash::hash(payload, QCryptographicHash::Sha1))
            return nullptr;
        try {
            std::unique_ptr<SqliteDatabase> db = emptyCopy();
            QDataStream in(payload);
            for (const QString& schema : imageSchemas()) {
                QByteArray part;
                in >> part;
                if (in.status() != QDataStream::Ok || part.isEmpty()) return nullptr;
                auto* data = static_cast<unsigned char*>(sqlite3_malloc64(sqlite3_uint64(part.size())));
                if (!data) return nullptr;
                std::memcpy(data, part.constData(), size_t(part.size()));
                // SQLite frees the buffer with the connection, or at once when it refuses it.
                if (sqlite3_deserialize(
                        db->handle(), schema.toUtf8().constData(), data, part.size(), part.size(),
                        SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) != SQLITE_OK)
                    return nullptr;
            }
            if (!in.atEnd()) return nullptr;
            // Read once in a transaction, which makes the connection's objects from the record.
            Transaction txn(*db, false);
            for (const QString& schema : imageSchemas())
                db->scalar(
                    QStringLiteral("select count(*) from %1.sqlite_master").arg(db->quoteIdentifier(schema)));
            txn.commit();
            return db;
        } catch (const Error&) {
            return nullptr;
        }
    }
    static QSet<QString> findHiddenViewColumns(SqliteDatabase& db) {
        QStringList views;
        {
            std::unique_ptr<Statement> st =
                db.prepare(QStringLiteral("select name from sqlite_master where type = 'view'"));
            while (st->step())
                views << st->textValue(0);
        }
        QSet<QString> out;
        for (const QString& view : views) {
            try {
                std::unique_ptr<Statement> st =
                    db.prepare(QStringLiteral("select * from ") + db.quoteIdentifier(view));
                for (int i = 0; st && i < st->columnCount(); ++i)
                    if (isHiddenColumn(st->columnTable(i), st->columnOrigin(i)))
                        out.insert(view.toLower() + QLatin1Char('.') + st->columnName(i).toLower());
            } catch (const Error&) {
                // A view that does not prepare reads nothing here, nor for a statement judged here.
            }
        }
        return out;
    }
    std::unique_ptr<SqliteDatabase> db_;
    bool loaded_ = false;
    QSet<QString> hiddenViewColumns_, hiddenViewColumnNames_;
};

// A statement's words outside texts and comments, lower case: names (quoted ones without their
// quotes, marked by quoted), numbers, and every other character as a word of its own.
struct SqlWord {
    QString text;
    bool quoted = false;
    bool name() const { return quoted || (!text.isEmpty() && (text[0].isLetter() || text[0] == u'_')); }
    bool number() const { return !quoted && !text.isEmpty() && text[0].isDigit(); }
};

QVector<SqlWord> sqlWords(const QString& sql) {
    QVector<SqlWord> out;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        if (c == u'\'') {
            for (++i; i < sql.size(); ++i) {
                if (sql[i] != u'\'') continue;
                if (i + 1 < sql.size() && sql[i + 1] == u'\'') {
                    ++i; // a quote written twice
                    continue;
                }
                break;
            }
            ++i;
            out.push_back({QStringLiteral("'"), false}); // a text
            continue;
        }
        if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
            while (i < sql.size() && sql[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < sql.size() && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? sql.size() : end + 2;
            continue;
        }
        if (c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            const qsizetype end = sql.indexOf(close, i + 1);
            out.push_back({sql.mid(i + 1, (end < 0 ? sql.size() : end) - i - 1).toLower(), true});
            i = end < 0 ? sql.size() : end + 1;
        } else if (c.isLetterOrNumber() || c == u'_') {
            const qsizetype from = i;
            while (i < sql.size() && (sql[i].isLetterOrNumber() || sql[i] == u'_' || sql[i] == u'$'))
                ++i;
            out.push_back({sql.mid(from, i - from).toLower(), false});
        } else {
            if (!c.isSpace()) out.push_back({QString(c), false});
            ++i;
        }
    }
    return out;
}

bool isWord(const SqlWord& w, const char* keyword) {
    return !w.quoted && w.text == QLatin1String(keyword);
}

// Words after a column that are no name given to it ("czymm from", "czymm is null").
bool followsAColumn(const SqlWord& w) {
    static const QSet<QString> words{
        QStringLiteral("from"),    QStringLiteral("where"),   QStringLiteral("and"),
        QStringLiteral("or"),      QStringLiteral("not"),     QStringLiteral("is"),
        QStringLiteral("in"),      QStringLiteral("like"),    QStringLiteral("glob"),
        QStringLiteral("regexp"),  QStringLiteral("match"),   QStringLiteral("between"),
        QStringLiteral("collate"), QStringLiteral("escape"),  QStringLiteral("order"),
        QStringLiteral("group"),   QStringLiteral("having"),  QStringLiteral("limit"),
        QStringLiteral("offset"),  QStringLiteral("union"),   QStringLiteral("intersect"),
        QStringLiteral("except"),  QStringLiteral("join"),    QStringLiteral("on"),
        QStringLiteral("using"),   QStringLiteral("natural"), QStringLiteral("left"),
        QStringLiteral("inner"),   QStringLiteral("cross"),   QStringLiteral("when"),
        QStringLiteral("then"),    QStringLiteral("else"),    QStringLiteral("end"),
        QStringLiteral("asc"),     QStringLiteral("desc"),    QStringLiteral("nulls"),
        QStringLiteral("isnull"),  QStringLiteral("notnull"), QStringLiteral("window"),
        QStringLiteral("over"),    QStringLiteral("filter"),  QStringLiteral("returning"),
        QStringLiteral("set"),     QStringLiteral("as")};
    return !w.quoted && words.contains(w.text);
}

// How often a statement names a hidden column outside texts and comments, by the name the tables
// (or the views, names) give it or by a name the statement gives it ("czymm as pw", "czymm pw",
// and so on through further names), apart from where it gives those names.
int hiddenColumnMentions(const QString& sql, const QSet<QString>& names) {
    const QVector<SqlWord> words = sqlWords(sql);
    QSet<QString> hidden = names;
    hidden.insert(QStringLiteral("czymm"));
    // The names the statement gives a hidden column (or a name given to one), wherever they stand.
    QSet<int> naming; // where a name is given
    for (bool grew = true; grew;) {
        grew = false;
        for (qsizetype i = 0; i + 1 < words.size(); ++i) {
            if (!words[i].name() || !hidden.contains(words[i].text)) continue;
            qsizetype at = i + 1;
            if (isWord(words[at], "as"))
                ++at;
            else if (!words[at].name() || followsAColumn(words[at]))
                continue;
            if (at >= words.size() || !words[at].name() || naming.contains(int(at))) continue;
            naming.insert(int(at));
            if (!hidden.contains(words[at].text)) {
                hidden.insert(words[at].text);
                grew = true;
            }
        }
    }
    int n = 0;
    for (qsizetype i = 0; i < words.size(); ++i)
        if (words[i].name() && !naming.contains(int(i)) && hidden.contains(words[i].text) &&
            !(i > 0 && isWord(words[i - 1], "as")))
            ++n;
    return n;
}

// Whether a statement that reads a hidden column (itself or through a view that reads one: a join by
// like-named columns compares the view's column unasked) has a shape in which PostgreSQL, which reads
// the column itself, only hands it on as a result column: no duplicates removed, no groups, no compound,
// no window, no join by like-named columns, no common table expression (whose columns a list renames),
// no order by a result column's place.
bool handsHiddenColumnsOnOnly(const QString& sql) {
    static const QSet<QString> shapes{
        QStringLiteral("distinct"), QStringLiteral("union"), QStringLiteral("intersect"),
        QStringLiteral("except"),   QStringLiteral("group"), QStringLiteral("having"),
        QStringLiteral("window"),   QStringLiteral("over"),  QStringLiteral("natural"),
        QStringLiteral("using"),    QStringLiteral("with"),  QStringLiteral("recursive")};
    const QVector<SqlWord> words = sqlWords(sql);
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (!words[i].quoted && shapes.contains(words[i].text)) return false;
        // "order by 2": a place in an order list.
        if (words[i].number() && i > 0 &&
            (words[i - 1].text == QLatin1String(",") || isWord(words[i - 1], "by"))) {
            int depth = 0;
            for (qsizetype j = i - 1; j >= 0; --j) {
                if (words[j].text == QLatin1String(")"))
                    ++depth;
                else if (words[j].text == QLatin1String("(") && --depth < 0)
                    break;
                if (depth == 0 && isWord(words[j], "by") && j > 0 && isWord(words[j - 1], "order"))
                    return false;
                if (depth == 0 && (isWord(words[j], "select") || isWord(words[j], "where") ||
                                   isWord(words[j], "limit") || isWord(words[j], "from")))
                    break;
            }
        }
    }
    return true;
}

// The rules of a session, asked under a tag of their own so that every statement is prepared
// afresh (a statement kept prepared would not be asked again).
class FreshJudge : public StatementGuard {
  public:
    FreshJudge(StatementGuard& rules, const QSet<QString>& hiddenViewColumns)
        : rules_(rules), hiddenViewColumns_(hiddenViewColumns) {}
    // A hidden column is read as it is here, so that the result columns keep their origin; the
    // columns hidden and how often the statement reads them are noted. A view (or a common table
    // expression) reads every column of its own, whatever the statement takes of it: its read
    // counts where the statement reads the view's column made of a hidden one.
    GuardVerdict judge(const GuardQuestion& q) override {
        const GuardVerdict v = rules_.judge(q);
        if (v == GuardVerdict::Deny) refused = rules_.refusal();
        const QString column = q.table + QLatin1Char('.') + q.column;
        if (v == GuardVerdict::Allow && q.kind == GuardQuestion::Read && !q.inTrigger &&
            hiddenViewColumns_.contains(column))
            ++hiddenReads;
        if (v != GuardVerdict::Hide) return v;
        hidden.insert(column);
        if (!q.inTrigger) ++hiddenReads;
        return GuardVerdict::Allow;
    }
    QSet<QString> hidden;
    int hiddenReads = 0;
    QString refused; // the rules' reason, when they refused
    QString tag() const override { return QStringLiteral("judge%1").arg(serial_); }
    QString refusal() const override { return rules_.refusal(); }
    QVector<int> judgeText(const QString&) override { return {}; }
    quint64 serial_ = 0;

  private:
    StatementGuard& rules_;
    const QSet<QString>& hiddenViewColumns_;
};

// The rules of a session as they stand, asked under a tag of their own: a statement prepared under
// them is judged as a client's statement on SQLite (it asks nothing of the schema copy again).
class AsTheyAre : public StatementGuard {
  public:
    AsTheyAre(StatementGuard& rules, quint64 serial) : rules_(rules), serial_(serial) {}
    GuardVerdict judge(const GuardQuestion& q) override { return rules_.judge(q); }
    QString tag() const override { return QStringLiteral("plain%1").arg(serial_); }
    QString refusal() const override { return rules_.refusal(); }
    QVector<int> judgeText(const QString&) override { return {}; }

  private:
    StatementGuard& rules_;
    quint64 serial_;
};

// The protected tables and the right that writes each of them.
const QHash<QString, QString>& protectedTables() {
    static const QHash<QString, QString> tables{
        {QStringLiteral("czy_jxs"), kOperatorsRight},   {QStringLiteral("czy"), kOperatorsRight},
        {QStringLiteral("czygn_jxs"), kOperatorsRight}, {QStringLiteral("t_js"), kOperatorsRight},
        {QStringLiteral("t_jsqx"), kOperatorsRight},    {QStringLiteral("cssz"), kBaseSettingsRight}};
    return tables;
}

QString readOnlyRefusal(const QString& table) {
    return QStringLiteral("%1 只能读取，不能修改").arg(table);
}

} // namespace

// Tables that stand in for another system's views (the accessory centre's products, kits and
// sales): that system writes them, every client session only reads them.
bool readOnlyForClients(const QString& table) {
    static const QSet<QString> tables{QStringLiteral("v_productdocument_trystation"),
                                      QStringLiteral("v_productkit_trystation"),
                                      QStringLiteral("v_boutiquesales")};
    return tables.contains(table.toLower());
}

QString protectedTableRight(const QString& table) {
    return protectedTables().value(table.toLower());
}

bool isHiddenColumn(const QString& table, const QString& column) {
    const QString t = table.toLower();
    return column.compare(QLatin1String("czymm"), Qt::CaseInsensitive) == 0 &&
           (t == QLatin1String("czy_jxs") || t == QLatin1String("czy"));
}

QStringList protectedTablesWritten(const QString& sql) {
    static const QRegularExpression writes(QStringLiteral("\\b(insert|update|delete|replace)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tables(
        QStringLiteral("\\b(%1)\\b")
            .arg(
                QStringList(protectedTables().keyBegin(), protectedTables().keyEnd()).join(QLatin1Char('|'))),
        QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    if (!writes.match(sql).hasMatch()) return out;
    for (auto it = tables.globalMatch(sql); it.hasNext();) {
        const QString t = it.next().captured(1).toLower();
        if (!out.contains(t)) out << t;
    }
    return out;
}

void SessionRules::logIn(const SessionOperator& op) {
    op_ = op;
    loggedIn_ = true;
}

void SessionRules::logOut() {
    op_ = SessionOperator();
    loggedIn_ = false;
}

GuardVerdict SessionRules::refuse(const QString& why) {
    refusal_ = why;
    return GuardVerdict::Deny;
}

GuardVerdict SessionRules::judge(const GuardQuestion& q) {
    switch (q.kind) {
    case GuardQuestion::Schema:
        return refuse(QStringLiteral("不允许执行该语句（%1）").arg(q.detail));
    case GuardQuestion::Read:
        // A read SQLite could not replace by null (the columns a USING or NATURAL join compares, a
        // row copied whole) reads the stored password itself.
        if (isHiddenColumn(q.table, q.column))
            return q.detail == QLatin1String("unseen") ? refuse(kPasswordRefusal) : GuardVerdict::Hide;
        if (!loggedIn_) {
            if (!readBeforeLogin(q.table)) return refuse(QStringLiteral("请先登录"));
            if (hiddenBeforeLogin(q.table, q.column)) return GuardVerdict::Hide;
        } else if (const QString why = ReadRights::declared().refusal(op_, q); !why.isEmpty()) {
            return refuse(why);
        }
        return GuardVerdict::Allow;
    case GuardQuestion::Insert:
    case GuardQuestion::Update:
    case GuardQuestion::Delete: {
        // The catalogues (SQLite's own, the autoincrement counters among them, and the server's
        // sys_ tables) are the server's alone: a client that wrote them could stop every insert or
        // change what the schema upgrade finds.
        if (isCatalogue(q.table)) return refuse(QStringLiteral("不允许修改系统表 %1").arg(q.table.left(64)));
        if (!loggedIn_) return refuse(QStringLiteral("请先登录"));
        if (readOnlyForClients(q.table)) return refuse(readOnlyRefusal(q.table));
        if (keptByServer(q.table)) return refuse(keptByServerRefusal(q.table));
        // The operators' and the settings' tables are held by their administration rights alone.
        const QString right = protectedTableRight(q.table);
        if (!right.isEmpty())
            return op_.holds(right) ? GuardVerdict::Allow
                                    : refuse(QStringLiteral("没有修改 %1 的权限").arg(q.table));
        // A trigger's writes belong to the statement that fired it, which is judged itself.
        if (!q.inTrigger) {
            const WriteRights::Write write = q.kind == GuardQuestion::Insert   ? WriteRights::Insert
                                             : q.kind == GuardQuestion::Update ? WriteRights::Update
                                                                               : WriteRights::Delete;
            if (!permits(write, q.table, q.column)) return refuse(refusal_);
        }
        return GuardVerdict::Allow;
    }
    case GuardQuestion::Other:
        // Rows of its own making: the login form reads only what the tables hold.
        if (!loggedIn_ && q.detail == QLatin1String("recursive")) return refuse(QStringLiteral("请先登录"));
        // A client calls only the functions the forms call; a view's or a trigger's own calls are
        // the schema's.
        if (q.detail == QLatin1String("function") && !q.inTrigger && !ClientFunctions::declared().mayCall(q.table))
            return refuse(ClientFunctions::callRefusal(q.table));
        break;
    }
    return GuardVerdict::Allow;
}

bool SessionRules::permits(WriteRights::Write write, const QString& table, const QString& column) {
    if (!writeRightsHeld_) return true;
    const WriteRights& declared = WriteRights::declared();
    const WriteRights::Permit p = declared.permit(write, table, column);
    if (grants(p)) return true;
    if (!p.declared() && !p.none && writeAudit(write, table, column)) return true;
    refusal_ = declared.refusal(p, write, table, column);
    return false;
}

bool SessionRules::grants(const WriteRights::Permit& p) const {
    return p.open || (!p.rights.isEmpty() && holdsOneOf(p.rights));
}

bool SessionRules::holdsOneOf(const QStringList& rights) const {
    if (rights.isEmpty() || op_.administrator()) return true;
    for (const QString& r : rights)
        if (op_.rights.contains(r)) return true;
    return false;
}

QString SessionRules::tag() const {
    if (!loggedIn_) return QStringLiteral("login");
    // Verdicts are kept by tag: sessions that hold different rights of those judged get different tags,
    // and those whose writes are not held to the declarations one of their own.
    if (!writeRightsHeld_) return QStringLiteral("free") + heldTag();
    return heldTag();
}

QString SessionRules::heldTag() const {
    if (op_.administrator()) return QStringLiteral("opA");
    QString held = QStringLiteral("op%1%2")
                       .arg(op_.holds(kOperatorsRight) ? 1 : 0)
                       .arg(op_.holds(kBaseSettingsRight) ? 1 : 0);
    for (const QString& r : WriteRights::declared().rights())
        held += op_.rights.contains(r) ? QLatin1Char('1') : QLatin1Char('0');
    return held + QLatin1Char('r') + ReadRights::declared().tagOf(op_);
}

namespace {

// What judging a statement text under rules of one tag came to: the result columns read as null,
// or the error it was refused with. The schema copy never changes, so the same text under the
// same rules always comes to the same.
struct Judgement {
    enum Outcome { Allowed, RefusedByDatabase, RefusedByServer };
    Outcome outcome = Allowed;
    QVector<int> hidden;
    QString message; // the error's
    QString refusal; // the rules' own reason, when they refused
};

// Judgements by tag and statement text, shared by every session of the process, so that the
// statements lists run again and again are judged once instead of one at a time on the schema
// copy. Bounded: emptied when the texts it holds grow past a limit.
class Judgements {
  public:
    static Judgements& instance() {
        static Judgements j;
        return j;
    }
    std::optional<Judgement> find(const QString& key) {
        std::shared_lock lock(mutex_);
        auto it = known_.constFind(key);
        if (it == known_.constEnd()) return std::nullopt;
        return it.value();
    }
    void remember(const QString& key, const Judgement& j) {
        if (key.size() > kLongestText) return;
        std::unique_lock lock(mutex_);
        if (chars_ + key.size() > kMostChars) {
            known_.clear();
            chars_ = 0;
        }
        if (!known_.contains(key)) chars_ += key.size();
        known_.insert(key, j);
    }
    void forget() {
        std::unique_lock lock(mutex_);
        known_.clear();
        chars_ = 0;
    }

  private:
    static constexpr qsizetype kLongestText = 32 * 1024;
    static constexpr qsizetype kMostChars = 16 * 1024 * 1024;
    std::shared_mutex mutex_;
    QHash<QString, Judgement> known_;
    qsizetype chars_ = 0;
};

// Judges what PostgreSQL's parser reads in a statement (pgreading.h), for a text its grammar reads:
// the functions it calls and the types it casts to must be the forms' own, and a stored password
// (or a view's column made of one) stands in it only as a plain result column of its outermost
// select, under a name nothing else in the statement uses (so that it orders and groups nothing). Throws
// ServerError with the refusal.
void judgePostgresReading(const QString& statement, const QSet<QString>& hiddenViewColumnNames) {
    const PgReading r = readAsPostgres(translateStatement(statement).text);
    // A text of SQLite's own (a statement for the SQLite backend): SQLite's reading alone judges it.
    if (!r.parsed) return;
    const auto hiddenName = [&](const QString& name) {
        return name == QLatin1String("czymm") || hiddenViewColumnNames.contains(name);
    };
    if (std::any_of(r.namesUsed.cbegin(), r.namesUsed.cend(), hiddenName)) throw ServerError(kPasswordRefusal);
    // A result column made of one is handed on as it is, never ordered or grouped by its name.
    for (const auto& [column, name] : r.plainResults)
        if (hiddenName(column) && r.namesUsed.contains(name)) throw ServerError(kPasswordRefusal);
    const ClientFunctions& allowed = ClientFunctions::declared();
    for (const QString& f : r.functions)
        if (!allowed.mayCall(f)) throw ServerError(ClientFunctions::callRefusal(f));
    for (const QString& f : r.valueFunctions)
        throw ServerError(ClientFunctions::callRefusal(f));
    for (const QString& t : r.castTypes)
        if (!allowed.mayCastTo(t)) throw ServerError(ClientFunctions::castRefusal(t));
}

// Prepares the statement on the schema copy under the rules (one statement at a time: the copy is
// one connection).
Judgement judgeOnCopy(StatementGuard& rules, const QString& sql) {
    SchemaCopy& copy = SchemaCopy::instance();
    std::lock_guard lock(copy.mutex);
    static quint64 serial = 0;
    SqliteDatabase& db = copy.db(); // a copy that cannot be made is no judgement to keep
    FreshJudge judge(rules, copy.hiddenViewColumns());
    judge.serial_ = ++serial;
    Judgement out;
    try {
        // What PostgreSQL's parser reads is judged first: a function SQLite does not know is
        // refused as a function, not as an error of the copy.
        judgePostgresReading(sql, copy.hiddenViewColumnNames());
        QString rest;
        std::unique_ptr<Statement> st = db.prepareChecked(sql, &rest, &judge);
        if (!st) return out;
        const QString statement = sql.left(sql.size() - rest.size());
        for (int i = 0; i < st->columnCount(); ++i)
            if (judge.hidden.contains(st->columnTable(i).toLower() + QLatin1Char('.') +
                                      st->columnOrigin(i).toLower()))
                out.hidden << i;
        // A hidden column used anywhere but as a plain result column cannot be read as null here:
        // not in a condition, an order or an expression, nor through a subquery's column.
        if (judge.hiddenReads > out.hidden.size() ||
            (!judge.hidden.isEmpty() &&
             hiddenColumnMentions(statement, copy.hiddenViewColumnNames()) > out.hidden.size()))
            throw ServerError(kPasswordRefusal);
        if (!judge.hidden.isEmpty() || judge.hiddenReads > 0) {
            if (!handsHiddenColumnsOnOnly(statement)) throw ServerError(kPasswordRefusal);
            // Prepared again with the hidden columns read as null, as a client's statement is on
            // SQLite: what SQLite reads of them without asking (the columns a join compares by their
            // names) is refused by the rules.
            AsTheyAre plain(rules, ++serial);
            try {
                db.prepareChecked(statement, nullptr, &plain);
            } catch (const DatabaseError&) {
                judge.refused = rules.refusal();
                throw;
            }
        }
    } catch (const DatabaseError& e) {
        out = Judgement{Judgement::RefusedByDatabase, {}, e.message(), judge.refused};
    } catch (const ServerError& e) {
        out = Judgement{Judgement::RefusedByServer, {}, e.message(), judge.refused};
    }
    return out;
}

} // namespace

QString SchemaCopyImage::path() {
    SchemaCopy& copy = SchemaCopy::instance();
    std::lock_guard lock(copy.mutex);
    return copy.imagePath;
}

void SchemaCopyImage::setPath(const QString& path) {
    SchemaCopy& copy = SchemaCopy::instance();
    std::lock_guard lock(copy.mutex);
    copy.imagePath = path;
}

QStringList SchemaCopyImage::remake(bool* loaded) {
    SchemaCopy& copy = SchemaCopy::instance();
    std::lock_guard lock(copy.mutex);
    copy.drop();
    Judgements::instance().forget();
    SqliteDatabase& db = copy.db();
    QStringList rows;
    for (const QString& schema : {QStringLiteral("main"), aftersales::storeName(), QStringLiteral("temp")}) {
        std::unique_ptr<Statement> st = db.prepare(
            QStringLiteral("select type, name, tbl_name, sql from %1.sqlite_master order by type, name")
                .arg(db.quoteIdentifier(schema)));
        while (st->step())
            rows << QStringList{schema, st->textValue(0), st->textValue(1), st->textValue(2),
                                st->textValue(3)}
                        .join(QLatin1Char('|'));
    }
    if (loaded) *loaded = copy.loaded();
    return rows;
}

QVector<int> SessionRules::judgeText(const QString& sql) {
    const QString key = tag() + QLatin1Char('\n') + sql;
    std::optional<Judgement> j = Judgements::instance().find(key);
    if (!j) {
        j = judgeOnCopy(*this, sql);
        Judgements::instance().remember(key, *j);
    }
    refusal_ = j->refusal;
    switch (j->outcome) {
    case Judgement::Allowed:
        return j->hidden;
    case Judgement::RefusedByDatabase:
        throw DatabaseError(j->message);
    case Judgement::RefusedByServer:
        break;
    }
    throw ServerError(j->message);
}

void SessionRules::checkMethod(const QString& method) const {
    if (loggedIn_) return;
    static const QSet<QString> open{QStringLiteral("get_serverdate"), QStringLiteral("getdate"),
                                    QStringLiteral("getserverdatetime"), QStringLiteral("login")};
    if (!open.contains(method.toLower())) throw ServerError(QStringLiteral("请先登录"));
}

void SessionRules::checkProcedure(const QString& name, const QVariantList& args,
                                  const QString& numberedTable) const {
    if (loggedIn_) {
        // A procedure serves the action whose right it is declared with; one that takes the table
        // it writes as its first argument, the action that writes that table.
        if (!writeRightsHeld_) return;
        const QString first = args.isEmpty() ? QString() : args.first().toString().trimmed();
        const WriteRights& declared = WriteRights::declared();
        const WriteRights::Permit p = declared.permit(WriteRights::Exec, name, first);
        if (grants(p)) {
            // A document number is drawn by the save of its document (a new one's, and some forms'
            // saves of a stored one): one who may save none of the kind's documents may not draw
            // (and so use up) its numbers either. A kind whose documents no client's statement
            // inserts is drawn by no client: the server's procedure that saves them draws their
            // numbers itself, and nothing else of this system makes them.
            if (numberedTable.isEmpty()) return;
            const WriteRights::Permit save = declared.savePermit(numberedTable);
            if (grants(save)) return;
            throw ServerError(declared.refusal(save, WriteRights::Exec, name, first));
        }
        if (!p.declared() && !p.none && writeAudit(WriteRights::Exec, name, first)) return;
        throw ServerError(declared.refusal(p, WriteRights::Exec, name, first));
    }
    // The login brings the database up to the client's schema version before the password is asked.
    if (!name.toLower().startsWith(QLatin1String("sys_upgrade_")))
        throw ServerError(QStringLiteral("请先登录"));
}

void SessionRules::checkWrite(const QString& table) const {
    if (isCatalogue(table.toLower()))
        throw ServerError(QStringLiteral("不允许修改系统表 %1").arg(table.toLower().left(64)));
    if (!loggedIn_) throw ServerError(QStringLiteral("请先登录"));
    if (readOnlyForClients(table)) throw ServerError(readOnlyRefusal(table));
    if (keptByServer(table)) throw ServerError(keptByServerRefusal(table));
    const QString right = protectedTableRight(table);
    if (!right.isEmpty() && !op_.holds(right))
        throw ServerError(QStringLiteral("没有修改 %1 的权限").arg(table.toLower()));
}

void SessionRules::checkChangeLogStatements(Database& db, const QString& table,
                                            const QStringList& updatedColumns, bool inserts, bool deletes) {
    if (!isPlainIdentifier(table)) return;
    const QString quoted = QLatin1Char('"') + table + QLatin1Char('"');
    QStringList statements;
    if (inserts) statements << QStringLiteral("insert into %1 default values").arg(quoted);
    if (deletes) statements << QStringLiteral("delete from %1 where 0 = 1").arg(quoted);
    for (const QString& column : updatedColumns)
        if (isPlainIdentifier(column))
            statements << QStringLiteral("update %1 set \"%2\" = null where 0 = 1").arg(quoted, column);
    for (const QString& sql : statements) {
        refusal_.clear();
        try {
            // SQLite judges on the connection itself; a PostgreSQL statement is judged on the copy
            // alone (the server need not prepare it as well).
            if (db.dialect() == QLatin1String("sqlite"))
                db.prepareChecked(sql, nullptr, this);
            else
                judgeText(sql);
        } catch (const DatabaseError&) {
            if (!refusal_.isEmpty()) throw ServerError(refusal_);
        }
    }
}

} // namespace tarvik
