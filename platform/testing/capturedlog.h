#pragma once

#include <QString>
#include <QStringList>

namespace tarvik {

// The lines one logging category writes while the object lives: the category is switched on, its
// lines are kept rather than printed, and both are as before afterwards. One at a time.
class CapturedLog {
  public:
    explicit CapturedLog(const char* category);
    ~CapturedLog();
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    const QStringList& lines() const;
    // Whether a kept line holds `text`.
    bool contains(const QString& text) const;
    QString joined() const { return lines().join(QLatin1Char('\n')); }
};

} // namespace tarvik
