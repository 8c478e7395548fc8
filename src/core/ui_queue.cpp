#include "core/ui_queue.h"

#include <utility>

namespace tevlo::app {

void UiQueue::push(Task task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
}

void UiQueue::drain(const std::function<void()>& on_error) {
    for (;;) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty()) {
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        try {
            task();
        } catch (...) {
            on_error();
        }
    }
}

}  // namespace tevlo::app
