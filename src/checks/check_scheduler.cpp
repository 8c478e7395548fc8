/*
 * Keeps at most one planned check and calls `on_due_` when its moment arrives. Every plan, whether
 * first, regular or retry, ends in `plan_at`, which drops the old plan and starts `watch`; that
 * sets short timers until the due time has passed. The caller reports a check's start and end, and
 * the start feeds the spacing of the next plan.
 */
#include "checks/check_scheduler.h"

#include "core/app_logging.h"
#include "core/app_metadata.h"
#include "text/dates.h"

#include <algorithm>
#include <utility>

namespace tevlo::checks {

using namespace std::chrono;

namespace {

constexpr milliseconds SCHEDULE_ERROR_RETRY = hours(1);
// How often a waiting plan looks at the clock: a check whose time passed
// while the machine slept runs within this of waking up.
constexpr milliseconds WATCH_STEP = minutes(1);

}  // namespace

CheckScheduler::CheckScheduler(core::TimerService& timers, const core::Clock& clock, RandomSource random,
                               std::filesystem::path schedule_dir, std::function<void()> on_due)
    : timers_(timers),
      clock_(clock),
      random_(std::move(random)),
      schedule_dir_(std::move(schedule_dir)),
      on_due_(std::move(on_due)) {}

// The waiting timer's function holds `this`, so it must not outlast the scheduler.
CheckScheduler::~CheckScheduler() { cancel(); }

int CheckScheduler::usable_request_count(int wanted) const {
    for (const int candidate : {wanted, core::DEFAULT_REQUESTS_PER_DAY}) {
        try {
            // Loaded only to see whether it can be read; the profile itself is discarded.
            load_schedule_profile(schedule_dir_, candidate);
            return candidate;
        } catch (const ScheduleProfileError&) {
            continue;
        }
    }
    throw ScheduleProfileError("Keine gueltige Zeitplandatei im Ordner " + schedule_dir_.string());
}

void CheckScheduler::plan_first() { plan_at(clock_.real_now() + milliseconds(core::FIRST_CHECK_DELAY_MS)); }

void CheckScheduler::plan_next(int requests_per_day) {
    local_seconds target;
    if (fixed_interval_) {
        target = now_seconds() + *fixed_interval_;
        core::get_logger().info("Nächste Abfrage geplant | ziel=%s | festes_intervall=%ss",
                               text::format_iso_second(target), fixed_interval_->count());
    } else {
        // A profile that cannot be read throws before `plan_at`, so an existing plan stays in
        // place.
        const CheckPlan plan = plan_next_check(*load_schedule_profile(schedule_dir_, requests_per_day), now_seconds(),
                                               last_request_at_, random_);
        core::get_logger().info(
            "Nächste Abfrage geplant | basis=%s | jitter=%ss | ziel=%s | profil=%s | halbfenster=%ss",
            text::format_iso_second(plan.base), plan.jitter_seconds, text::format_iso_second(plan.target),
            requests_per_day, plan.half_window_seconds);
        target = plan.target;
    }
    if (not_before_ && target < *not_before_) {
        target = *not_before_;
        core::get_logger().info("Nächste Abfrage verschoben | grund=Retry-After | ziel=%s",
                               text::format_iso_second(target));
    }
    // At least a second ahead, so `watch` sets a timer instead of calling `on_due_` from within
    // this call.
    plan_at(std::max(clock_.to_real(target), clock_.real_now() + seconds(1)));
}

void CheckScheduler::hold_off(seconds wait) {
    // A wait of two days is cut to one, a negative one becomes zero.
    not_before_ = now_seconds() + std::clamp(wait, seconds(0), duration_cast<seconds>(days(1)));
}

void CheckScheduler::plan_retry() { plan_at(clock_.real_now() + SCHEDULE_ERROR_RETRY); }

void CheckScheduler::plan_at(core::RealTime due) {
    cancel();
    due_ = due;
    watch();
}

void CheckScheduler::watch() {
    const milliseconds left = *due_ - clock_.real_now();
    if (left > milliseconds::zero()) {
        // With 150 seconds left the timers run 60, 60 and 30 seconds, provided the clock runs
        // evenly.
        const milliseconds step = std::min(left, WATCH_STEP);
        job_ = timers_.schedule(static_cast<int>(step.count()), [this] {
            // This timer has fired, so its handle is dropped before `watch` sets another or ends
            // the plan.
            job_.reset();
            watch();
        });
        return;
    }
    // Cleared before `on_due_`, which may make a new plan that a later reset would wipe out.
    due_.reset();
    if (-left > WATCH_STEP) {
        core::get_logger().info("Geplante Abfrage wird nachgeholt | verspätung=%ss", duration_cast<seconds>(-left).count());
    }
    on_due_();
}

void CheckScheduler::cancel() {
    if (job_) {
        timers_.cancel(*job_);
        job_.reset();
    }
    due_.reset();
}

void CheckScheduler::check_started() {
    running_ = true;
    not_before_.reset();
    last_request_at_ = now_seconds();
}

local_seconds CheckScheduler::now_seconds() const { return floor<seconds>(clock_.now()); }

}  // namespace tevlo::checks
