/*
 * Connects the headlines window to the application object in both directions. For a render, the
 * current settings and status strings become the content the window shows; clicks go back as calls
 * on the application, which changes its settings and renders again. The bridge keeps no state of
 * its own: the scroll request lives in the application and is cleared when taken. Clicked records
 * arrive as pointers, so they are checked against the settings' lists before they are used.
 */
#pragma once

#include "app/tevlo_news_watcher.h"
#include "headlines/timeline_filters.h"
#include "headlines/timeline_model.h"
#include "ui/headlines_window.h"

#include <functional>
#include <string>
#include <variant>
#include <vector>
#include <utility>

namespace tevlo::app {

// The window's view of the application: content and actions, nothing else.
class HeadlinesBridge final : public ui::HeadlinesModel, public headlines::TimelineActions {
public:
    // Holds a plain reference, so the application must outlive the bridge.
    explicit HeadlinesBridge(TevloNewsWatcherApp& app) : app_(app) {}

    ui::HeadlinesContent content(bool archive_shown, const std::string& search_text) override {
        ui::HeadlinesContent content;
        content.status_text = app_._headlines_status_var;
        content.last_check_text = app_._headlines_last_check_var;
        const core::TopicSet& topics = app_.settings.active_timeline_topics;
        content.any_topic_active = !topics.empty();
        content.view = headlines::headlines_view(app_.settings.entries, topics, archive_shown, search_text,
                                                 app_._effective_timeline_entry_count());
        content.tiles = headlines::timeline_filter_tiles(app_.settings.entries, topics, core::site());
        return content;
    }
    // Reads and clears in one step, so a request is handed out once.
    bool take_scroll_to_top() override { return std::exchange(app_._headlines_scroll_top_next, false); }
    void request_scroll_to_top() override { app_._headlines_scroll_top_next = true; }
    void open_entry(const headlines::EntrySource& source) override {
        // A card shown before a change of the lists that failed to render
        // anew must not reach a record that is gone.
        if (!std::visit([this](auto record) { return stored(record); }, source)) {
            // Draws the list from the current records and drops the click.
            app_._render_headlines();
            return;
        }
        app_._open_timeline_entry(source);
    }
    void mark_all_read() override { app_.mark_all_articles_read(); }
    void mark_all_unread() override { app_.mark_all_articles_unread(); }
    void switch_tile(const headlines::FilterTile& tile) override {
        // A tile without a topic stands for all topics.
        if (tile.topic) {
            app_._toggle_timeline_topic(*tile.topic);
        } else {
            app_.activate_all_timeline_topics();
        }
    }
    void open_tile(const headlines::FilterTile& tile) override { app_._open_url(tile.address); }

    void open_url(const std::string& url) override { app_._open_url(url); }
    void copy_to_clipboard(const std::string& text) override { app_.prompts_->copy_to_clipboard(text); }

private:
    // Whether the record lies in the settings' lists as they are now.
    bool stored(std::monostate) const { return false; }
    // Compares addresses, not contents, so a pointer to a record that is gone is not dereferenced.
    bool stored(const news::Article* record) const { return holds(app_.settings.entries.articles, record); }
    bool stored(const news::RecentComment* record) const { return holds(app_.settings.entries.comments, record); }
    bool stored(const news::ServiceEntry* record) const { return holds(app_.settings.entries.service_entries, record); }
    template <class Record>
    static bool holds(const std::vector<Record>& list, const Record* record) {
        // std::less orders even pointers into different arrays, where a plain < is unspecified.
        // For a list of three, data() + 0 to data() + 2 pass and data() + 3 fails; null and an
        // empty list fail before any comparison.
        const std::less<const Record*> before;
        return record != nullptr && !list.empty() && !before(record, list.data()) &&
               before(record, list.data() + list.size());
    }

    TevloNewsWatcherApp& app_;
};

}  // namespace tevlo::app
