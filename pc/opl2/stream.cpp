// SPDX-License-Identifier: GPL-2.0-or-later
// The write queue and the resampler.
#include "pc/opl2/stream.h"

namespace opl2 {

Stream::Stream(int rate) : rate_(rate) {
    Reset();
}

void Stream::Reset() {
    chip_ = Chip{};
    queue_ = {};
    oldest_ = 0;
    free_ = 0;
    samples_ = 0;
    last_due_ = 0;
    step_ = (rate_ << kFractionBits) / kChipRate;
    position_ = 0;
    older_ = newer_ = Frame{0, 0};
}

// A write finding the queue full first makes the oldest waiting write take effect, and the
// chip's sample count jumps to that write's time.
void Stream::Write(uint8_t reg, uint8_t value) {
    QueuedWrite& slot = queue_[free_];
    if (slot.waiting) {
        chip_.Write(slot.reg, slot.value);
        oldest_ = (free_ + 1) % kQueueSize;
        samples_ = slot.due;
    }
    uint64_t due = last_due_ + kWriteSpacing;
    if (due < samples_) due = samples_;
    slot = QueuedWrite{due, reg, value, true};
    last_due_ = due;
    free_ = (free_ + 1) % kQueueSize;
}

// The writes due by this sample take effect, then the chip makes it.
void Stream::Generate() {
    older_ = newer_;
    newer_ = chip_.Sample();
    while (queue_[oldest_].waiting && queue_[oldest_].due <= samples_) {
        QueuedWrite& w = queue_[oldest_];
        w.waiting = false;
        chip_.Write(w.reg, w.value);
        oldest_ = (oldest_ + 1) % kQueueSize;
    }
    ++samples_;
}

void Stream::Render(int16_t* stereo, int frames) {
    for (int i = 0; i < frames; ++i) {
        while (position_ >= step_) {
            Generate();
            position_ -= step_;
        }
        const int32_t rest = step_ - position_;
        stereo[2 * i] =
            static_cast<int16_t>((older_.left * rest + newer_.left * position_) / step_);
        stereo[2 * i + 1] =
            static_cast<int16_t>((older_.right * rest + newer_.right * position_) / step_);
        position_ += 1 << kFractionBits;
    }
}

}  // namespace opl2
