#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"

namespace nb {

namespace detail {
// What a Connection needs of its signal, whatever the signal's arguments.
struct SignalCore {
    virtual ~SignalCore() = default;
    virtual void Disconnect(uint64_t id) = 0;
    virtual bool Has(uint64_t id) const = 0;
};
} // namespace detail

// The handle Connect returns: the handler stays connected while it lives. Dropping it, moving
// over it or calling Disconnect ends the connection; a signal that is gone leaves it inert.
class [[nodiscard]] Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<detail::SignalCore> core, uint64_t id) : core_(std::move(core)), id_(id) {}
    Connection(Connection&& other) noexcept
        : core_(std::move(other.core_)), id_(std::exchange(other.id_, 0)) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            core_ = std::move(other.core_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Disconnect(); }

    void Disconnect() {
        if (auto core = core_.lock()) core->Disconnect(id_);
        core_.reset();
        id_ = 0;
    }
    bool connected() const {
        auto core = core_.lock();
        return core && core->Has(id_);
    }

private:
    std::weak_ptr<detail::SignalCore> core_;
    uint64_t id_ = 0;
};

// A typed notification: whoever owns it emits, whoever cares connects. Handlers run in the
// order they were connected. A handler may disconnect itself or any other, connect new ones
// (they hear the next emit, not this one) or destroy the signal's owner while it runs.
template <class... Args> class Signal {
public:
    using Handler = std::function<void(Args...)>;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal() {
        if (core_) core_->closed = true; // an emit still running stops calling handlers
    }

    Connection Connect(Handler handler) { return Add(std::move(handler), nullptr); }
    // Tied to `listener`: once it is destroyed the handler is never called again.
    Connection Connect(Object& listener, Handler handler) { return Add(std::move(handler), &listener); }

    void Emit(const Args&... args) const {
        if (!core_ || core_->slots.empty()) return;
        std::shared_ptr<Core> core = core_; // keeps the handlers alive if the owner goes mid-emit
        ++core->emitting;
        for (size_t i = 0, n = core->slots.size(); i < n && !core->closed; ++i) {
            Slot& slot = core->slots[i]; // connects made now wait in `pending`: no reallocation
            if (!slot.id) continue;
            if (slot.tied && !slot.listener) {
                slot.id = 0;
                core->dirty = true;
                continue;
            }
            slot.handler(args...);
        }
        if (--core->emitting == 0) core->Settle();
    }

    // Handlers that would run on the next emit (a destroyed listener's still count until then).
    size_t HandlerCount() const {
        if (!core_) return 0;
        size_t count = 0;
        for (const Slot& slot : core_->slots) count += slot.id != 0;
        for (const Slot& slot : core_->pending) count += slot.id != 0;
        return count;
    }

private:
    struct Slot {
        uint64_t id = 0; // 0: disconnected, removed once no emit is running
        Handler handler;
        Ref<Object> listener;
        bool tied = false;
    };
    struct Core final : detail::SignalCore {
        std::vector<Slot> slots;
        std::vector<Slot> pending; // connected during an emit
        uint64_t nextId = 1;
        int emitting = 0;
        bool dirty = false;
        bool closed = false;

        void Disconnect(uint64_t id) override {
            for (auto* list : {&slots, &pending})
                for (size_t i = 0; i < list->size(); ++i)
                    if ((*list)[i].id == id) {
                        // The handler may be the one running: drop it only once no emit is.
                        if (emitting) {
                            (*list)[i].id = 0;
                            dirty = true;
                        } else {
                            list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
                        }
                        return;
                    }
        }
        bool Has(uint64_t id) const override {
            for (auto* list : {&slots, &pending})
                for (const Slot& slot : *list)
                    if (slot.id == id) return !slot.tied || slot.listener;
            return false;
        }
        void Settle() {
            if (dirty) std::erase_if(slots, [](const Slot& slot) { return slot.id == 0; });
            dirty = false;
            for (Slot& slot : pending)
                if (slot.id) slots.push_back(std::move(slot));
            pending.clear();
        }
    };

    Connection Add(Handler handler, Object* listener) {
        if (!core_) core_ = std::make_shared<Core>();
        Slot slot{core_->nextId++, std::move(handler), Ref<Object>(listener), listener != nullptr};
        uint64_t id = slot.id;
        (core_->emitting ? core_->pending : core_->slots).push_back(std::move(slot));
        return Connection(core_, id);
    }

    std::shared_ptr<Core> core_; // made on the first connect: a signal nobody hears costs nothing
};

} // namespace nb
