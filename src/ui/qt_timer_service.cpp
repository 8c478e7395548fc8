/*
 * Each pending timer sits in timers_ under its handle until it fires or is cancelled.
 */
#include "ui/qt_timer_service.h"

#include <QTimer>

#include <utility>

namespace tevlo::ui {

QtTimerService::QtTimerService() = default;

// The timers are children of owner_ and go with it.
QtTimerService::~QtTimerService() = default;

core::TimerHandle QtTimerService::schedule(int delay_ms, std::function<void()> callback) {
    const core::TimerHandle handle = next_handle_++;
    auto* timer = new QTimer(&owner_);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, &owner_, [this, handle, callback = std::move(callback)] {
        // The entry goes first, so the callback may schedule anew or cancel its own handle without
        // effect.
        cancel(handle);
        callback();
    });
    timers_.emplace(handle, timer);
    timer->start(delay_ms);
    return handle;
}

void QtTimerService::cancel(core::TimerHandle handle) {
    const auto found = timers_.find(handle);
    if (found == timers_.end()) {
        return;
    }
    found->second->stop();
    // Deletion is deferred because the timer may be emitting the very signal that led here.
    found->second->deleteLater();
    timers_.erase(found);
}

}  // namespace tevlo::ui
