#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace tevlo::testing {

// Work on a thread of its own that a test waits for at most a while, so work
// that hangs fails the test instead of stopping the run. A hung thread is
// left behind for good: the work must own everything it uses.
class BackgroundWork {
public:
    explicit BackgroundWork(std::function<void()> work) {
        auto done = std::make_shared<std::promise<void>>();
        finished_ = done->get_future();
        std::thread([done, work = std::move(work)] {
            try {
                work();
                done->set_value();
            } catch (...) {
                done->set_exception(std::current_exception());
            }
        }).detach();
    }

    // True once the work has ended, at most `limit` from now; an exception
    // from the work reaches the caller.
    bool ends_within(std::chrono::seconds limit) {
        if (finished_.wait_for(limit) != std::future_status::ready) {
            return false;
        }
        finished_.get();
        return true;
    }

private:
    std::future<void> finished_;
};

inline bool finishes_within(std::chrono::seconds limit, std::function<void()> work) {
    return BackgroundWork(std::move(work)).ends_within(limit);
}

}  // namespace tevlo::testing
