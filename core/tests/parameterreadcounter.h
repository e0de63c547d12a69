/*
 * Wraps another connection and forwards every call to it, looking at the SQL text of record reads
 * on the way. Both read methods go through count() first, so a read that is made to fail never
 * reaches the wrapped connection. Statements run through execute, applyUpdates or call are not
 * counted.
 */
#pragma once

// A connection that counts the lists read on it whose statement names the parameter table cssz, and can
// make the next such read fail.

#include "platform/data/connection.h"
#include "platform/data/errors.h"

#include <QRegularExpression>
#include <memory>
#include <utility>

namespace tarvik::testing {

class ParameterReadCounter : public AppServerConnection {
  public:
    // Takes ownership of the wrapped connection, which must not be null because every forwarded
    // call dereferences it.
    explicit ParameterReadCounter(std::unique_ptr<AppServerConnection> real) : real_(std::move(real)) {}
    int reads = 0;
    bool failNext = false; // the next read of the table fails
    void open() override { real_->open(); }
    void close() override { real_->close(); }
    bool connected() const override { return real_->connected(); }
    DataPacket getRecords(const QString& provider, const QString& sql, const Params& params) override {
        count(sql);
        return real_->getRecords(provider, sql, params);
    }
    void getRecordsInto(const QString& provider, const QString& sql, const Params& params, RowSink& sink) override {
        count(sql);
        real_->getRecordsInto(provider, sql, params, sink);
    }
    qint64 execute(const QString& provider, const QString& sql, const Params& params) override {
        return real_->execute(provider, sql, params);
    }
    ApplyResult applyUpdates(const QString& provider, const QString& sql, const DeltaPacket& delta,
                             int maxErrors) override {
        return real_->applyUpdates(provider, sql, delta, maxErrors);
    }
    QVariant call(const QString& method, QVariantList& args) override { return real_->call(method, args); }

  private:
    void count(const QString& sql) {
        // An underscore is a word character, so there is no word boundary before cssz in jxs_cssz.
        // The match is case-sensitive.
        static const QRegularExpression table(QStringLiteral("\\bcssz\\b")); // not jxs_cssz
        if (!sql.contains(table)) return;
        ++reads;
        // The flag is cleared before the throw, so only one read fails and the next goes through.
        // The failed read has already been counted.
        if (std::exchange(failNext, false)) throw ServerError(QStringLiteral("the server is away"));
    }
    std::unique_ptr<AppServerConnection> real_;
};

} // namespace tarvik::testing
