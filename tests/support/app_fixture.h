#pragma once

// An application object on a temporary hive, manual timers and a fixed clock.

#include "core/app_logging.h"
#include "app/tevlo_news_watcher.h"
#include "support/app_probe.h"
#include "support/fake_speech.h"
#include "support/fake_timers.h"
#include "support/log_tail.h"
#include "support/recording_shell.h"
#include "support/scripted_prompts.h"
#include "support/temp_home.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tevlo::app {

// An unread article, its address and time told apart by `number`.
inline news::Article unread_article(int number) {
    news::Article article;
    article.title = "Artikel " + std::to_string(number);
    article.url = "https://news.example/artikel-" + std::to_string(number);
    article.published_iso = "2026-12-15T08:" + std::to_string(10 + number % 50) + ":00";
    article.read = false;
    return article;
}

// The menu action at `path`: the first item whose label starts with each text in turn.
inline QAction* find_action(QMenu& menu, const std::vector<std::string>& path) {
    QMenu* current = &menu;
    QAction* found = nullptr;
    for (const std::string& label : path) {
        found = nullptr;
        for (QAction* action : current->actions()) {
            if (action->text().toStdString().starts_with(label)) {
                found = action;
                break;
            }
        }
        if (found == nullptr) return nullptr;
        current = found->menu();
    }
    return found;
}

class AppTest : public ::testing::Test {
protected:
    // What the application logs during the test.
    testing::LogTail log;
    testing::TempHome home;
    std::filesystem::path hive_file = home.path() / "registry.json";
    testing::ManualTimerService* timers = nullptr;
    // Moves with the timers: a timer fires at its own time.
    testing::FakeClock* clock = nullptr;
    std::shared_ptr<testing::FakeSpeechEngine> speech = std::make_shared<testing::FakeSpeechEngine>();
    // Tuesday, 15 December 2026, 09:05 local time.
    core::LocalDateTime start_time =
        std::chrono::local_days{std::chrono::year{2026} / std::chrono::December / 15} + std::chrono::minutes(9 * 60 + 5);
    // What the random source draws for the jitter.
    long long drawn = 0;
    // What a check finds; the real fetch reaches only the closed local port
    // the test process points the site at.
    std::function<news::NewsFetchResult(const news::FetchRequest&)> fetch = [](const news::FetchRequest& request) {
        return news::fetch_latest_articles(request);
    };
    // Where the update check looks for the versions text; read when the
    // application is made, so a test may point it at a server of its own.
    std::string versions_url = core::site().WEBSITE_VERSIONS_URL;
    // What the application showed and asked; answered as scripted.
    testing::ScriptedPrompts* prompts = nullptr;
    // What the application opened on the desktop.
    testing::RecordingShell* shell = nullptr;

    std::unique_ptr<TevloNewsWatcherApp> make_app() {
        auto fake_clock = std::make_unique<testing::FakeClock>(start_time);
        clock = fake_clock.get();
        auto manual = std::make_unique<testing::ManualTimerService>(clock);
        timers = manual.get();
        auto scripted = std::make_unique<testing::ScriptedPrompts>();
        prompts = scripted.get();
        auto recording = std::make_unique<testing::RecordingShell>();
        shell = recording.get();
        return std::make_unique<TevloNewsWatcherApp>(AppServices{
            .hive = platform::open_file_hive(hive_file, [](const std::string&) {}),
            .timers = std::move(manual),
            .clock = std::move(fake_clock),
            .random = [this](long long, long long) { return drawn; },
            .prompts = std::move(scripted),
            .speech = speech,
            .shell = std::move(recording),
            // The system's own, pointed into the temporary home.
            .autostart = platform::open_system_autostart(core::autostart_entry_names()),
            .fetch = fetch,
            // A stopped check's thread may outlive the test; it keeps its own copy.
            .check_for_updates = [url = versions_url](std::stop_token stop) {
                return updates::check_for_updates(url, std::move(stop));
            },
        });
    }
    // Lets the interface thread run what workers queued, until `line` is
    // logged; bounded, so a lost outcome fails instead of hanging.
    static bool wait_for_log(const testing::LogTail& tail, const std::string& line) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (tail.text().find(line) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    std::optional<platform::RegValue> stored(const std::string& name) {
        return platform::open_file_hive(hive_file, [](const std::string&) {})
            ->read_value(std::string(core::REGISTRY_APP_KEY), name);
    }
};

}  // namespace tevlo::app
