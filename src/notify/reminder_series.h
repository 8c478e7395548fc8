#pragma once

// The sound reminder: after new entries it repeats the announcement with
// growing pauses until the user reacts, nothing is left unread, sound is
// switched off or three hours have passed.

#include "core/ui_timers.h"

#include <functional>
#include <optional>

namespace tevlo::notify {

class ReminderSeries {
public:
    // `unread` tells whether anything is unread, `sound_on` whether sound is
    // switched on; `remind` speaks one reminder.
    ReminderSeries(core::TimerService& timers, const core::Clock& clock, std::function<bool()> unread,
                   std::function<bool()> sound_on, std::function<void()> remind);
    ~ReminderSeries();
    ReminderSeries(const ReminderSeries&) = delete;
    ReminderSeries& operator=(const ReminderSeries&) = delete;

    // Plans the next reminder unless one is pending or the user has reacted;
    // `reset` starts the series afresh (new entries) and lifts the reaction.
    void queue_if_needed(bool reset);
    // The user reacted: the series ends until new entries reset it.
    void suppress_on_user_action();
    void cancel();

    // The pending reminder's timer, if any.
    std::optional<core::TimerHandle> pending() const { return job_; }
    double delay_seconds() const { return delay_seconds_; }
    bool running_since_start() const { return started_at_.has_value(); }
    bool suppressed() const { return suppressed_; }

private:
    void tick();
    void restart_delay();
    bool wanted() const { return unread_() && sound_on_(); }

    core::TimerService& timers_;
    const core::Clock& clock_;
    std::function<bool()> unread_;
    std::function<bool()> sound_on_;
    std::function<void()> remind_;
    std::optional<core::TimerHandle> job_;
    double delay_seconds_;
    std::optional<core::LocalDateTime> started_at_;
    bool suppressed_ = false;
};

}  // namespace tevlo::notify
