/*
 * Keeps the queue in a vector created on first use, plus a copy from just before the latest
 * successful pop so that pop can be undone. Events are shared and immutable, so copying the queue
 * copies only pointers.
 */
#include "game/shared/GameEvent.h"

namespace nb {

void GameEvent::PushEvent(const std::string& eventTag, const std::string& context) {
    if (!events) events.emplace();
    events->push_back(std::make_shared<const Event>(Event{eventTag, context}));
    count += 1;
}

GameEvent::EventPtr GameEvent::PopEvent() {
    if (!events) events.emplace();
    if (events->empty()) return nullptr;
    count -= 1;
    // Copied before the erase, so the snapshot still holds the event being handed out.
    lastEvents = *events;
    EventPtr first = events->front();
    events->erase(events->begin());
    return first;
}

void GameEvent::ReturnEvent() {
    if (!lastEvents) return;
    events = *lastEvents;
    count += 1;
}

void GameEvent::Clear() {
    events.reset();
    lastEvents.reset();
}

std::vector<GameEvent::EventPtr> GameEvent::Queued() {
    return events ? *events : std::vector<EventPtr>{};
}

} // namespace nb
