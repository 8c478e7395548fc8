#include "app/tevlo_news_watcher.h"

#include "app/headlines_bridge.h"
#include "core/app_logging.h"
#include "core/paths.h"
#include "text/text.h"
#include "platform/atomic_file.h"
#include "platform/memory.h"
#include "platform/session_end.h"
#include "ui/icon_art.h"
#include "ui/qt_text.h"
#include "ui/qt_timer_service.h"
#include "ui/qt_user_prompts.h"
#include "ui/setup_wizard_window.h"

#include <QApplication>
#include <QPixmap>
#include <QThread>
#include <QUrl>

#include <cstdlib>
#include <random>

namespace tevlo::app {

AppServices AppServices::system() {
    auto generator = std::make_shared<std::mt19937_64>(std::random_device{}());
    return AppServices{
        .hive = settings::open_user_hive(),
        .timers = std::make_unique<ui::QtTimerService>(),
        .clock = std::make_unique<core::SystemClock>(),
        .random = [generator](long long low, long long high) {
            return std::uniform_int_distribution<long long>(low, high)(*generator);
        },
        .prompts = std::make_unique<ui::QtUserPrompts>(),
        .speech = platform::open_system_speech_engine(),
        .shell = platform::open_system_shell(),
        .autostart = platform::open_system_autostart(core::autostart_entry_names()),
        .fetch = [](const news::FetchRequest& request) { return news::fetch_latest_articles(request); },
        .check_for_updates =
            [](std::stop_token stop) { return updates::check_for_updates(core::site().WEBSITE_VERSIONS_URL, std::move(stop)); },
    };
}

namespace {

// Drawn before anything is loaded, so a missing template stops the start early.
QIcon draw_window_icon(const std::filesystem::path& icon_source) {
    return QIcon(QPixmap::fromImage(ui::create_tevlo_icon(icon_source, core::TRAY_STATE_COLORS.at(core::TrayState::active))));
}

}  // namespace

TevloNewsWatcherApp::TevloNewsWatcherApp(AppServices services)
    : icon_source_(core::_resource_path("tevlo-umriss.png")),
      _window_icon_photo(draw_window_icon(icon_source_)),
      registry(std::move(services.hive)),
      settings(registry.load()),
      timers_(std::move(services.timers)),
      clock_(std::move(services.clock)),
      prompts_(std::move(services.prompts)),
      shell_(std::move(services.shell)),
      autostart_(std::move(services.autostart)),
      fetch_(std::move(services.fetch)),
      _ui_queue(std::make_shared<core::UiQueue>()),
      announcer_(std::move(services.speech)),
      scheduler_(*timers_, *clock_, std::move(services.random), core::_resolve_schedule_dir(), [this] { trigger_check(); }),
      reminder_(
          *timers_, *clock_, [this] { return _something_unread(); }, [this] { return _effective_sound_enabled(); },
          [this] { _announce_unread_items_async(); }),
      blinker_(*timers_, core::TRAY_BLINK_INTERVAL_MS, [this] { icon->show_colour(_current_tray_color()); }),
      support_windows_(_window_kit(), _ui_queue,
                       {.diagnostics_text = [this] { return _diagnostics_status_text(); },
                        .repair_autostart = [this] { _repair_autostart_from_diagnostics(); },
                        .report_issue = [this] { report_issue(); }}),
      info_dialogs_(_window_kit()),
      setup_wizard_(_window_kit(),
                    {.values = [this] { return _setup_wizard_values(); },
                     .save = [this](const ui::SetupWizardValues& values) { return _save_setup_wizard(values); },
                     .closed_after_automatic_opening = [this] { _close_automatic_setup_wizard(); },
                     .queue = [this](core::UiQueue::Task task) { _queue_ui(std::move(task)); }}),
      update_center_(std::move(services.check_for_updates), settings, *prompts_, _ui_queue, _window_kit(),
                     {.now = [this] { return _now_seconds(); },
                      .save_settings = [this] { _save_settings_logged(); },
                      .open_url = [this](const std::string& url) { _open_url(url); },
                      .show_release_notes = [this] { show_release_notes_dialog(); }}) {
    // The root window is never shown; it only parents the windows opened later
    // and, like them, is hidden rather than destroyed when closed.
    root.setWindowTitle(ui::qt_text(core::APP_NAME));
    root.hide();
    _apply_window_icon(&root);

    // Settings the user may only read still start the watcher; what cannot
    // be written is logged.
    try {
        apply_autostart(settings.autostart_enabled);
    } catch (const platform::RegistryError& error) {
        core::get_logger().warning("Autostart konnte nicht eingetragen werden | fehler=%s", error.what());
    }
    _archive_path = core::_resolve_archive_path();
    _restore_archive_entries_from_file();
    _save_settings_logged();

    current_state = settings.is_active ? core::TrayState::active : core::TrayState::inactive;
    current_state_text = std::string(core::TRAY_STATE_TEXTS.at(current_state));
    _headlines_status_var = current_state_text;
    _headlines_last_check_var = notify::_build_last_check_text(settings.last_check_iso);

    _entry_times_path = core::_resolve_entry_times_path();
    // Saves cut off by a crash or a kill leave their temp files behind. Only
    // the copy of the program that holds the single-instance guard writes
    // these files, so none of them belongs to a save under way.
    for (const std::filesystem::path& file : {_archive_path, _entry_times_path}) {
        if (const int removed = platform::remove_stale_temp_files(file); removed > 0) {
            core::get_logger().info("Verwaiste Zwischendateien entfernt | datei=%s | anzahl=%s", file, removed);
        }
    }
    _sync_entry_times_at_start();
    icon = std::make_unique<ui::TrayIcon>(
        core::APP_SLUG,
        [this](std::string_view colour) { return ui::create_tevlo_icon(icon_source_, colour); },
        [this](notify::MenuChoice choice) { _on_menu_choice(choice); });
    _update_tray();
    try {
        _ensure_schedule_selection();
    } catch (const checks::ScheduleProfileError& error) {
        // Planning shows the warning and tries again every hour; the watcher
        // itself starts, as with any other profile that cannot be read.
        core::get_logger().warning("Zeitplan nicht lesbar | fehler=%s", error.what());
    }

    core::get_logger().info("App-Start | aktiv=%s | autostart=%s | sound=%s | abfragen_pro_tag=%s", settings.is_active,
                            settings.autostart_enabled, _effective_sound_enabled(), _effective_requests_per_day());
    if (const char* interval_text = std::getenv(core::CHECK_INTERVAL_VARIABLE)) {
        if (const std::optional<std::chrono::seconds> interval = core::parse_check_interval(interval_text)) {
            scheduler_.set_fixed_interval(*interval);
            core::get_logger().warning("Fester Abfrageabstand statt Zeitplan (nur für Demo und Tests) | sekunden=%s | "
                                       "variable=%s",
                                       interval->count(), core::CHECK_INTERVAL_VARIABLE);
        } else {
            core::get_logger().warning("Abfrageabstand ignoriert: ganze Sekunden von %s bis %s erwartet | variable=%s | "
                                       "wert=%s",
                                       core::MIN_CHECK_INTERVAL.count(), core::MAX_CHECK_INTERVAL.count(), core::CHECK_INTERVAL_VARIABLE,
                                       interval_text);
        }
    }
    _refresh_visual_state_logged();

    // Work queued by other threads wakes the interface thread; nothing ticks
    // while the queue is empty.
    _ui_queue->set_waker([this] {
        QMetaObject::invokeMethod(&root, [this] { _drain_ui_queue(); }, Qt::QueuedConnection);
    });
    // A logout or a termination request ends the program as "Beenden" does, so
    // nothing of the moment is lost.
    platform::install_session_end_handler([queue = std::weak_ptr<core::UiQueue>(_ui_queue), this] {
        if (const auto live = queue.lock()) {
            live->push([this] { quit_app(); });
        }
    });
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &root, [this] { quit_app(); });
}

TevloNewsWatcherApp::~TevloNewsWatcherApp() {
    // Workers that finish later still push into the queue; their work is
    // dropped and never reaches this object.
    _ui_queue->close();
}

void TevloNewsWatcherApp::start(bool show_headlines) {
    icon->start();
    core::get_logger().info("Tray-Icon Start angefordert");
    _drain_ui_queue();
    // Work queued before the start may already have quit the program; then
    // nothing more begins. The loop is not entered either: it would forget an
    // end that a message box's loop already took.
    if (quitting_) {
        return;
    }
    _queue_startup_update_check();
    _schedule_next_check(true);
    if (!settings.setup_wizard_completed) {
        _schedule_ui(core::SETUP_WIZARD_DELAY_MS, [this] { _show_setup_wizard_if_needed(); });
    }
    if (show_headlines) {
        const int delay = settings.setup_wizard_completed ? core::HEADLINES_DELAY_MS : core::HEADLINES_DELAY_AFTER_WIZARD_MS;
        _schedule_ui(delay, [this] { _show_headlines_window_after_start(); });
    }
    platform::release_free_memory();
    QApplication::exec();
}

void TevloNewsWatcherApp::quit_app() {
    if (quitting_) {
        return;
    }
    quitting_ = true;
    // Whatever is still queued (outcomes of workers, later tray commands)
    // would change what is about to be saved; it is dropped.
    _ui_queue->close();
    _cancel_scheduled_check();
    _cancel_sound_reminder();
    blinker_.set_blinking(false);
    // A settings file that cannot be written must not keep the user from quitting.
    try {
        registry.save(settings);
    } catch (const platform::RegistryError& error) {
        core::get_logger().error("Einstellungen konnten beim Beenden nicht gespeichert werden | fehler=%s", error.what());
    }
    // The update check's outcome is not needed; a download ends now, and a
    // versions text being read is left to its thread.
    update_center_.stop();
    core::get_logger().info("App beendet");
    icon->stop();
    // Not QCoreApplication::quit: it first asks every window to close, and
    // the windows only hide, so it would give up. exit() ends every running
    // event loop, those of open message boxes and file dialogs too, whose
    // questions then count as declined. Queued, so that quitting works the
    // same before the main loop runs; like quit(), it does nothing when no
    // loop runs.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            if (QThread::currentThread()->loopLevel() > 0) {
                QCoreApplication::exit(0);
            }
        },
        Qt::QueuedConnection);
}

void TevloNewsWatcherApp::_queue_ui(core::UiQueue::Task task) { _ui_queue->push(std::move(task)); }

void TevloNewsWatcherApp::_drain_ui_queue() {
    if (ui_queue_held_) {
        return;
    }
    _ui_queue->drain([] { core::get_logger().exception("UI-Aufgabe fehlgeschlagen | fehler=%s", core::current_error_text()); });
}

TevloNewsWatcherApp::QueueHold::QueueHold(TevloNewsWatcherApp& app) : app_(app) { app_.ui_queue_held_ = true; }

TevloNewsWatcherApp::QueueHold::~QueueHold() {
    app_.ui_queue_held_ = false;
    app_._drain_ui_queue();
}

int TevloNewsWatcherApp::_effective_requests_per_day() const {
    return settings::sanitize_requests_per_day(settings.requests_per_day);
}

int TevloNewsWatcherApp::_effective_timeline_entry_count() const {
    return settings::sanitize_timeline_entry_count(settings.timeline_entry_count);
}

bool TevloNewsWatcherApp::_effective_sound_enabled() const { return settings.sound_enabled; }

void TevloNewsWatcherApp::_open_url(const std::string& url) {
    const std::string address = text::trim(url);
    if (!text::is_web_address(address) || !QUrl(ui::qt_text(address), QUrl::StrictMode).isValid()) {
        core::get_logger().warning("Adresse nicht geoeffnet: kein Web-Link | url=%s", url);
        return;
    }
    if (!shell_->open_url(address)) {
        core::get_logger().warning("Browser konnte nicht gestartet werden | url=%s", url);
    }
}

void TevloNewsWatcherApp::_schedule_ui(int delay_ms, core::UiQueue::Task task) {
    timers_->schedule(delay_ms, std::move(task));
}

std::chrono::local_seconds TevloNewsWatcherApp::_now_seconds() const {
    return std::chrono::floor<std::chrono::seconds>(clock_->now());
}

}  // namespace tevlo::app
