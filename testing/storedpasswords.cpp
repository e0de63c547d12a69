/*
 * Reads the passwords from the server's database and looks for them in a packet's cells as text.
 */
#include "testing/storedpasswords.h"

#include "testing/testserver.h"

namespace tarvik::testing {

QStringList storedPasswords(TestServer& ts) {
    QStringList out;
    // Empty ones stay out, as every text contains the empty string.
    std::unique_ptr<Statement> st =
        ts.db().prepare(QStringLiteral("select czymm from czy_jxs where czymm <> ''"));
    while (st->step())
        out << st->textValue(0).trimmed();
    return out;
}

bool showsAPassword(TestServer& ts, const DataPacket& p) {
    // A stored "abc" also matches inside "xabcy".
    const QStringList stored = storedPasswords(ts);
    for (const Row& r : p.rows)
        for (const QVariant& v : r)
            for (const QString& pw : stored)
                if (!v.isNull() && v.toString().contains(pw)) return true;
    return false;
}

} // namespace tarvik::testing
