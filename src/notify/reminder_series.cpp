/*
 * Runs a chain of timers in which each tick speaks one reminder, lengthens the pause and queues
 * the next. `queue_if_needed` is the only place that schedules, and a held `job_` keeps it from
 * planning twice. `started_at_` measures the age of the whole series, while `suppressed_` keeps an
 * ended series from starting again.
 */
#include "notify/reminder_series.h"

#include "core/app_logging.h"
#include "core/app_metadata.h"
#include "notify/announcements.h"

#include <algorithm>
#include <utility>

namespace tevlo::notify {

ReminderSeries::ReminderSeries(core::TimerService& timers, const core::Clock& clock, std::function<bool()> unread,
                               std::function<bool()> sound_on, std::function<void()> remind)
    : timers_(timers),
      clock_(clock),
      unread_(std::move(unread)),
      sound_on_(std::move(sound_on)),
      remind_(std::move(remind)),
      delay_seconds_(core::SOUND_REMINDER_INITIAL_SECONDS) {}

ReminderSeries::~ReminderSeries() { cancel(); }

void ReminderSeries::restart_delay() {
    delay_seconds_ = core::SOUND_REMINDER_INITIAL_SECONDS;
    started_at_.reset();
}

void ReminderSeries::queue_if_needed(bool reset) {
    // With nothing to remind of, the suppression is lifted too, so a later unread entry can start
    // a series even without `reset`.
    if (!wanted()) {
        cancel();
        restart_delay();
        suppressed_ = false;
        return;
    }
    if (reset) {
        suppressed_ = false;
        cancel();
        delay_seconds_ = core::SOUND_REMINDER_INITIAL_SECONDS;
        started_at_ = clock_.now();
    }
    if (suppressed_) {
        return;
    }
    if (!started_at_) {
        started_at_ = clock_.now();
    }
    if (!job_) {
        const auto delay_ms = std::max(1000LL, static_cast<long long>(delay_seconds_ * 1000.0));
        job_ = timers_.schedule(static_cast<int>(delay_ms), [this] { tick(); });
    }
}

void ReminderSeries::tick() {
    // The fired timer's handle goes first; otherwise `queue_if_needed` would take it for a pending
    // reminder and the series would stop.
    job_.reset();
    if (!wanted()) {
        restart_delay();
        return;
    }
    if (started_at_ && clock_.now() - *started_at_ >= std::chrono::seconds(core::SOUND_REMINDER_MAX_SECONDS)) {
        core::get_logger().info("Sound-Erinnerung beendet | grund=maximaldauer");
        // Without this flag the next `queue_if_needed(false)` would begin a fresh series.
        suppressed_ = true;
        restart_delay();
        return;
    }
    core::get_logger().info("Sound-Erinnerung ausgelöst | abstand_s=%s", format_reminder_pause(delay_seconds_));
    remind_();
    delay_seconds_ = std::min(delay_seconds_ * core::SOUND_REMINDER_MULTIPLIER,
                              static_cast<double>(core::SOUND_REMINDER_MAX_SECONDS));
    queue_if_needed(false);
}

void ReminderSeries::suppress_on_user_action() {
    // Tested before `cancel`, which clears `job_`.
    if (job_ || unread_()) {
        core::get_logger().info("Sound-Erinnerung beendet | grund=anwenderaktion");
    }
    suppressed_ = true;
    restart_delay();
    cancel();
}

void ReminderSeries::cancel() {
    if (job_) {
        timers_.cancel(*job_);
        job_.reset();
    }
}

}  // namespace tevlo::notify
