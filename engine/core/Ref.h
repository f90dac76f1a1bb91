#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace nb {

class Object;

namespace detail {
struct HandleSlot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
// Slots live in chunks that never move once made, so a handle keeps its index for life. The chunk
// table is zero-initialised before any constructor runs and read inline: every Ref read goes here.
constexpr uint32_t kSlotChunkBits = 12;
constexpr uint32_t kSlotChunkCount = 1u << 12; // 16 million objects alive at once
inline HandleSlot* slotChunks[kSlotChunkCount] = {};
inline HandleSlot& Slot(uint32_t index) {
    return slotChunks[index >> kSlotChunkBits][index & ((1u << kSlotChunkBits) - 1)];
}
uint32_t AcquireSlot(Object* object);
void ReleaseSlot(uint32_t index);
} // namespace detail

// Base of everything a Ref can point at: scene objects and components.
class Object {
public:
    Object() : handleIndex_(detail::AcquireSlot(this)) {
        handleGeneration_ = detail::Slot(handleIndex_).generation;
    }
    virtual ~Object() { detail::ReleaseSlot(handleIndex_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t HandleIndex() const { return handleIndex_; }
    uint32_t HandleGeneration() const { return handleGeneration_; }

private:
    uint32_t handleIndex_;
    uint32_t handleGeneration_;
};

// A generation-checked handle: reads null once its target is destroyed (also when its scene ends).
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    Ref(T& target) { Reset(&target); }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) { Reset(other.get()); }

    T* get() const {
        if (!ptr_) return nullptr;
        return detail::Slot(index_).generation == generation_ ? ptr_ : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    template <class U> bool operator==(const Ref<U>& other) const { return get() == other.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* other) const { return get() == other; }

private:
    void Reset(T* target) {
        ptr_ = target;
        if (target) {
            const Object* object = target;
            index_ = object->HandleIndex();
            generation_ = object->HandleGeneration();
        }
    }

    T* ptr_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

template <class T, class U> Ref<T> RefCast(const Ref<U>& ref) {
    return Ref<T>(dynamic_cast<T*>(ref.get()));
}

} // namespace nb
