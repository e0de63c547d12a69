/*
 * Steps along a quoted run character by character until a single closing quote or the end of the
 * text.
 */
#include "sqlquote.h"

namespace tarvik {

qsizetype endOfQuoted(QStringView sql, qsizetype start) {
    const QChar quote = sql[start];
    const qsizetype n = sql.size();
    qsizetype j = start + 1;
    while (j < n) {
        if (sql[j] == quote) {
            // A doubled quote is skipped as a pair, so its second half cannot pass for the closing
            // quote.
            if (j + 1 < n && sql[j + 1] == quote) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return n;
}

} // namespace tarvik
