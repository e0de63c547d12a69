#pragma once

#include "platform/data/errors.h"

#include <QDeadlineTimer>
#include <QString>
#include <atomic>
#include <functional>

namespace tarvik {

// Thrown by a call that has to wait for another session (the upgrade gate): the call gives its
// database connection back and waits, letting its worker thread go meanwhile, then runs again;
// after limitMs of waiting in all it fails with the message.
class WaitAndRetry : public ServerError {
  public:
    // wait(cancel, deadline): true once the call may run again; false when cancel was set or the
    // deadline passed first.
    using Wait = std::function<bool(const std::atomic<bool>& cancel, const QDeadlineTimer& deadline)>;
    WaitAndRetry(const QString& message, int limitMs, Wait wait)
        : ServerError(message), limitMs_(limitMs), wait_(std::move(wait)) {}
    int limitMs() const { return limitMs_; }
    bool wait(const std::atomic<bool>& cancel, const QDeadlineTimer& deadline) const {
        return wait_(cancel, deadline);
    }

  private:
    int limitMs_;
    Wait wait_;
};

} // namespace tarvik
