/*
 * Loads the stored settings from the user's registry hive and prints them below the program's name
 * and version, with both counts passed through their sanitizers first, then flushes the stream and
 * returns 0.
 */
#include "core/self_test.h"

#include "core/app_logging.h"
#include "core/app_metadata.h"
#include "core/registry_store.h"

namespace tevlo::app {

int run_self_test(std::ostream& out) {
    RegistryStore registry(open_user_hive());
    const AppSettings settings = registry.load();
    out << "App: " << APP_NAME << ' ' << APP_VERSION << '\n';
    out << "Sound aktiv: " << to_log_text(settings.sound_enabled) << '\n';
    out << "Abfragen pro Tag: " << sanitize_requests_per_day(settings.requests_per_day) << '\n';
    out << "Alles-Neue-Limit: " << sanitize_timeline_entry_count(settings.timeline_entry_count) << '\n';
    out.flush();
    return 0;
}

}  // namespace tevlo::app
