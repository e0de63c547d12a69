#pragma once

// The import tests' data module on an in-process server, whose rows they read back as one text.

#include "core/tests/coretestfixture.h"
#include "pricing/tests/importworkbook.h"

namespace tarvik::testing {

class ImportFixture : public CoreFixture {
  protected:
    // The server starts with these rows; then the data module opens.
    void start(const QString& seedSql) {
        CoreFixture::SetUp();
        ts_.exec(seedSql);
        module();
    }
    // The texts of a query's first column, joined by blanks.
    QString joined(const QString& sql) {
        QStringList out;
        auto conn = ts_.connect();
        const DataPacket p = conn->getRecords(QStringLiteral("dsp_pub"), sql, {});
        for (const Row& r : p.rows)
            out << r[0].toString();
        return out.join(QLatin1Char(' '));
    }
};

} // namespace tarvik::testing
