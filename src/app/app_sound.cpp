// The application object's spoken announcements and the sound reminder that
// repeats them with growing pauses until the user reacts.

#include "core/app_logging.h"
#include "app/tevlo_news_watcher.h"
#include "notify/announcements.h"

#include <algorithm>
#include <thread>

namespace tevlo::app {

void TevloNewsWatcherApp::_announce_text_async(const std::string& text) {
    // Detached: speech never holds up the interface or the program's end.
    std::thread([lock = _speech_lock, engine = speech_, text] {
        const std::lock_guard speaking(*lock);
        get_logger().debug("Akustische Benachrichtigung | text=%s", text);
        try {
            engine->speak(text);
        } catch (...) {
            get_logger().warning("Sprachausgabe fehlgeschlagen | fehler=%s", current_error_text());
            for (const auto sound : {platform::AlertSound::asterisk, platform::AlertSound::exclamation,
                                     platform::AlertSound::plain}) {
                try {
                    if (engine->play_alert(sound)) {
                        break;
                    }
                } catch (...) {
                    // A failing alert only means the next one is tried.
                }
            }
        }
    }).detach();
}

void TevloNewsWatcherApp::_announce_new_items_async(int article_count, int comment_count, int service_count) {
    _announce_text_async(notify::announcement_text(article_count, comment_count, service_count));
}

void TevloNewsWatcherApp::_announce_unread_items_async() {
    const notify::UnreadCounts unread = _unread_counts();
    _announce_new_items_async(unread.articles, unread.comments, unread.service_entries);
}

bool TevloNewsWatcherApp::_something_unread() const {
    const notify::UnreadCounts unread = _unread_counts();
    return unread.articles + unread.comments + unread.service_entries > 0;
}

void TevloNewsWatcherApp::_queue_sound_reminder_if_needed(bool reset) {
    if (!_something_unread() || !_effective_sound_enabled()) {
        _cancel_sound_reminder();
        _sound_reminder_delay_seconds = SOUND_REMINDER_INITIAL_SECONDS;
        _sound_reminder_started_at.reset();
        _sound_reminder_suppressed = false;
        return;
    }
    if (reset) {
        _sound_reminder_suppressed = false;
        _cancel_sound_reminder();
        _sound_reminder_delay_seconds = SOUND_REMINDER_INITIAL_SECONDS;
        _sound_reminder_started_at = clock_->now();
    }
    if (_sound_reminder_suppressed) {
        return;
    }
    if (!_sound_reminder_started_at) {
        _sound_reminder_started_at = clock_->now();
    }
    if (!_sound_reminder_job) {
        const auto delay_ms = std::max(1000LL, static_cast<long long>(_sound_reminder_delay_seconds * 1000.0));
        _sound_reminder_job = timers_->schedule(static_cast<int>(delay_ms), [this] { _sound_reminder_tick(); });
    }
}

void TevloNewsWatcherApp::_sound_reminder_tick() {
    _sound_reminder_job.reset();
    if (!_something_unread() || !_effective_sound_enabled()) {
        _sound_reminder_delay_seconds = SOUND_REMINDER_INITIAL_SECONDS;
        _sound_reminder_started_at.reset();
        return;
    }
    if (_sound_reminder_started_at &&
        clock_->now() - *_sound_reminder_started_at >= std::chrono::seconds(SOUND_REMINDER_MAX_SECONDS)) {
        get_logger().info("Sound-Erinnerung beendet | grund=maximaldauer");
        _sound_reminder_suppressed = true;
        _sound_reminder_started_at.reset();
        _sound_reminder_delay_seconds = SOUND_REMINDER_INITIAL_SECONDS;
        return;
    }
    get_logger().info("Sound-Erinnerung ausgelöst | abstand_s=%s",
                      notify::format_reminder_pause(_sound_reminder_delay_seconds));
    _announce_unread_items_async();
    _sound_reminder_delay_seconds = std::min(_sound_reminder_delay_seconds * SOUND_REMINDER_MULTIPLIER,
                                             static_cast<double>(SOUND_REMINDER_MAX_SECONDS));
    _queue_sound_reminder_if_needed(false);
}

void TevloNewsWatcherApp::_suppress_sound_reminder_on_user_action() {
    if (_sound_reminder_job || _something_unread()) {
        get_logger().info("Sound-Erinnerung beendet | grund=anwenderaktion");
    }
    _sound_reminder_suppressed = true;
    _sound_reminder_started_at.reset();
    _sound_reminder_delay_seconds = SOUND_REMINDER_INITIAL_SECONDS;
    _cancel_sound_reminder();
}

void TevloNewsWatcherApp::_cancel_sound_reminder() { _cancel_timer(_sound_reminder_job); }

}  // namespace tevlo::app
