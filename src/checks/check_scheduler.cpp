#include "checks/check_scheduler.h"

#include "core/app_logging.h"
#include "core/app_metadata.h"
#include "news/datetime_parse.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace tevlo::checks {

using namespace std::chrono;

namespace {

constexpr long long SCHEDULE_ERROR_RETRY_MS = 3'600'000;

}  // namespace

CheckScheduler::CheckScheduler(app::TimerService& timers, const app::Clock& clock, RandomSource random,
                               std::filesystem::path schedule_dir, std::function<void()> on_due)
    : timers_(timers),
      clock_(clock),
      random_(std::move(random)),
      schedule_dir_(std::move(schedule_dir)),
      on_due_(std::move(on_due)) {}

CheckScheduler::~CheckScheduler() { cancel(); }

int CheckScheduler::usable_request_count(int wanted) const {
    for (const int candidate : {wanted, app::DEFAULT_REQUESTS_PER_DAY}) {
        try {
            load_schedule_profile(schedule_dir_, candidate);
            return candidate;
        } catch (const ScheduleProfileError&) {
            continue;
        }
    }
    throw ScheduleProfileError("Keine gueltige Zeitplandatei im Ordner " + schedule_dir_.string());
}

void CheckScheduler::plan_first() { arm(app::FIRST_CHECK_DELAY_MS); }

void CheckScheduler::plan_next(int requests_per_day) {
    CheckPlan plan =
        plan_next_check(*load_schedule_profile(schedule_dir_, requests_per_day), now_seconds(), last_request_at_, random_);
    app::get_logger().info(
        "Nächste Abfrage geplant | basis=%s | jitter=%ss | ziel=%s | profil=%s | halbfenster=%ss",
        news::format_iso_second(plan.base), plan.jitter_seconds, news::format_iso_second(plan.target),
        requests_per_day, plan.half_window_seconds);
    if (not_before_ && plan.target < *not_before_) {
        plan.target = *not_before_;
        app::get_logger().info("Nächste Abfrage verschoben | grund=Retry-After | ziel=%s",
                               news::format_iso_second(plan.target));
    }
    const auto delay = duration_cast<milliseconds>(plan.target - clock_.now());
    arm(std::max<long long>(1000, delay.count()));
}

void CheckScheduler::hold_off(seconds wait) {
    not_before_ = now_seconds() + std::clamp(wait, seconds(0), duration_cast<seconds>(days(1)));
}

void CheckScheduler::plan_retry() { arm(SCHEDULE_ERROR_RETRY_MS); }

void CheckScheduler::arm(long long delay_ms) {
    cancel();
    job_ = timers_.schedule(static_cast<int>(std::min<long long>(delay_ms, std::numeric_limits<int>::max())), [this] {
        job_.reset();
        on_due_();
    });
}

void CheckScheduler::cancel() {
    if (job_) {
        timers_.cancel(*job_);
        job_.reset();
    }
}

void CheckScheduler::check_started() {
    running_ = true;
    not_before_.reset();
    last_request_at_ = now_seconds();
}

local_seconds CheckScheduler::now_seconds() const { return floor<seconds>(clock_.now()); }

}  // namespace tevlo::checks
