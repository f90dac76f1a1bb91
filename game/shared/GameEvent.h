#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nb {

// The process-wide queue of text notices, oldest first. It outlives scenes; the level controller
// clears it when a level starts.
class GameEvent {
public:
    struct Event {
        std::string eventTag;
        std::string context;
    };
    using EventPtr = std::shared_ptr<const Event>;

    // A running tally: +1 per push and per return, -1 per successful pop; Clear leaves it.
    static inline int count = 0;

    static void PushEvent(const std::string& eventTag, const std::string& context);
    // The oldest event, or null when the queue is empty.
    static EventPtr PopEvent();
    // Puts back the queue as it was before the most recent successful pop.
    static void ReturnEvent();
    static void Clear();

    // The queued events, oldest first (for tests and the state dump).
    static std::vector<EventPtr> Queued();

private:
    static inline std::optional<std::vector<EventPtr>> events;
    static inline std::optional<std::vector<EventPtr>> lastEvents;
};

} // namespace nb
