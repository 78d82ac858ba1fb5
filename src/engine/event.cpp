/*
 * Keeps a process-wide list of events, which each event joins on construction and leaves on
 * destruction, so clearing or dropping a target reaches all living ones.
 */
#include "engine/event.h"

#include <algorithm>

namespace engine {

EventBase::EventBase(std::string_view qualifiedName) : name_(qualifiedName) {
    EventRegistry::all().push_back(this);
}

EventBase::~EventBase() {
    std::erase(EventRegistry::all(), this);
}

std::vector<EventBase*>& EventRegistry::all() {
    // Created on first use, so an event built during static initialisation in another source finds
    // the list ready.
    static std::vector<EventBase*> events;
    return events;
}

void EventRegistry::clearAll() {
    for (EventBase* e : all())
        e->clear();
}

void EventRegistry::dropTarget(const Component* target) {
    for (EventBase* e : all())
        e->dropTarget(target);
}

EventBase* EventRegistry::find(std::string_view qualifiedName) {
    for (EventBase* e : all()) {
        if (e->name() == qualifiedName) return e;
    }
    return nullptr;
}

std::size_t EventRegistry::largestList() {
    std::size_t n = 0;
    for (EventBase* e : all())
        n = std::max(n, e->handlerCount());
    return n;
}

} // namespace engine
