// Entry persistence of the application object: the archive file and the
// known-entry-times file.

#include "app/tevlo_news_watcher.h"
#include "text/dates.h"
#include "news/news_session.h"
#include "persistence/archive.h"
#include "persistence/entry_times_sync.h"

namespace tevlo::app {

// Connects the entry lists in the settings with the archive file and the entry times file by
// handing paths, lists and the current time to the persistence functions. Restoring reads the
// archive file into the lists first and then writes the file from them; the other way round,
// entries found only in the file would be overwritten before they were read.
void TevloNewsWatcherApp::_restore_archive_entries_from_file() {
    persistence::restore_archive_entries(settings.entries,
                                         persistence::_load_archive_entries_from_file(_archive_path));
    _save_archive_entries();
}

void TevloNewsWatcherApp::_save_archive_entries() {
    persistence::save_archive_file(_archive_path, settings.entries, text::format_iso_second(_now_seconds()));
}

void TevloNewsWatcherApp::_enforce_archive_limit_in_settings() {
    persistence::_enforce_archive_limit(settings.entries);
}

int TevloNewsWatcherApp::_archived_entry_count() const {
    return static_cast<int>(persistence::archived_entry_count(settings.entries));
}

void TevloNewsWatcherApp::export_archive() {
    persistence::export_archive(_archive_path, settings.entries, *prompts_, _now_seconds());
}

void TevloNewsWatcherApp::clear_archive() {
    // The display refresh goes along as a callback, so the persistence code needs to know nothing
    // of the application object.
    persistence::clear_archive(_archive_path, settings.entries, *prompts_, _now_seconds(),
                               [this] { _refresh_visual_state(); });
}

void TevloNewsWatcherApp::_sync_entry_times_at_start() {
    news::NewsSession session;
    persistence::sync_entry_times_at_start(_entry_times_path, session, settings.entries,
                                           text::format_iso_second(_now_seconds()));
}

void TevloNewsWatcherApp::_maybe_write_local_entry_times() {
    persistence::write_local_entry_times(_entry_times_path, settings.entries, text::format_iso_second(_now_seconds()));
}

}  // namespace tevlo::app
