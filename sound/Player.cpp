#include "sound/Player.h"

#include <cstdio>

#include "composer/NoteSource.h"
#include "platform/vst/AudioEffectX.h"
#include "platform/vst/HostText.h"

namespace {
constexpr int32_t kAllTimeFields = 0xFFFF;
}

Player::Player(AudioEffectX* host) : host(host) {}

void Player::init(int globals, int instruments, int perChannel, int stride, int scaleFirst, int scaleCount,
                  int rhythmFirst, int steps, int bars, float* values, uint8_t* onFlags) {
    globalCount = globals;
    instrumentCount = instruments;
    paramsPerChannel = perChannel;
    pairStride = stride;
    scaleBase = scaleFirst;
    scaleSize = scaleCount;
    rhythmBase = rhythmFirst;
    rhythmSteps = steps;
    barCount = bars;
    params = values;
    instrumentOn = onFlags;
    pendingStart.assign(instruments > 0 ? instruments : 0, -1.0f);
    lastDuration.assign(instruments > 0 ? instruments : 0, 0.0f);
}

void Player::prefill() {
    if (!composer || !host) return;
    if (const vst::VstTimeInfo* time = host->getTimeInfo(kAllTimeFields)) composer->composePhrase(*time);
}

void Player::parameterName(int index, char* text) const {
    // Formatted whole first: two full-width numbers need more than kNameSize.
    char name[48];
    const int blockSize = rhythmSteps + barCount;
    if (scaleSize == 0 || blockSize == 0) {
        std::snprintf(name, sizeof name, "error");
    } else if (index >= rhythmBase) {
        const int q = (index - rhythmBase) / blockSize, r = (index - rhythmBase) % blockSize;
        if (r < rhythmSteps)
            std::snprintf(name, sizeof name, "%d)rthm%d", q, r);
        else
            std::snprintf(name, sizeof name, "%d)bar%d", q, r - rhythmSteps);
    } else {
        const int q = (index - scaleBase) / scaleSize, r = (index - scaleBase) % scaleSize;
        std::snprintf(name, sizeof name, "%d)scale%d", q, r);
    }
    hostText::copy(text, name, kNameSize);
}
