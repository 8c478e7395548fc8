/*
 * Speaks texts on detached threads, one at a time, and falls back to alert sounds when speech
 * fails. Each thread shares ownership of the state with the Announcer, so the engine and locks
 * outlive it if needed. A counter of running announcements lets wait_until_quiet block until none
 * is left.
 */
#include "notify/announcer.h"

#include "core/app_logging.h"

#include <thread>
#include <utility>

namespace tevlo::notify {

namespace {

void speak_or_alert(platform::SpeechEngine& engine, const std::string& text) {
    core::get_logger().debug("Akustische Benachrichtigung | text=%s", text);
    try {
        engine.speak(text);
    } catch (...) {
        core::get_logger().warning("Sprachausgabe fehlgeschlagen | fehler=%s", core::current_error_text());
        for (const auto sound :
             {platform::AlertSound::asterisk, platform::AlertSound::exclamation, platform::AlertSound::plain}) {
            try {
                // The first sound reported as played ends the fallback.
                if (engine.play_alert(sound)) {
                    return;
                }
            } catch (...) {
                // A failing alert only means the next one is tried.
            }
        }
    }
}

}  // namespace

Announcer::Announcer(std::shared_ptr<platform::SpeechEngine> engine) : shared_(std::make_shared<Shared>()) {
    shared_->engine = std::move(engine);
}

void Announcer::speak_async(std::string text) {
    ++started_;
    {
        const std::lock_guard counting(shared_->counting);
        // Counted before the thread starts, so a wait right after this call already includes the
        // new text.
        ++shared_->running;
    }
    // Detached: speech never holds up the interface or the program's end.
    std::thread([shared = shared_, text = std::move(text)] {
        {
            // Held for the whole speech, so texts do not overlap; a separate lock guards the
            // counter, which stays free meanwhile.
            const std::lock_guard speaking(shared->speaking);
            speak_or_alert(*shared->engine, text);
        }
        const std::lock_guard counting(shared->counting);
        --shared->running;
        shared->quiet.notify_all();
    }).detach();
}

void Announcer::wait_until_quiet() const {
    std::unique_lock counting(shared_->counting);
    shared_->quiet.wait(counting, [this] { return shared_->running == 0; });
}

}  // namespace tevlo::notify
