/*
 * Reduces SQL text to its words, then works out which objects of a database depend on a table by
 * those words alone, with no parsing of the SQL. namesIn makes the sorted, lowercased word list
 * that the yes/no tests search and that the index is built from. ReachIndex turns those lists
 * around, from a word to the owners whose text holds it, and reaching follows that map outward
 * from a table. The map is filled on the first call of reaching and again after forget(); until
 * then the add methods do nothing, since the full reading picks up what they would have added.
 */
#include "appserver/schema/schemareach.h"

#include "appserver/backend/database.h"

#include <algorithm>

namespace tarvik::schema {

namespace {

// Dots, quotes, brackets and spaces end a name, so "[dbo].[Orders]" gives dbo and orders.
bool isNameChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' ||
           u == u'$';
}

} // namespace

Names namesIn(const QString& text) {
    // The words are read from a copy of the text with its letters A to Z made small, each word once:
    // a long script repeats the same few hundred names many times over.
    QString lower(text.size(), Qt::Uninitialized);
    {
        const char16_t* from = reinterpret_cast<const char16_t*>(text.constData());
        char16_t* to = reinterpret_cast<char16_t*>(lower.data());
        for (qsizetype k = 0, n = text.size(); k < n; ++k)
            to[k] = from[k] >= u'A' && from[k] <= u'Z' ? char16_t(from[k] + 32) : from[k];
    }
    // The views point into `lower`, which must stay alive and unchanged until the words are copied
    // into `out`.
    QSet<QStringView> seen;
    const QChar* p = lower.constData();
    const qsizetype n = lower.size();
    for (qsizetype i = 0; i < n;) {
        if (!isNameChar(p[i])) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < n && isNameChar(p[end]))
            ++end;
        // A number names nothing.
        if (!p[i].isDigit()) seen.insert(QStringView(p + i, end - i));
        i = end;
    }
    Names out;
    out.reserve(seen.size());
    for (const QStringView word : seen)
        out << word.toString();
    // The set has no order of its own, and hasName's binary search needs one.
    std::sort(out.begin(), out.end());
    return out;
}

// `name` must already be lowercase, as the list is; the comparison is exact.
bool hasName(const Names& names, const QString& name) {
    return std::binary_search(names.begin(), names.end(), name);
}

bool readsCatalogue(const Names& names) {
    // The register (sys_objects, and sysobjects over it) is kept as the held ops stand; the names of
    // tables, views and triggers do not change as a table is built anew.
    static const QSet<QString> catalogue{QStringLiteral("sqlite_master"),      QStringLiteral("sqlite_schema"),
                                         QStringLiteral("sqlite_temp_master"), QStringLiteral("sqlite_temp_schema"),
                                         QStringLiteral("sqlite_sequence"),    QStringLiteral("syscolumns"),
                                         QStringLiteral("pragma")};
    for (const QString& name : names)
        if (catalogue.contains(name) || name.startsWith(QLatin1String("pragma_"))) return true;
    return false;
}

// The words need not stand together: "create unique index" counts, while "create table t as
// select" does not by itself.
bool readsOrChangesCatalogue(const Names& names) {
    // A table made from a select reaches the tables it names, as any statement does.
    static const QSet<QString> changes{QStringLiteral("drop"),    QStringLiteral("alter"),
                                       QStringLiteral("attach"),  QStringLiteral("detach"),
                                       QStringLiteral("reindex"), QStringLiteral("vacuum")};
    static const QSet<QString> made{QStringLiteral("view"), QStringLiteral("trigger"), QStringLiteral("index")};
    const auto any = [&](const QSet<QString>& words) {
        return std::any_of(names.begin(), names.end(), [&](const QString& n) { return words.contains(n); });
    };
    return readsCatalogue(names) || any(changes) || (hasName(names, QStringLiteral("create")) && any(made));
}

bool makesViewsOrTriggers(const Names& names) {
    return hasName(names, QStringLiteral("alter")) ||
           (hasName(names, QStringLiteral("create")) &&
            (hasName(names, QStringLiteral("view")) || hasName(names, QStringLiteral("trigger"))));
}

void ReachIndex::load() {
    namedBy_.clear();
    static const QString objects = QStringLiteral(
        "select type, name, tbl_name, sql from sqlite_master where sql is not null and type in ('table', "
        "'view', 'trigger') union all select type, name, tbl_name, sql from sqlite_temp_master where sql is "
        "not null and type in ('view', 'trigger')");
    auto st = db_.prepare(objects);
    while (st->step()) {
        // A trigger is filed under its table, because a statement reaches it by way of that table.
        const bool trigger = st->textValue(0) == QLatin1String("trigger");
        index(st->textValue(trigger ? 2 : 1), namesIn(st->textValue(3)));
    }
    // Set last, so a reading that throws midway is begun afresh by the next reaching.
    loaded_ = true;
}

void ReachIndex::addTriggers(const QString& name) {
    if (!loaded_) return;
    // The escaped "_" before "%" stands for itself: for "trg", trg_price is taken and trgx is not.
    static const QString made = QStringLiteral(
        "select tbl_name, sql from sqlite_master where type = 'trigger' and (lower(name) = lower(?1) or "
        "lower(name) like lower(?1) || '\\_%' escape '\\') union all select tbl_name, sql from "
        "sqlite_temp_master where type = 'trigger' and (lower(name) = lower(?1) or lower(name) like "
        "lower(?1) || '\\_%' escape '\\')");
    auto st = db_.prepare(made);
    st->bind(1, name);
    while (st->step())
        index(st->textValue(0), namesIn(st->textValue(1)));
}

void ReachIndex::addObject(const QString& owner, const Names& names) {
    if (loaded_) index(owner, names); // else read in full when next asked
}

void ReachIndex::index(const QString& owner, const Names& names) {
    const QString o = owner.toLower();
    // An object's own name in its text is no link. An owner may be listed twice under a name,
    // which reaching tolerates.
    for (const QString& name : names)
        if (name != o) namedBy_[name] << o;
}

// With a view v over t and a trigger on u that names v, t leads to v and v to u, giving t, v and
// u.
QSet<QString> ReachIndex::reaching(const QString& table) {
    if (!loaded_) load();
    QSet<QString> out{table.toLower()};
    QStringList open{table.toLower()};
    while (!open.isEmpty()) {
        const QString name = open.takeLast();
        const auto it = namedBy_.constFind(name);
        if (it == namedBy_.constEnd()) continue;
        for (const QString& owner : *it)
            if (!out.contains(owner)) {
                out.insert(owner);
                open << owner;
            }
    }
    return out;
}

} // namespace tarvik::schema
