// The statement sets of every subsystem: each set the sources define is registered, and every
// registered set's statements prepare on each test backend, so that no set is left out of the check.
#include "appserver/backend/postgres/pgdatabase.h"
#include "appserver/clientfunctions.h"
#include "appserver/pgreading.h"
#include "appserver/procedures/registry.h"
#include "buildpaths.h"
#include "platform/data/namedstatements.h"
#include "testing/statementcheck.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// The accessors of statement sets that the sources outside the tests define.
QSet<QString> definedAccessors() {
    static const QRegularExpression definition(QStringLiteral(R"(^const StatementSet& *(\w+)\(\) *\{)"),
                                               QRegularExpression::MultilineOption);
    QSet<QString> out;
    QDirIterator it(QStringLiteral(TARVIK_SOURCE_DIR), {QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = path.mid(qstrlen(TARVIK_SOURCE_DIR) + 1);
        if (rel.contains(QLatin1String("/tests/")) ||
            QFile::exists(QStringLiteral(TARVIK_SOURCE_DIR "/") + rel.section(QLatin1Char('/'), 0, 0) +
                          QStringLiteral("/CMakeCache.txt")))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = definition.globalMatch(text); m.hasNext();)
            out.insert(m.next().captured(1));
    }
    return out;
}

// The texts of the sources outside the tests and the server, as definedAccessors reads them.
QStringList clientSourceTexts() {
    QStringList out;
    QDirIterator it(QStringLiteral(TARVIK_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = path.mid(qstrlen(TARVIK_SOURCE_DIR) + 1);
        const QString top = rel.section(QLatin1Char('/'), 0, 0);
        if (rel.contains(QLatin1String("/tests/")) || top == QLatin1String("appserver") ||
            top == QLatin1String("bench") ||
            QFile::exists(QStringLiteral(TARVIK_SOURCE_DIR "/") + top + QStringLiteral("/CMakeCache.txt")))
            continue;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) out << QString::fromUtf8(f.readAll());
    }
    return out;
}

QSet<QString> registeredAccessors() {
    QSet<QString> out;
    for (const RegisteredStatementSet& s : RegisteredStatementSets())
        out.insert(QString::fromLatin1(s.accessor));
    return out;
}

} // namespace

TEST(StatementSets, EverySetTheSourcesDefineIsRegistered) {
    const QSet<QString> defined = definedAccessors(), registered = registeredAccessors();
    ASSERT_FALSE(defined.isEmpty());
    for (const QString& name : defined)
        EXPECT_TRUE(registered.contains(name))
            << name.toStdString() << " is not registered: TARVIK_REGISTER_STATEMENT_SET("
            << name.toStdString() << ") beside its definition, and its library linked into this program";
    for (const QString& name : registered)
        EXPECT_TRUE(defined.contains(name))
            << name.toStdString() << " is registered but not found in the sources";
}

TEST(StatementSets, EveryRegisteredSetPreparesOnEachBackend) {
    ASSERT_FALSE(RegisteredStatementSets().empty());
    for (const RegisteredStatementSet& s : RegisteredStatementSets()) {
        SCOPED_TRACE(s.accessor);
        tarvik::testing::ExpectStatementsPrepare(s.set());
    }
}

// A number is drawn on the server (a reservation before the save, or the procedure or statement that
// stores the record): a select of the highest number plus one hands two workstations that ask at once
// the same number.
TEST(StatementSets, NoStatementReadsTheNextNumberAsTheHighestPlusOne) {
    static const QRegularExpression highestPlusOne(
        QStringLiteral(R"(\bmax\s*\((?:[^()]|\([^()]*\))*\)[^;+]{0,40}?\+\s*1\b)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression aRead(QStringLiteral(R"(^\s*select\b)"), QRegularExpression::CaseInsensitiveOption);
    ASSERT_TRUE(highestPlusOne.match(QStringLiteral("select coalesce(max(bh), 0) + 1 as bh from t")).hasMatch());
    ASSERT_FALSE(highestPlusOne.match(QStringLiteral("select max(pch) as pch from klb")).hasMatch());
    for (const RegisteredStatementSet& s : RegisteredStatementSets())
        for (const NamedStatement& st : s.set().statements()) {
            const QString text = QString::fromUtf8(st.text);
            EXPECT_FALSE(aRead.match(text).hasMatch() && highestPlusOne.match(text).hasMatch())
                << s.accessor << " " << st.name << ": " << st.text;
        }
}

// A client's statement calls only the functions of the server's list (clientfunctions.txt): every
// function a registered statement calls, as PostgreSQL's parser reads it, is on the list, and every
// function of the list is called by the client's sources or is the schema's own (the server's clock,
// the scalar functions every SQL text may call), so that the list grows with the forms and holds
// nothing they do not call.
TEST(StatementSets, TheFunctionsTheStatementsCallAreTheClientsList) {
    const ClientFunctions& list = ClientFunctions::declared();
    ASSERT_FALSE(list.functions().isEmpty());
    int read = 0;
    for (const RegisteredStatementSet& s : RegisteredStatementSets())
        for (const NamedStatement& st : s.set().statements()) {
            const PgReading r = readAsPostgres(translateStatement(QString::fromUtf8(st.text)).text);
            if (!r.parsed) continue; // a procedure call ("exec name ...")
            ++read;
            for (const QString& f : r.functions)
                EXPECT_TRUE(list.mayCall(f)) << s.accessor << " " << st.name << " calls " << f.toStdString();
            EXPECT_TRUE(r.valueFunctions.isEmpty()) << s.accessor << " " << st.name;
            for (const QString& t : r.castTypes)
                EXPECT_TRUE(list.mayCastTo(t)) << s.accessor << " " << st.name << " casts to " << t.toStdString();
        }
    EXPECT_GT(read, 100);
    const QString sources = clientSourceTexts().join(QLatin1Char('\n'));
    QSet<QString> schemas{QStringLiteral("sys_date"), QStringLiteral("sys_time"), QStringLiteral("sys_stamp")};
    for (const SqlFunction& f : sqlFunctions())
        schemas.insert(f.name.toLower());
    for (const QString& f : list.functions()) {
        if (schemas.contains(f)) continue;
        const QRegularExpression called(QStringLiteral("\\b%1\\s*\\(").arg(QRegularExpression::escape(f)),
                                        QRegularExpression::CaseInsensitiveOption);
        const QRegularExpression infix(QStringLiteral("\\s%1\\s").arg(QRegularExpression::escape(f)),
                                       QRegularExpression::CaseInsensitiveOption);
        EXPECT_TRUE(called.match(sources).hasMatch() || infix.match(sources).hasMatch())
            << f.toStdString() << " is on the list but no source calls it";
    }
}
