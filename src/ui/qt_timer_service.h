#pragma once

#include "core/ui_timers.h"

#include <QObject>

#include <map>

class QTimer;

namespace tevlo::ui {

// One-shot timers on the Qt event loop of the thread that owns the service.
class QtTimerService final : public core::TimerService {
public:
    QtTimerService();
    ~QtTimerService() override;

    core::TimerHandle schedule(int delay_ms, std::function<void()> callback) override;
    void cancel(core::TimerHandle handle) override;

private:
    QObject owner_;
    std::map<core::TimerHandle, QTimer*> timers_;
    core::TimerHandle next_handle_ = 1;
};

}  // namespace tevlo::ui
