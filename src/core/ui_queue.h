#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace tevlo::core {

// Work handed from any thread to the interface thread, run in arrival order.
// Nothing ticks while it is empty: the first task pushed into an empty queue
// calls the waker, which arranges for the interface thread to drain it.
class UiQueue {
public:
    using Task = std::function<void()>;

    // Called from the pushing thread, under the queue's lock; it must only
    // post, never run tasks. An empty waker leaves the queue to explicit drains.
    void set_waker(std::function<void()> waker);
    // Callable from any thread; never blocks for long and never runs the task.
    void push(Task task);
    // Runs queued tasks until the queue is empty, including tasks queued while
    // it runs. When a task throws, `on_error` is called inside the handler (so
    // std::current_exception() names the failure) and the next task runs.
    void drain(const std::function<void()>& on_error);
    // For good: drops what is queued and whatever is pushed later, and
    // forgets the waker; a drain under way ends after its current task.
    void close();

private:
    std::mutex mutex_;
    std::deque<Task> tasks_;
    std::function<void()> waker_;
    bool closed_ = false;
};

}  // namespace tevlo::core
