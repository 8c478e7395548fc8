#pragma once

#include "core/ui_timers.h"

#include <map>
#include <optional>
#include <utility>

namespace tevlo::testing {

// A clock that only moves when the test moves it. Its wall clock is real
// time, or with Zone::local follows the user's zone (Europe/Berlin in the
// test programs), summer time included. Moving it without the timers stands
// for a suspend or a clock set by hand, which timers do not notice.
class FakeClock final : public core::Clock {
public:
    enum class Zone { none, local };

    explicit FakeClock(core::LocalDateTime start, Zone zone = Zone::none)
        : zone_(zone), real_(zone == Zone::local ? core::real_time_of(start) : core::RealTime(start.time_since_epoch())) {}
    core::LocalDateTime now() const override {
        return zone_ == Zone::local ? core::local_time_of(real_) : core::LocalDateTime(real_.time_since_epoch());
    }
    core::RealTime real_now() const override { return real_; }
    core::RealTime to_real(core::LocalDateTime local) const override {
        return zone_ == Zone::local ? core::real_time_of(local) : core::RealTime(local.time_since_epoch());
    }
    void advance(std::chrono::milliseconds by) { real_ += by; }

private:
    Zone zone_;
    core::RealTime real_;
};

// Timers that fire when the test advances time, in due order. A clock handed
// in is moved along, so each timer sees its own due time as now.
class ManualTimerService final : public core::TimerService {
public:
    explicit ManualTimerService(FakeClock* clock = nullptr) : clock_(clock) {}

    core::TimerHandle schedule(int delay_ms, std::function<void()> callback) override {
        const core::TimerHandle handle = next_++;
        pending_.emplace(handle, Timer{elapsed_ + delay_ms, std::move(callback)});
        return handle;
    }
    void cancel(core::TimerHandle handle) override { pending_.erase(handle); }

    // Runs every timer that falls due within the next `ms` milliseconds.
    void advance(long long ms) {
        const long long until = elapsed_ + ms;
        for (;;) {
            auto next = pending_.end();
            for (auto it = pending_.begin(); it != pending_.end(); ++it) {
                if (it->second.due <= until && (next == pending_.end() || it->second.due < next->second.due)) {
                    next = it;
                }
            }
            if (next == pending_.end()) break;
            move_clock(next->second.due);
            auto callback = std::move(next->second.callback);
            pending_.erase(next);
            callback();
        }
        move_clock(until);
    }
    // The delay of one pending timer, measured from now.
    std::optional<long long> delay_of(core::TimerHandle handle) const {
        const auto found = pending_.find(handle);
        if (found == pending_.end()) return std::nullopt;
        return found->second.due - elapsed_;
    }
    // Delays of the timers still pending, measured from now.
    std::vector<long long> pending_delays() const {
        std::vector<long long> delays;
        for (const auto& [handle, timer] : pending_) delays.push_back(timer.due - elapsed_);
        return delays;
    }

private:
    void move_clock(long long to) {
        if (clock_ != nullptr) clock_->advance(std::chrono::milliseconds(to - elapsed_));
        elapsed_ = to;
    }

    struct Timer {
        long long due;
        std::function<void()> callback;
    };
    std::map<core::TimerHandle, Timer> pending_;
    FakeClock* clock_;
    core::TimerHandle next_ = 1;
    long long elapsed_ = 0;
};

}  // namespace tevlo::testing
