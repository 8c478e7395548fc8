#pragma once

#include "core/ui_timers.h"

#include <QObject>

#include <map>

class QTimer;

namespace tevlo::ui {

// One-shot timers on the Qt event loop of the thread that owns the service.
class QtTimerService final : public app::TimerService {
public:
    QtTimerService();
    ~QtTimerService() override;

    app::TimerHandle schedule(int delay_ms, std::function<void()> callback) override;
    void cancel(app::TimerHandle handle) override;

private:
    QObject owner_;
    std::map<app::TimerHandle, QTimer*> timers_;
    app::TimerHandle next_handle_ = 1;
};

}  // namespace tevlo::ui
