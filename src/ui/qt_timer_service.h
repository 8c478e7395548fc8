#pragma once

#include "core/ui_timers.h"

#include <QObject>

#include <map>

class QTimer;

namespace tevlo::app {

// One-shot timers on the Qt event loop of the thread that owns the service.
class QtTimerService final : public TimerService {
public:
    QtTimerService();
    ~QtTimerService() override;

    TimerHandle schedule(int delay_ms, std::function<void()> callback) override;
    void cancel(TimerHandle handle) override;

private:
    QObject owner_;
    std::map<TimerHandle, QTimer*> timers_;
    TimerHandle next_handle_ = 1;
};

}  // namespace tevlo::app
