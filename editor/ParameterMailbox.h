// Parameter changes and phrase-bar notifications on their way to the editor's window.
// The host automates from any thread, the audio thread among them, and the composer
// reports the bar it plays from block processing; the window may be touched only on
// the user-interface thread. post and postBar record a change with a few atomic
// stores (no lock, no allocation, no waiting); the editor's idle takes them. A newer
// change of a parameter, or a newer bar, replaces the older one.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

class ParameterMailbox {
public:
    static constexpr int kNoBar = -1;

    explicit ParameterMailbox(int parameterCount);

    // While closed, posts are dropped: an opening window reads every value anew.
    void open() { accepting.store(true, std::memory_order_release); }
    void close();
    bool isOpen() const { return accepting.load(std::memory_order_acquire); }

    // Any thread. Indices outside the parameters are ignored.
    void post(int index, float value);
    void postBar(int bar);

    // User-interface thread: calls apply (index, value) for every parameter changed
    // since the last take, in index order; false when there was none.
    template <typename Apply>
    bool take(Apply&& apply);
    // The latest bar posted since the last take, or kNoBar.
    int takeBar() { return pendingBar.exchange(kNoBar, std::memory_order_acquire); }

private:
    struct Slot {
        std::atomic<float> value{0.0f};
        std::atomic<bool> changed{false};
    };
    static_assert(std::atomic<float>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

    int count;
    std::unique_ptr<Slot[]> slots;
    std::atomic<bool> anyChanged{false};
    std::atomic<int> pendingBar{kNoBar};
    std::atomic<bool> accepting{false};
};

template <typename Apply>
bool ParameterMailbox::take(Apply&& apply) {
    if (!anyChanged.exchange(false, std::memory_order_acquire)) return false;
    for (int i = 0; i < count; ++i) {
        if (slots[i].changed.exchange(false, std::memory_order_acquire))
            apply(i, slots[i].value.load(std::memory_order_relaxed));
    }
    return true;
}
