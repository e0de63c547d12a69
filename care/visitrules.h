#pragma once

// The rules of the return visits: the kind "售后N天", the day a vehicle falls due, the answer keys
// of the questionnaire grid, the scoring of an answer and the visit's total, the file of a recording.

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace tarvik {

class ClientDataSet;

// "售后" + N + "天" for the days box; empty when the box is empty.
QString VisitKind(const QString& days);
// The last delivery day ("yyyymmdd") of a vehicle due on `today` for a kind of N days.
QString DueDeliveryDay(const QString& today, int days);
// F1 .. F7: "非常满意", "满意", "一般", "不满意", "非常不满意", "是", "否"; empty for other keys.
QString AnswerOfKey(int functionKey);
// A score given against the standard score and weight: the weighted score, or nothing when the
// score is above the standard (the line is refused). A weight of 0 keeps the score itself, and a
// standard score of 0 cannot weight anything either.
std::optional<double> WeightedScore(double score, double standard, double weight);
// The visit's total: the weighted scores of the lines whose weight is not 0.
double VisitScoreTotal(ClientDataSet& lines);
// The recording's file: the trimmed mobile, the workstation's time "yyyyMMddhhmmss" and ".wav".
QString RecordingName(const QString& mobile, const QString& stamp);
// The insert of a visit after the handover (sjhf) with its values (:column each) and the next number of
// the dealer's visits of the vehicle (:k_jxsh, :k_dph), counted as numbers, drawn as the row is written.
QString NumberedVisitInsert(const QStringList& columns);
// The dealer's questionnaire types, trimmed, with an empty entry first.
QStringList QuestionnaireTypes();
// The folder of the recordings: the dealer parameter "LY" of the dealer and outlet, else "call/"
// beside the program; with a trailing separator.
QString CareRecordingFolder();

} // namespace tarvik
