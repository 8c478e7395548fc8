// The application object's commands on the whole timeline.

#include "core/app_logging.h"
#include "app/tevlo_news_watcher.h"
#include "headlines/timeline_model.h"

namespace tevlo::app {

void TevloNewsWatcherApp::mark_all_articles_read() { _set_all_items_read_state(true); }

void TevloNewsWatcherApp::mark_all_articles_unread() { _set_all_items_read_state(false); }

void TevloNewsWatcherApp::_set_all_items_read_state(bool read) {
    news::EntryLists lists = _entry_lists();
    const headlines::MarkAllResult result =
        headlines::_set_all_items_read_state(lists, read, _effective_sound_enabled());
    if (!result.changed) {
        return;
    }
    _set_entry_lists(std::move(lists));
    _refresh_visual_state();
    if (result.reactivate_reminders) {
        get_logger().info("Neue Meldungen erneut aktiviert | grund=alles_auf_neu");
        _announce_unread_items_async();
        _queue_sound_reminder_if_needed(true);
    }
}

}  // namespace tevlo::app
