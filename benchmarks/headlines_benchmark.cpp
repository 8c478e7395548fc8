#include "core/app_metadata.h"
#include "entry_fixture.h"
#include "headlines/timeline_filters.h"
#include "headlines/timeline_model.h"
#include "ui/headlines_window.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace tevlo;

// The window's content from 300 stored entries, as the application gives it.
class FixedModel final : public ui::HeadlinesModel {
public:
    ui::HeadlinesContent content(bool archive_shown, const std::string& search_text) override {
        ui::HeadlinesContent content;
        content.status_text = "2 neue Artikel bei Tevlo News";
        content.view = headlines::headlines_view(lists_, topics_, archive_shown, search_text, 100);
        content.tiles = headlines::timeline_filter_tiles(lists_, topics_, core::site());
        return content;
    }
    bool take_scroll_to_top() override { return false; }
    void request_scroll_to_top() override {}
    void open_entry(const headlines::EntrySource&) override {}
    void mark_all_read() override {}
    void mark_all_unread() override {}
    void switch_tile(const headlines::FilterTile&) override {}
    void open_tile(const headlines::FilterTile&) override {}

private:
    news::EntryLists lists_ = benchmarks::held_entries(0);
    core::TopicSet topics_{core::TIMELINE_TOPICS.begin(), core::TIMELINE_TOPICS.end()};
};

// The content alone: the hits of 300 stored entries for a search text.
void BM_HeadlinesContentForASearch(benchmark::State& state) {
    FixedModel model;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.content(true, "artikel").view.shown.size());
    }
}
BENCHMARK(BM_HeadlinesContentForASearch)->Unit(benchmark::kMillisecond);

QApplication& offscreen_application() {
    static int argc = 1;
    static char name[] = "tevlo_benchmarks";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// Typing in "Suche" with 100 cards shown. Each rendering works out the hits
// of 300 stored entries and refills 100 cards; with `changing` the two texts
// find different entries (articles, then service entries), so every card
// changes its texts and colours, else only the hit list is built anew.
void render_on_keystrokes(benchmark::State& state, const char* first, const char* second) {
    offscreen_application();
    FixedModel model;
    ui::HeadlinesWindow window(model, QIcon());
    window.show();
    window.render();
    QApplication::processEvents();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        window.search_field().setText(flip ? first : second);
        QApplication::processEvents();
    }
    state.counters["cards"] = static_cast<double>(window.shown_cards().size());
}

// The first request of a run: the window is built, filled with 100 cards,
// laid out and painted.
void BM_OpeningTheWindow(benchmark::State& state) {
    offscreen_application();
    FixedModel model;
    for (auto _ : state) {
        ui::HeadlinesWindow window(model, QIcon());
        window.render();
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.shown_cards().size());
    }
}
BENCHMARK(BM_OpeningTheWindow)->Unit(benchmark::kMillisecond);

void BM_KeystrokeKeepingTheCards(benchmark::State& state) { render_on_keystrokes(state, "tevlo n", "tevlo ne"); }
BENCHMARK(BM_KeystrokeKeepingTheCards)->Unit(benchmark::kMillisecond);

void BM_KeystrokeChangingEveryCard(benchmark::State& state) { render_on_keystrokes(state, "artikel", "eintrag"); }
BENCHMARK(BM_KeystrokeChangingEveryCard)->Unit(benchmark::kMillisecond);

}  // namespace
