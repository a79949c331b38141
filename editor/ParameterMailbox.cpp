/*
 * Records the newest value per parameter and marks it for the window's next take, dropping posts
 * while closed.
 */
#include "editor/ParameterMailbox.h"

ParameterMailbox::ParameterMailbox(int parameterCount)
    : count(parameterCount > 0 ? parameterCount : 0), slots(std::make_unique<Slot[]>(count)) {}

// Posts are refused before the marks are cleared; the other way round, new posts could mark slots
// again.
void ParameterMailbox::close() {
    accepting.store(false, std::memory_order_release);
    for (int i = 0; i < count; ++i) slots[i].changed.store(false, std::memory_order_relaxed);
    anyChanged.store(false, std::memory_order_relaxed);
    pendingBar.store(kNoBar, std::memory_order_relaxed);
}

void ParameterMailbox::post(int index, float value) {
    if (index < 0 || index >= count || !isOpen()) return;
    // The value first: whoever sees the mark sees this value or a newer one.
    slots[index].value.store(value, std::memory_order_relaxed);
    slots[index].changed.store(true, std::memory_order_release);
    // Set after the slot's mark: take clears this flag before scanning, so a post during a scan
    // leaves it set for the next take.
    anyChanged.store(true, std::memory_order_release);
}

void ParameterMailbox::postBar(int bar) {
    if (isOpen()) pendingBar.store(bar, std::memory_order_release);
}
