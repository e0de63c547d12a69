/*
 * Makes refusal the default for batched deltas: a connection without an override throws
 * ServerError.
 */
#include "platform/data/connection.h"

#include "platform/data/errors.h"

namespace tarvik {

QVector<ApplyResult> AppServerConnection::applyUpdatesBatch(const QVector<ApplyItem>&) {
    throw ServerError(QStringLiteral("该连接不支持一次提交多个数据集"));
}

} // namespace tarvik
