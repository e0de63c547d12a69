/*
 * Keeps the server's procedures and what is known about them in hash tables whose keys are
 * lower-cased on every insert and lookup, which is what makes names case-insensitive. A reader or
 * number draw is first added as an ordinary procedure and then marked in a second table. The free
 * functions at the end help procedures find each other, read arguments and build small results.
 */
#include "appserver/procedures/registry.h"

#include "appserver/backend/database.h"

namespace tarvik {

void ProcedureRegistry::add(const QString& name, Procedure fn) {
    // A second add under the same name replaces the first procedure.
    procs_.insert(name.toLower(), std::move(fn));
}

void ProcedureRegistry::addNumberDraw(const QString& name, Procedure fn, NumberedTable numbered) {
    add(name, std::move(fn));
    numberDraws_.insert(name.toLower(), std::move(numbered));
}

QString ProcedureRegistry::numberedTable(const QString& name, const QVariantList& args) const {
    auto it = numberDraws_.constFind(name.toLower());
    // The table is worked out anew from the arguments of each call, since one draw can number
    // several kinds of document.
    return it == numberDraws_.constEnd() ? QString() : it.value()(args).toLower();
}

void ProcedureRegistry::addReader(const QString& name, Procedure fn) {
    add(name, std::move(fn));
    readers_.insert(name.toLower());
}

bool ProcedureRegistry::readsOnly(const QString& name) const {
    return readers_.contains(name.toLower());
}

void ProcedureRegistry::addForAllDealers(const QString& name) {
    forAllDealers_.insert(name.toLower());
}

bool ProcedureRegistry::forAllDealers(const QString& name) const {
    const QString n = name.toLower();
    // Schema upgrade steps qualify by their prefix and need no registration.
    return n.startsWith(QLatin1String("sys_upgrade_")) || forAllDealers_.contains(n);
}

const Procedure* ProcedureRegistry::find(const QString& name) const {
    auto it = procs_.constFind(name.toLower());
    // The pointer leads into the hash, so do not keep it across a later add.
    return it == procs_.constEnd() ? nullptr : &it.value();
}

void ProcedureRegistry::addDerivedTable(const QString& table, const QString& procedure) {
    derivedTables_.insert(table.toLower(), procedure);
}

QString ProcedureRegistry::derivedTableProcedure(const QString& table) const {
    return table.isEmpty() ? QString() : derivedTables_.value(table.toLower());
}

void ProcedureRegistry::addSaveRule(const QString& table, SaveRule rule) {
    saveRules_.insert(table.toLower(), std::move(rule));
}

const SaveRule* ProcedureRegistry::saveRule(const QString& table) const {
    auto it = saveRules_.constFind(table.toLower());
    return it == saveRules_.constEnd() ? nullptr : &it.value();
}

QStringList ProcedureRegistry::names() const {
    // Names come back in lower case and in no particular order.
    return procs_.keys();
}

const Procedure* otherProcedure(const ProcedureContext& ctx, const QString& name) {
    return ctx.procedures ? ctx.procedures->find(name) : nullptr;
}

QString procArgText(const QVariantList& args, int i) {
    // An index outside the list reads as empty, so callers need not check how many arguments came.
    if (i < 0 || i >= args.size() || args[i].isNull()) return QString();
    return args[i].toString();
}

DataPacket singleTextRow(const QString& column, const QString& value, int size) {
    DataPacket p;
    FieldDef f;
    f.name = column;
    f.type = FieldType::String;
    f.size = size;
    p.fields.push_back(f);
    p.rows.push_back(Row{QVariant(value)});
    return p;
}

} // namespace tarvik
