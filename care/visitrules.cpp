/*
 * Derives what a return visit needs from plain values: its kind, the due day, the answer behind a
 * key, the scores and the name of a recording. These functions keep no state between calls. The
 * questionnaire types and the recording folder are read from the database for the current dealer,
 * and the insert is only built as text here, for the caller to run with its parameters.
 */
#include "care/visitrules.h"

#include "care/caresql.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/win/system.h"

#include <QDate>

namespace tarvik {

QString VisitKind(const QString& days) {
    const QString n = days.trimmed();
    return n.isEmpty() ? QString() : S("售后") + n + S("天");
}

QString DueDeliveryDay(const QString& today, int days) {
    // With today 20240310 and 7 days this gives 20240303; a text that is no such date gives an
    // empty result.
    return QDate::fromString(today, QStringLiteral("yyyyMMdd")).addDays(-days).toString(QStringLiteral("yyyyMMdd"));
}

QString AnswerOfKey(int functionKey) {
    static const char* const answers[] = {"非常满意", "满意", "一般", "不满意", "非常不满意", "是", "否"};
    return functionKey >= 1 && functionKey <= 7 ? S(answers[functionKey - 1]) : QString();
}

std::optional<double> WeightedScore(double score, double standard, double weight) {
    if (score > standard) return std::nullopt;
    // 8 points against a standard of 10 with weight 20 give 8 * 20 / 10 = 16.
    return weight != 0 && standard != 0 ? score * weight / standard : score;
}

double VisitScoreTotal(ClientDataSet& lines) {
    double total = 0;
    const Field* qz = lines.FindField(QStringLiteral("qz"));
    const Field* zzdf = lines.FindField(QStringLiteral("zzdf"));
    if (!qz || !zzdf) return 0;
    for (int row = 0; row < lines.viewRowCount(); ++row)
        if (lines.valueAt(row, *qz).toDouble() != 0) total += lines.valueAt(row, *zzdf).toDouble();
    return total;
}

QString RecordingName(const QString& mobile, const QString& stamp) {
    return mobile.trimmed() + stamp + QStringLiteral(".wav");
}

QString CareRecordingFolder() {
    QString folder;
    QueryString(QStringLiteral("select mc from jxs_cssz where jxsh = :jxsh and coalesce(fgsh, '') = :fgsh and bh = 'LY'"),
                QStringLiteral("mc"), folder, {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("fgsh"), BranchCode}});
    folder = folder.trimmed();
    if (folder.isEmpty()) folder = GetExeDir() + QStringLiteral("/call/");
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('/');
    return folder;
}

QStringList QuestionnaireTypes() {
    return CareValues("questionnaire_types", {{QStringLiteral("jxsh"), DealerCode}});
}

// `columns` must leave out bh, which is added here, and :k_jxsh and :k_dph are bound besides the
// column values. A vehicle without visits gets "1"; after "9" and "10" comes "11", which a
// comparison as text would miss.
QString NumberedVisitInsert(const QStringList& columns) {
    QStringList values;
    for (const QString& c : columns)
        values << QLatin1Char(':') + c;
    // Values, not a select: each value takes its column's type on both backends.
    return QStringLiteral("insert into sjhf (%1, bh) values (%2, (select cast(coalesce(max(cast(nullif(trim(bh), '') as "
                          "integer)), 0) + 1 as varchar(50)) from sjhf where jxsh = :k_jxsh and dph = :k_dph))")
        .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

} // namespace tarvik
