#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace tevlo::core {

// Local wall-clock time without a zone: the time the user's clock shows.
using LocalDateTime = std::chrono::local_time<std::chrono::milliseconds>;
// A moment free of the zone and its summer time: what passes between two of
// them really passed, across a change of the clocks.
using RealTime = std::chrono::sys_time<std::chrono::milliseconds>;

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
    virtual RealTime real_now() const = 0;
    // The moment a wall-clock time names.
    virtual RealTime to_real(LocalDateTime local) const = 0;
};

// Conversions in the user's time zone.
LocalDateTime local_time_of(RealTime moment);
RealTime real_time_of(LocalDateTime local);

// The system clock, read in the local time zone.
class SystemClock final : public Clock {
public:
    LocalDateTime now() const override;
    RealTime real_now() const override;
    RealTime to_real(LocalDateTime local) const override { return real_time_of(local); }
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

}  // namespace tevlo::core
