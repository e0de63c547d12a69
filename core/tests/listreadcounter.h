#pragma once

// A connection that counts the lists read on it whose statement matches a pattern (by default: names
// the parameter table cssz), and can make the next such read fail, or every one.

#include "platform/data/connection.h"
#include "platform/data/errors.h"

#include <QRegularExpression>
#include <memory>
#include <utility>

namespace tarvik::testing {

class ListReadCounter : public AppServerConnection {
  public:
    explicit ListReadCounter(std::unique_ptr<AppServerConnection> real,
                             QRegularExpression pattern = QRegularExpression(QStringLiteral("\\bcssz\\b"))) // not jxs_cssz
        : real_(std::move(real)), pattern_(std::move(pattern)) {}
    int reads = 0;
    bool failNext = false; // the next matching read fails
    bool failAll = false;  // every matching read fails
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
        if (!sql.contains(pattern_)) return;
        ++reads;
        if (std::exchange(failNext, false) || failAll) throw ServerError(QStringLiteral("the server is away"));
    }
    std::unique_ptr<AppServerConnection> real_;
    QRegularExpression pattern_;
};

} // namespace tarvik::testing
