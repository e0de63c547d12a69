/*
 * Polls the telephone box on a worker thread, while the flags that steer the polling are read on
 * the thread owning the object. Each round posts a queued call that copies the flags, waits for
 * the copy, hands it to pass() and sleeps for up to kIntervalMs. stop() sets the stopping flag,
 * wakes the sleeper and joins the worker.
 */
#include "platform/devices/phonepoller.h"

#include "platform/devices/devices.h"

#include <QMetaObject>
#include <QSemaphore>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tarvik {

struct PhoneBoxPoller::Thread {
    std::thread worker;
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> stopping{false};
};

namespace {

// What the thread reads from the GUI thread; shared, so that an answer arriving after the thread
// gave up waiting (while stopping) writes into live memory.
struct FlagsRequest {
    QSemaphore done;
    // Written before done is released and read only after it is acquired, so it needs no lock.
    PhoneBoxPoller::Flags flags;
};

} // namespace

PhoneBoxPoller::PhoneBoxPoller(std::function<Flags()> flags, QObject* parent)
    : QObject(parent), flags_(std::move(flags)) {}

PhoneBoxPoller::~PhoneBoxPoller() {
    stop();
}

bool PhoneBoxPoller::running() const {
    return thread_ && thread_->worker.joinable();
}

void PhoneBoxPoller::start() {
    if (running()) return;
    thread_ = std::make_unique<Thread>();
    Thread* t = thread_.get();
    t->worker = std::thread([this, t] {
        while (!t->stopping) {
            auto request = std::make_shared<FlagsRequest>();
            QMetaObject::invokeMethod(
                this,
                [this, request] {
                    request->flags = flags_();
                    request->done.release();
                },
                Qt::QueuedConnection);
            bool copied = false;
            // Waits in slices of 50 ms: if stop() is blocking the owner's thread in join(), the
            // queued call cannot run, and only the stopping flag ends this wait.
            while (!t->stopping && !(copied = request->done.tryAcquire(1, 50))) {
            }
            if (!copied) break;
            pass(request->flags);
            std::unique_lock lock(t->mutex);
            t->wake.wait_for(lock, std::chrono::milliseconds(kIntervalMs), [t] { return t->stopping.load(); });
        }
    });
}

void PhoneBoxPoller::stop() {
    if (!thread_) return;
    {
        // Under the mutex the flag cannot change between the worker's check of it and its sleep,
        // which would lose the wake-up.
        std::lock_guard lock(thread_->mutex);
        thread_->stopping = true;
    }
    thread_->wake.notify_all();
    if (thread_->worker.joinable()) thread_->worker.join();
    thread_.reset();
}

void PhoneBoxPoller::pass(const Flags& flags) {
    if (flags.ringing) emit ringWatch();
    if (!flags.awaitingCallerId) {
        const int code = PhoneBox().GetDtmfCode(0);
        // 255 is taken to mean that no digit is waiting.
        if (code != 255) emit digit(code);
    } else if (!flags.callAnswered) {
        QByteArray number(33, '\0');
        if (PhoneBox().GetCallerIDMessage(0, number)) emit callerIdRead(DeviceBufferText(number, 33));
    }
}

} // namespace tarvik
