#pragma once

// The tray's blinking: while something is unread the picture alternates
// between the state colour and the active colour.

#include "core/ui_timers.h"

#include <functional>
#include <optional>

namespace tevlo::notify {

class Blinker {
public:
    // `on_step` runs after every change of phase, to show the other picture.
    Blinker(core::TimerService& timers, int interval_ms, std::function<void()> on_step);
    ~Blinker();
    Blinker(const Blinker&) = delete;
    Blinker& operator=(const Blinker&) = delete;

    // Blinking starts with the state colour shown and keeps its rhythm across
    // repeated calls; stopping shows the state colour again.
    void set_blinking(bool blinking);
    // False while the picture shows the active colour instead.
    bool phase_on() const { return phase_on_; }
    bool running() const { return job_.has_value(); }

private:
    void tick();

    core::TimerService& timers_;
    int interval_ms_;
    std::function<void()> on_step_;
    std::optional<core::TimerHandle> job_;
    bool phase_on_ = true;
};

}  // namespace tevlo::notify
