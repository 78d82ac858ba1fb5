// Class-wide static events. One ordered handler list per event; a handler is (target component, member
// function). Only the owner class may raise. Handlers of destroyed components are dropped, never called.
#pragma once

#include "engine/component.h"
#include "engine/trace.h"

#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class SceneObject;

class EventBase {
public:
    explicit EventBase(std::string_view qualifiedName);
    EventBase(const EventBase&) = delete;
    EventBase& operator=(const EventBase&) = delete;
    virtual ~EventBase();

    // "Owner.Event", as the trace names it.
    const std::string& name() const { return name_; }
    virtual std::size_t handlerCount() const = 0;
    virtual void clear() = 0;
    virtual void dropTarget(const Component* target) = 0;

private:
    std::string name_;
};

// Every event of the process, so tests and scene reloads can start from empty lists and destroyed
// components can be taken out of all of them.
class EventRegistry {
public:
    static std::vector<EventBase*>& all();
    static void clearAll();
    static void dropTarget(const Component* target);
    static EventBase* find(std::string_view qualifiedName);
    // The largest handler list, to check that nothing grows without bound.
    static std::size_t largestList();
};

namespace detail {
inline void traceArg(Trace::Record& r, int v) {
    r.item(v);
}
inline void traceArg(Trace::Record& r, bool v) {
    r.item(v);
}
inline void traceArg(Trace::Record& r, float v) {
    r.item(static_cast<double>(v));
}
inline void traceArg(Trace::Record& r, SceneObject* v) {
    r.item(static_cast<const SceneObject*>(v));
}
} // namespace detail

template <class Owner, class... Args>
class Event final : public EventBase {
public:
    using EventBase::EventBase;

    template <class T>
    void subscribe(T* target, void (T::*method)(Args...)) {
        handlers_.push_back(makeHandler(target, method));
    }

    // Removes the last entry equal to (target, method); nothing when there is none.
    template <class T>
    void unsubscribe(T* target, void (T::*method)(Args...)) {
        const Handler h = makeHandler(target, method);
        for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
            if (it->equals(h)) {
                handlers_.erase(std::next(it).base());
                return;
            }
        }
    }

    std::size_t handlerCount() const override { return handlers_.size(); }
    void clear() override { handlers_.clear(); }
    void dropTarget(const Component* target) override {
        std::erase_if(handlers_, [target](const Handler& h) { return h.target == target; });
    }

private:
    friend Owner;

    struct Handler {
        Component* target = nullptr;
        alignas(void*) unsigned char method[2 * sizeof(void*)] = {};
        void (*call)(Component*, const unsigned char*, Args...) = nullptr;

        bool equals(const Handler& o) const {
            return target == o.target && call == o.call && std::memcmp(method, o.method, sizeof method) == 0;
        }
    };

    template <class T>
    static Handler makeHandler(T* target, void (T::*method)(Args...)) {
        using M = void (T::*)(Args...);
        static_assert(sizeof(M) <= sizeof(Handler::method), "member function pointer too large");
        static_assert(std::is_base_of_v<Component, T>, "handlers belong to components");
        Handler h;
        h.target = target;
        std::memcpy(h.method, &method, sizeof(M));
        h.call = [](Component* c, const unsigned char* bytes, Args... args) {
            M m;
            std::memcpy(&m, bytes, sizeof(M));
            (static_cast<T*>(c)->*m)(args...);
        };
        return h;
    }

    // Calls the handlers that were in the list when the raise began, in list order.
    void raise(Args... args) {
        if (Trace* t = Trace::active()) {
            auto r = t->record("event");
            r.str("name", name()).beginArray("args");
            (detail::traceArg(r, args), ...);
            r.endArray().end();
        }
        if (handlers_.empty()) return;
        // The snapshot buffer is kept between raises so steady play does not allocate; a nested raise
        // of the same event takes a buffer of its own.
        std::vector<Handler> nested;
        std::vector<Handler>& snapshot = depth_ == 0 ? scratch_ : nested;
        snapshot.assign(handlers_.begin(), handlers_.end());
        ++depth_;
        for (const Handler& h : snapshot) {
            if (h.target->destroyed()) continue;
            h.call(h.target, h.method, args...);
        }
        --depth_;
        if (depth_ == 0) scratch_.clear();
    }

    std::vector<Handler> handlers_;
    std::vector<Handler> scratch_;
    int depth_ = 0;
};

} // namespace engine
