#pragma once

// The update check: one download of the published versions text on a thread
// of its own, compared with this build.

#include "updates/version_catalog.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

namespace tevlo::updates {

struct UpdateOutcome {
    bool success = false;
    // The newest published version as written; empty on failure.
    std::string remote_version;
    bool newer_available = false;
    // Why the check failed, as the cause tells it.
    std::string error_message;

    static UpdateOutcome found(std::string remote_version, bool newer_available) {
        return {true, std::move(remote_version), newer_available, {}};
    }
    static UpdateOutcome failure(std::string error_message) { return {false, {}, false, std::move(error_message)}; }
};

// What a downloaded versions text says about the build of version `installed`.
UpdateOutcome outcome_of_versions_text(std::string_view text, const VersionTuple& installed);

// Downloads the versions text at `versions_url` and compares it with this
// build. Every failure is an outcome; `stop` ends a waiting download at once.
UpdateOutcome check_for_updates(const std::string& versions_url, std::stop_token stop);

// Due when no last check is stored, when the stored time cannot be read, or
// when at least the interval has passed since it.
bool is_update_check_due(std::string_view last_check_iso, std::chrono::local_seconds now);

// One update check at a time, each on a thread of its own. The outcome is
// handed to `deliver` on that thread; the owner moves it to the interface
// thread and calls finished() once it is applied.
class UpdateChecker {
public:
    using Worker = std::function<UpdateOutcome(std::stop_token)>;
    using Deliver = std::function<void(UpdateOutcome)>;

    UpdateChecker(Worker worker, Deliver deliver);
    // Abandons a running check, as stop() does.
    ~UpdateChecker();
    UpdateChecker(const UpdateChecker&) = delete;
    UpdateChecker& operator=(const UpdateChecker&) = delete;

    // Starts a check on a new thread of this name; false when one is running.
    bool start(std::string_view thread_name);
    bool running() const { return running_; }
    void finished() { running_ = false; }

    // A failed first check is tried again after the next successful news check.
    bool repeat_pending() const { return repeat_pending_; }
    void set_repeat_pending(bool pending) { repeat_pending_ = pending; }

    // Ends a check that waits on the network at once and leaves its thread to
    // finish on its own: quitting must not wait for a long versions text to
    // be read. Nothing is delivered after this.
    void stop();

private:
    // What a thread and its owner share; the thread may outlive the owner.
    struct Handoff {
        std::mutex mutex;
        bool abandoned = false;
    };

    Worker worker_;
    Deliver deliver_;
    bool running_ = false;
    bool repeat_pending_ = false;
    std::shared_ptr<Handoff> handoff_;
    std::jthread thread_;
};

}  // namespace tevlo::updates
