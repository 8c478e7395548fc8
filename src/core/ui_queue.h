#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace tevlo::app {

// Work handed from any thread to the interface thread, run in arrival order.
class UiQueue {
public:
    using Task = std::function<void()>;

    // Callable from any thread; never blocks for long and never runs the task.
    void push(Task task);
    // Runs queued tasks until the queue is empty, including tasks queued while
    // it runs. When a task throws, `on_error` is called inside the handler (so
    // std::current_exception() names the failure) and the next task runs.
    void drain(const std::function<void()>& on_error);

private:
    std::mutex mutex_;
    std::deque<Task> tasks_;
};

}  // namespace tevlo::app
