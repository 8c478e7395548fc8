#pragma once

#include "platform/speech_engine.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tevlo::testing {

// Speech that records what it was asked to say and when, on any thread.
class FakeSpeechEngine final : public platform::SpeechEngine {
public:
    struct Spoken {
        std::string text;
        std::chrono::steady_clock::time_point start;
        std::chrono::steady_clock::time_point end;
    };

    // How long each sentence takes; empty `failure` speaks, else it throws that message.
    std::chrono::milliseconds duration{0};
    std::string failure;
    // The alerts that fail, by position in AlertSound.
    std::vector<bool> failing_alerts = {false, false, false};

    void speak(const std::string& text) override {
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(duration);
        if (!failure.empty()) {
            record([&] { attempts_.push_back(text); });
            throw platform::SpeechError(failure);
        }
        record([&] {
            attempts_.push_back(text);
            spoken_.push_back({text, start, std::chrono::steady_clock::now()});
        });
    }
    bool play_alert(platform::AlertSound sound) override {
        const bool works = !failing_alerts[static_cast<std::size_t>(sound)];
        record([&] { alerts_.push_back(sound); });
        return works;
    }

    // Waits until `count` sentences were attempted (spoken or failed) and, after a failure, its alerts played.
    bool wait_for_attempts(std::size_t count, std::size_t alerts = 0) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return attempts_.size() >= count && alerts_.size() >= alerts; });
    }
    std::vector<Spoken> spoken() {
        const std::lock_guard lock(mutex_);
        return spoken_;
    }
    std::vector<std::string> attempts() {
        const std::lock_guard lock(mutex_);
        return attempts_;
    }
    std::vector<platform::AlertSound> alerts() {
        const std::lock_guard lock(mutex_);
        return alerts_;
    }

private:
    template <class Change>
    void record(Change change) {
        {
            const std::lock_guard lock(mutex_);
            change();
        }
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> attempts_;
    std::vector<Spoken> spoken_;
    std::vector<platform::AlertSound> alerts_;
};

}  // namespace tevlo::testing
