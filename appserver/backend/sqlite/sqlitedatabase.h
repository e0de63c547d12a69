#pragma once

#include "appserver/backend/database.h"

#include <QHash>
#include <memory>

struct sqlite3;

namespace tarvik {

// A connection to an SQLite database file: WAL journal, a busy timeout of ten seconds (writers wait
// for each other), foreign keys off, and the clock functions sys_date(), sys_time(), sys_stamp().
class SqliteDatabase : public Database {
  public:
    // Opens (and with create, creates) the file. Throws DatabaseError.
    explicit SqliteDatabase(const QString& path, bool create = false);
    ~SqliteDatabase() override;

    QString dialect() const override { return QStringLiteral("sqlite"); }
    std::unique_ptr<Statement> prepare(const QString& sql, QString* rest = nullptr) override;
    void execScript(const QString& sql) override;
    void begin(bool write) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    QString lastError() const override;
    bool tableExists(const QString& table) override;
    QVector<ColumnInfo> columns(const QString& table) override;
    QString quoteIdentifier(const QString& name) const override;

    sqlite3* handle() const { return db_; }
    // How long a statement waits for another connection's lock before it fails (10 s by default).
    void setBusyTimeout(int ms);

    class StatementCache;

  protected:
    void interruptBackend() override;

  private:
    [[noreturn]] void fail(int rc) const;
    // Empties the table caches when the schema (main or temp) changed since they were filled.
    void checkSchemaVersion();

    sqlite3* db_ = nullptr;
    // Finished statements kept prepared for the next use of the same text: lists are opened with the
    // same statements again and again, and preparing costs as much as reading a short list.
    std::shared_ptr<StatementCache> statements_;
    // What tableExists() and columns() found, valid for schemaVersion_.
    QString schemaVersion_;
    QHash<QString, bool> tableExists_;
    QHash<QString, QVector<ColumnInfo>> columns_;
};

} // namespace tarvik
