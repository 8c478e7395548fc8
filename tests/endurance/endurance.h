#pragma once

// What the endurance runs share: the one demo site of the test program,
// resident memory, and letting a running check end.

#include "demo/server_process.h"
#include "support/app_fixture.h"

#include <QAbstractEventDispatcher>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tevlo::app::endurance {

// Long enough for what the site publishes between two checks of the years run.
inline constexpr int RECENT_COMMENTS = 60;

// The program reads the site's addresses once per process, so every run of
// this test program talks to one site, started before the first fixture is
// built and ended with the process.
inline demo::ServerProcess& demo_site() {
    static const std::unique_ptr<demo::ServerProcess> site = [] {
        auto started = std::make_unique<demo::ServerProcess>(
            TEVLO_DEMO_SERVER_PATH,
            std::vector<std::string>{"--port", "0", "--recent-comments", std::to_string(RECENT_COMMENTS)}, true);
        setenv("TEVLO_NEWS_BASE_URL", started->base_url().c_str(), 1);
        setenv("TEVLO_MAKER_BASE_URL", started->base_url().c_str(), 1);
        return started;
    }();
    return *site;
}

inline long long resident_kib() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0;
    long long resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE) / 1024;
}

struct FolderSize {
    std::uintmax_t bytes = 0;
    std::size_t files = 0;
};

// The regular files under `folder`, at any depth; a missing folder holds none.
inline FolderSize folder_size(const std::filesystem::path& folder) {
    FolderSize size;
    std::error_code missing;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, missing)) {
        if (entry.is_regular_file()) {
            size.bytes += entry.file_size();
            ++size.files;
        }
    }
    return size;
}

inline int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Lets the interface thread apply a running check's outcome. Returns how long
// the interface thread was busy meanwhile (the rounds that found work; the
// wait between them is idle), or nothing when the outcome did not come within
// a minute, so a lost outcome fails instead of hanging.
inline std::optional<std::chrono::nanoseconds> finish_check(TevloNewsWatcherApp& app) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(60);
    nanoseconds busy{0};
    QAbstractEventDispatcher* const events = QAbstractEventDispatcher::instance();
    while (AppProbe(app).scheduler().check_running()) {
        if (steady_clock::now() > deadline) return std::nullopt;
        const auto before = steady_clock::now();
        if (events->processEvents(QEventLoop::AllEvents)) {
            busy += steady_clock::now() - before;
        } else {
            std::this_thread::sleep_for(milliseconds(1));
        }
    }
    return busy;
}

}  // namespace tevlo::app::endurance
