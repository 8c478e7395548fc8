#pragma once

// When the next automatic check runs, and whether one is running: the timer
// of the check cycle with its profile choice and jitter. A plan is kept as a
// real moment, so a check lands at its wall-clock time across a change of the
// clocks; the timer looks at the clock at least once a minute, since a timer
// does not count time the machine slept or the clock was set forward.

#include "checks/check_planning.h"
#include "core/ui_timers.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

namespace tevlo::checks {

class CheckScheduler {
public:
    // `on_due` runs on the interface thread when a planned check is due.
    CheckScheduler(core::TimerService& timers, const core::Clock& clock, RandomSource random,
                   std::filesystem::path schedule_dir, std::function<void()> on_due);
    ~CheckScheduler();
    CheckScheduler(const CheckScheduler&) = delete;
    CheckScheduler& operator=(const CheckScheduler&) = delete;

    // The wanted number of checks per day when its profile can be read, else
    // the default number; ScheduleProfileError when neither can.
    int usable_request_count(int wanted) const;
    // The first check of a run, a second after the start.
    void plan_first();
    // The next check from the profile of `requests_per_day`, logged; throws
    // ScheduleProfileError when the profile cannot be read.
    void plan_next(int requests_per_day);
    // From now on every next check comes this long after now, without a
    // profile or jitter; for demos and tests.
    void set_fixed_interval(std::chrono::seconds interval) { fixed_interval_ = interval; }
    // A retry in an hour, after the profiles could not be read.
    void plan_retry();
    // The site asked for a pause: the next planned check comes no earlier
    // than `wait` from now, at most a day. A started check ends the pause.
    void hold_off(std::chrono::seconds wait);
    void cancel();

    bool check_running() const { return running_; }
    // A check starts now; the next plan keeps its distance from this start.
    void check_started();
    void check_finished() { running_ = false; }

    std::optional<core::TimerHandle> pending() const { return job_; }
    // When the planned check is due.
    std::optional<core::RealTime> due() const { return due_; }
    const std::filesystem::path& schedule_dir() const { return schedule_dir_; }
    void set_schedule_dir(std::filesystem::path folder) { schedule_dir_ = std::move(folder); }

private:
    void plan_at(core::RealTime due);
    void watch();
    std::chrono::local_seconds now_seconds() const;

    core::TimerService& timers_;
    const core::Clock& clock_;
    RandomSource random_;
    std::filesystem::path schedule_dir_;
    std::function<void()> on_due_;
    std::optional<core::TimerHandle> job_;
    std::optional<core::RealTime> due_;
    bool running_ = false;
    std::optional<std::chrono::local_seconds> last_request_at_;
    std::optional<std::chrono::local_seconds> not_before_;
    std::optional<std::chrono::seconds> fixed_interval_;
};

}  // namespace tevlo::checks
