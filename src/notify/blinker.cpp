/*
 * Flips a phase flag on a timer that each tick schedules anew, and calls `on_step_` after the flip
 * so the callback sees the new phase; a held `job_` means blinking runs, so starting again changes
 * nothing.
 */
#include "notify/blinker.h"

#include <utility>

namespace tevlo::notify {

Blinker::Blinker(core::TimerService& timers, int interval_ms, std::function<void()> on_step)
    : timers_(timers), interval_ms_(interval_ms), on_step_(std::move(on_step)) {}

Blinker::~Blinker() { set_blinking(false); }

void Blinker::set_blinking(bool blinking) {
    if (!blinking) {
        if (job_) {
            timers_.cancel(*job_);
            job_.reset();
        }
        phase_on_ = true;
        return;
    }
    if (!job_) {
        job_ = timers_.schedule(interval_ms_, [this] { tick(); });
    }
}

void Blinker::tick() {
    job_.reset();
    phase_on_ = !phase_on_;
    on_step_();
    job_ = timers_.schedule(interval_ms_, [this] { tick(); });
}

}  // namespace tevlo::notify
