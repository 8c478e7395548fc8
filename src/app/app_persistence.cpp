// Entry persistence of the application object: the archive file and the
// known-entry-times file.

#include "app/tevlo_news_watcher.h"
#include "text/dates.h"
#include "news/news_session.h"
#include "persistence/archive.h"
#include "persistence/entry_times_sync.h"

namespace tevlo::app {

void TevloNewsWatcherApp::_restore_archive_entries_from_file() {
    _with_entry_lists([this](news::EntryLists& lists) {
        persistence::restore_archive_entries(lists, persistence::_load_archive_entries_from_file(_archive_path));
    });
    _save_archive_entries();
}

void TevloNewsWatcherApp::_save_archive_entries() {
    _with_entry_lists([this](news::EntryLists& lists) {
        persistence::save_archive_file(_archive_path, lists, text::format_iso_second(_now_seconds()));
    });
}

void TevloNewsWatcherApp::_enforce_archive_limit_in_settings() {
    _with_entry_lists([](news::EntryLists& lists) { persistence::_enforce_archive_limit(lists); });
}

int TevloNewsWatcherApp::_archived_entry_count() const {
    return static_cast<int>(persistence::archived_entry_count(_entry_lists()));
}

void TevloNewsWatcherApp::export_archive() {
    _with_entry_lists([this](news::EntryLists& lists) {
        persistence::export_archive(_archive_path, lists, *prompts_, _now_seconds());
    });
}

void TevloNewsWatcherApp::clear_archive() {
    news::EntryLists lists = _entry_lists();
    persistence::clear_archive(_archive_path, lists, *prompts_, _now_seconds(), [this, &lists] {
        _set_entry_lists(std::move(lists));
        _refresh_visual_state();
        lists = _entry_lists();
    });
    _set_entry_lists(std::move(lists));
}

void TevloNewsWatcherApp::_sync_entry_times_at_start() {
    news::NewsSession session;
    persistence::sync_entry_times_at_start(_entry_times_path, session, _entry_lists(),
                                           text::format_iso_second(_now_seconds()));
}

void TevloNewsWatcherApp::_maybe_write_local_entry_times() {
    persistence::write_local_entry_times(_entry_times_path, _entry_lists(), text::format_iso_second(_now_seconds()));
}

}  // namespace tevlo::app
