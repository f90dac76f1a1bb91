#pragma once
#include <functional>
#include <vector>

namespace nb {

// A list of handlers added in code and removed all at once (a button's click, a slider's change).
template <class... Args> class UiEvent {
public:
    void AddListener(std::function<void(Args...)> handler) { handlers_.push_back(std::move(handler)); }
    void RemoveAllListeners() { handlers_.clear(); }
    int listenerCount() const { return static_cast<int>(handlers_.size()); }
    // Handlers may add or remove handlers while it runs; those changes apply from the next call.
    void Invoke(Args... args) const {
        auto handlers = handlers_;
        for (auto& h : handlers) h(args...);
    }

private:
    std::vector<std::function<void(Args...)>> handlers_;
};

} // namespace nb
