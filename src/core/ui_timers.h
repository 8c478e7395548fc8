#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace tevlo::app {

// Local wall-clock time without a zone: the time the user's clock shows.
using LocalDateTime = std::chrono::local_time<std::chrono::milliseconds>;

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
};

// The system clock, read in the local time zone.
class SystemClock final : public Clock {
public:
    LocalDateTime now() const override;
};

using TimerHandle = std::uint64_t;

// One-shot timers that fire on the interface thread.
class TimerService {
public:
    virtual ~TimerService() = default;
    virtual TimerHandle schedule(int delay_ms, std::function<void()> callback) = 0;
    // Unknown or already fired handles are ignored.
    virtual void cancel(TimerHandle handle) = 0;
};

}  // namespace tevlo::app
