/*
 * Delays a stereo stream by up to `length_` frames: each write appends to the two queues and
 * passes the surplus on to the file, so that finish still has the tail in memory to scale.
 */
#include "tools/brunavel-render/FadeOut.h"

bool FadeOut::write(const float* left, const float* right, size_t frames, std::string& error) {
    left_.insert(left_.end(), left, left + frames);
    right_.insert(right_.end(), right, right + frames);
    return left_.size() <= length_ || writeOldest(left_.size() - length_, error);
}

bool FadeOut::finish(std::string& error) {
    const size_t count = left_.size();
    for (size_t n = 0; n < count; ++n) {
        // With 4 frames held the gains are 0.75, 0.5, 0.25 and 0.
        const float gain = float(count - 1 - n) / float(count);
        left_[n] *= gain;
        right_[n] *= gain;
    }
    return writeOldest(count, error);
}

bool FadeOut::writeOldest(size_t frames, std::string& error) {
    const float* stereo[] = {left_.data(), right_.data()};
    if (!file_.write(stereo, frames, error)) return false;
    left_.erase(left_.begin(), left_.begin() + std::ptrdiff_t(frames));
    right_.erase(right_.begin(), right_.begin() + std::ptrdiff_t(frames));
    return true;
}
