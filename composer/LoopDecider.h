// The phrase memory's view of the composer: which phrase bar an instrument plays next.
#pragma once

class LoopDecider {
public:
    virtual int decideLoopBar(int instrument, bool decide) = 0;
    virtual bool loopCounterRunning(int instrument) = 0;

protected:
    ~LoopDecider() = default;
};
