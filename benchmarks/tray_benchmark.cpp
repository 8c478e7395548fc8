#include "core/app_metadata.h"
#include "notify/tray_menu.h"
#include "entry_fixture.h"
#include "headlines/timeline_model.h"
#include "ui/icon_art.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace tevlo;

const std::filesystem::path ICON_SOURCE = std::filesystem::path(TEVLO_SOURCE_DIR) / "resources" / "tevlo-umriss.png";

// A tray picture; each colour is drawn once per run and then only swapped.
void BM_DrawTrayIcon(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(ui::create_tevlo_icon(ICON_SOURCE, "#FF1A1A").constBits());
    }
}
BENCHMARK(BM_DrawTrayIcon)->Unit(benchmark::kMicrosecond);

// The menu data of every refresh with 300 stored entries: the lists are
// copied and the whole timeline counted for the entry-count label.
void BM_TrayMenuWithFullTimeline(benchmark::State& state) {
    const news::EntryLists stored = benchmarks::held_entries(0);
    const core::TopicSet topics(core::TIMELINE_TOPICS.begin(), core::TIMELINE_TOPICS.end());
    for (auto _ : state) {
        news::EntryLists lists = stored;
        const auto monitored = static_cast<int>(headlines::_all_timeline_entries(lists, topics).size());
        benchmark::DoNotOptimize(notify::build_tray_menu({.monitored_count = monitored}).size());
    }
}
BENCHMARK(BM_TrayMenuWithFullTimeline)->Unit(benchmark::kMicrosecond);

}  // namespace
