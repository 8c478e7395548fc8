/*
 * Loads the stored settings, fetches the news once and prints both as plain text, one line per
 * record. The settings come first because the timeline limit goes into the request. No settings
 * are saved here and no failure is caught: an exception passes to the caller, and a run to the end
 * returns 0.
 */
#include "app/self_test.h"

#include "core/app_logging.h"
#include "core/app_metadata.h"
#include "core/paths.h"
#include "settings/registry_store.h"
#include "news/news_service.h"

namespace tevlo::app {

int run_self_test(std::ostream& out) {
    settings::RegistryStore registry(settings::open_user_hive());
    const settings::AppSettings settings = registry.load();
    // Sanitized once and used for both the printed limit and the request, so the two agree.
    const int timeline_entry_count = settings::sanitize_timeline_entry_count(settings.timeline_entry_count);
    out << "App: " << core::APP_NAME << ' ' << core::APP_VERSION << '\n';
    out << "Sound aktiv: " << core::to_log_text(settings.sound_enabled) << '\n';
    out << "Abfragen pro Tag: " << settings::sanitize_requests_per_day(settings.requests_per_day) << '\n';
    out << "Alles-Neue-Limit: " << timeline_entry_count << '\n';
    // Flushed before the fetch, so the settings are already visible while it runs or if it throws.
    out.flush();

    // Always a full load: no validators and no cached lists, and the maker's
    // working copy of the entry times, so the result shows the site as it is.
    news::FetchRequest request;
    request.limit = timeline_entry_count;
    request.known_entry_times_path = core::development_entry_times_path();
    const news::NewsFetchResult result = news::fetch_latest_articles(request);

    out << "Artikel: " << result.articles.size() << '\n';
    for (const news::Article& article : result.articles) {
        // The ISO time is preferred and the plain text stands in for it. Example: an empty
        // published_iso with published_text "gestern" prints "gestern".
        const std::string& when = article.published_iso.empty() ? article.published_text : article.published_iso;
        out << "- " << when << " | " << article.title << " | " << article.url << '\n';
    }
    out << "Service-Eintraege: " << result.service_entries.size() << '\n';
    for (const news::ServiceEntry& entry : result.service_entries) {
        const std::string& when = entry.published_iso.empty() ? entry.published_text : entry.published_iso;
        out << "- " << entry.category_label << " | " << when << " | " << entry.title << " | " << entry.url << '\n';
    }
    out << "Kommentare: " << result.comments.size() << '\n';
    for (const news::RecentComment& comment : result.comments) {
        // The comment's own address if there is one, otherwise that of its article.
        const std::string& address = comment.comment_url.empty() ? comment.article_url : comment.comment_url;
        out << "- " << comment.published_iso << " | " << comment.author << " zu " << comment.article_title << " | "
            << address << '\n';
    }
    out.flush();
    return 0;
}

}  // namespace tevlo::app
