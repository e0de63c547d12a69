#pragma once

#include <QObject>
#include <QVector>
#include <functional>
#include <memory>

namespace tarvik {

// A dataset event: a list of handlers called in the order they were added. Assigning a handler
// replaces all handlers, like setting an event property of a form; connect() adds one more
// listener (several forms that share a dataset each follow its cursor). A handler may throw to
// stop the operation (BeforePost, BeforeDelete, ...): the exception reaches the caller unchanged.
template <class... Args> class Event {
  public:
    using Handler = std::function<void(Args...)>;

    Event() : state_(std::make_shared<State>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Event& operator=(Handler h) {
        clear();
        if (h) connect(std::move(h));
        return *this;
    }

    int connect(Handler h) {
        int id = ++state_->nextId;
        state_->handlers.append({id, std::move(h)});
        return id;
    }

    // The handler is removed when context is destroyed (a form listening to a shared dataset).
    int connect(const QObject* context, Handler h) {
        int id = connect(std::move(h));
        std::weak_ptr<State> weak = state_;
        QObject::connect(context, &QObject::destroyed, [weak, id] {
            if (auto s = weak.lock()) s->remove(id);
        });
        return id;
    }

    void disconnect(int id) { state_->remove(id); }
    void clear() { state_->handlers.clear(); }
    bool isEmpty() const { return state_->handlers.isEmpty(); }
    explicit operator bool() const { return !isEmpty(); }

    void operator()(Args... args) const {
        if (state_->handlers.isEmpty()) return;
        // A handler may add or remove handlers while we run.
        const auto handlers = state_->handlers;
        for (const auto& e : handlers)
            if (e.handler) e.handler(args...);
    }

  private:
    struct Entry {
        int id;
        Handler handler;
    };
    struct State {
        QVector<Entry> handlers;
        int nextId = 0;
        void remove(int id) {
            for (int i = 0; i < handlers.size(); ++i)
                if (handlers[i].id == id) {
                    handlers.remove(i);
                    return;
                }
        }
    };
    std::shared_ptr<State> state_;
};

} // namespace tarvik
