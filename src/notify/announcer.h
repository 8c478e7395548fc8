#pragma once

// Spoken announcements, each on a thread of its own and one at a time, so the
// caller never waits for speech.

#include "platform/speech_engine.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace tevlo::notify {

class Announcer {
public:
    explicit Announcer(std::shared_ptr<platform::SpeechEngine> engine);

    // Speaks `text`; when speech fails the failure is logged once and the first
    // alert sound that works stands in.
    void speak_async(std::string text);
    // How many announcements were started.
    int started() const { return started_; }
    // Blocks until every announcement started so far has ended; for tests and
    // never on the interface thread.
    void wait_until_quiet() const;

private:
    // Shared with the speech threads, which may outlive the announcer.
    struct Shared {
        std::shared_ptr<platform::SpeechEngine> engine;
        std::mutex speaking;
        mutable std::mutex counting;
        mutable std::condition_variable quiet;
        int running = 0;
    };
    std::shared_ptr<Shared> shared_;
    int started_ = 0;
};

}  // namespace tevlo::notify
