/*
 * Passes tasks between threads through one mutex-guarded deque, which push fills, drain empties
 * and close shuts.
 */
#include "core/ui_queue.h"

#include <utility>

namespace tevlo::core {

void UiQueue::set_waker(std::function<void()> waker) {
    std::lock_guard lock(mutex_);
    waker_ = std::move(waker);
}

void UiQueue::push(Task task) {
    std::lock_guard lock(mutex_);
    if (closed_) {
        return;
    }
    tasks_.push_back(std::move(task));
    if (tasks_.size() == 1 && waker_) {
        waker_();
    }
}

void UiQueue::drain(const std::function<void()>& on_error) {
    for (;;) {
        Task task;
        {
            // The lock covers only the removal, so a running task can push another without
            // deadlock.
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

void UiQueue::close() {
    // Declared outside the locked block, so the dropped tasks are destroyed after the mutex is
    // released.
    std::deque<Task> dropped;
    std::function<void()> waker;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(tasks_);
        waker.swap(waker_);
    }
}

}  // namespace tevlo::core
