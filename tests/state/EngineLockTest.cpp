// The engine lock and the automation reports it holds back: they reach the host
// after the outermost holder lets go, in order and all of them, so the host may
// call into the plug-in from any thread while it handles one.
#include <gtest/gtest.h>

#include <thread>

#include "StateRig.h"
#include "plugin/EngineLock.h"

using namespace stateRig;

TEST(EngineLock, ReportsWaitForTheOutermostReleaseAndKeepTheirOrder) {
    std::vector<Report> sent;
    EngineLock* self = nullptr;
    EngineLock lock(8, [&](int32_t index, float value) {
        // Another thread gets the lock while a report is being sent.
        std::thread other([&] { const auto held = self->hold(); });
        other.join();
        sent.push_back({index, value});
    });
    self = &lock;
    {
        const auto outer = lock.hold();
        EXPECT_TRUE(lock.queue(1, 0.1f));
        {
            const auto inner = lock.hold();
            EXPECT_TRUE(lock.queue(2, 0.2f));
        }
        EXPECT_TRUE(sent.empty()) << "sent while still held";
        EXPECT_TRUE(lock.queue(3, 0.3f));
    }
    ASSERT_EQ(sent.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sent[i].index, i + 1);
}

TEST(EngineLock, BlockProcessingNeverSendsAndAFullQueueLosesOnlyTheOverflow) {
    std::vector<int> sent;
    EngineLock lock(2, [&](int32_t index, float) { sent.push_back(index); });
    {
        const auto quiet = lock.holdQuietly();
        EXPECT_TRUE(lock.queue(1, 0.0f));
        EXPECT_TRUE(lock.queue(2, 0.0f));
        EXPECT_FALSE(lock.queue(3, 0.0f));
    }
    EXPECT_TRUE(sent.empty());
    { const auto held = lock.hold(); }
    EXPECT_EQ(sent, (std::vector<int>{1, 2}));
}

TEST(EngineLock, HostMayCallInFromAnotherThreadWhileHandlingAReport) {
    host().takeAutomated();
    Instrument instrument;
    bool first = true;
    float seen = -1.0f;
    host().onAutomate = [&](int, float) {
        if (!std::exchange(first, false)) return;
        // A host that hands the report to its GUI thread and waits for it.
        std::thread gui([&] {
            seen = instrument.effect->getParameter(25);
            instrument.effect->setParameter(400, 0.5f);
        });
        gui.join();
    };
    host().takeAutomated();
    // Nested constraint changes: 25 is held at 0.5 and pulls 26 to 1.0.
    instrument.effect->setParameter(25, 0.8f);
    host().onAutomate = nullptr;

    EXPECT_EQ(seen, 0.5f);
    const std::vector<Report> reports = host().takeAutomated();
    std::vector<int> indices;
    for (const Report& r : reports) indices.push_back(r.index);
    EXPECT_EQ(indices, (std::vector<int>{26, 25, 25, 400}));
    EXPECT_EQ(instrument.effect->getParameter(400), 0.5f);
}
