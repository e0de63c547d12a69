#pragma once

#include <QObject>
#include <QVector>
#include <functional>
#include <memory>

namespace tarvik {

// A dataset event: a list of handlers called in the order they were added. Assigning a handler
// sets the one form-level handler, like setting an event property of a form: it replaces the
// handler assigned before and nothing else. connect() adds a listener that an assignment never
// removes (the grids and bound controls that follow a shared dataset's cursor), taken away by
// disconnect() or with its context. A handler may throw to stop the operation (BeforePost,
// BeforeDelete, ...): the exception reaches the caller unchanged.
template <class... Args> class Event {
  public:
    using Handler = std::function<void(Args...)>;

    Event() : state_(std::make_shared<State>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Event& operator=(Handler h) {
        auto& list = state_->handlers;
        for (int i = 0; i < list.size(); ++i)
            if (list[i].assigned) {
                // The new handler keeps the place of the old one among the listeners.
                if (h)
                    list[i].handler = std::move(h);
                else
                    list.remove(i);
                return *this;
            }
        if (h) list.append({++state_->nextId, std::move(h), true});
        return *this;
    }
    Event& operator=(std::nullptr_t) { return *this = Handler(); }

    int connect(Handler h) {
        int id = ++state_->nextId;
        state_->handlers.append({id, std::move(h), false});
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
    // Removes every handler, listeners included (the dataset's owner tearing it down).
    void clear() { state_->handlers.clear(); }
    bool isEmpty() const { return state_->handlers.isEmpty(); }
    // Whether a form-level handler is assigned.
    bool isAssigned() const {
        for (const auto& e : state_->handlers)
            if (e.assigned) return true;
        return false;
    }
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
        bool assigned; // the form-level handler (set by assignment)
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
