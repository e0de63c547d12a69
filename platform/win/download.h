#pragma once

#include <QString>
#include <QUrl>

namespace tarvik {

// Downloads url into the file target, waiting until done (the window stays responsive). The
// target is replaced only by a complete download. Answers false with a reason in *error on a
// network error, an HTTP status of 400 or more, a time-out without progress, or a file that
// cannot be written.
bool DownloadToFile(const QUrl& url, const QString& target, QString* error = nullptr, int timeoutMs = 30000);

} // namespace tarvik
