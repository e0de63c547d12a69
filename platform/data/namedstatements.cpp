/*
 * Keeps sets of SQL texts looked up by name, and a program-wide register of the functions that
 * return such sets. A StatementSet holds bare pointers, so the name and text bytes must outlive
 * it; KeptStatementSet provides for that by holding the bytes and the set together in one object
 * that is not deleted.
 */
#include "platform/data/namedstatements.h"

#include "platform/data/errors.h"

#include <cstring>

namespace tarvik {

StatementSet::StatementSet(const char* subsystem, std::initializer_list<NamedStatement> statements)
    : subsystem_(subsystem), statements_(statements) {}

StatementSet::StatementSet(const char* subsystem, QVector<NamedStatement> statements)
    : subsystem_(subsystem), statements_(std::move(statements)) {}

// Searches in order, so the first of two statements with the same name is the one returned.
QString StatementSet::text(const char* name) const {
    for (const NamedStatement& s : statements_)
        if (std::strcmp(s.name, name) == 0) return QString::fromUtf8(s.text);
    throw DataSetError(QStringLiteral("%1 没有语句 %2").arg(QLatin1String(subsystem_), QLatin1String(name)));
}

const StatementSet& KeptStatementSet(const char* subsystem, StatementTexts texts) {
    struct Kept {
        StatementTexts texts;
        StatementSet set;
    };
    QVector<NamedStatement> list;
    for (const auto& [name, text] : texts)
        list.append(NamedStatement{name.constData(), text.constData()});
    // The byte arrays' data stay where they are when the vector moves into the holder.
    auto* kept = new Kept{std::move(texts), StatementSet(subsystem, std::move(list))};
    return kept->set;
}

namespace {

// Built at the first call, because sets register during static initialization, whose order across
// source files the language leaves open.
std::vector<RegisteredStatementSet>& registeredSets() {
    static std::vector<RegisteredStatementSet> sets;
    return sets;
}

} // namespace

bool RegisterStatementSet(const char* accessor, StatementSetAccessor set) {
    registeredSets().push_back({accessor, set});
    return true;
}

const std::vector<RegisteredStatementSet>& RegisteredStatementSets() {
    return registeredSets();
}

} // namespace tarvik
