/*
 * Drives the setup wizard through an application object built by the fixture and checks what the
 * user sees, what is stored and what is logged. A test builds the app, opens the wizard by
 * advancing the fixture's timers after a start or by choosing the menu command, then works the
 * controls. The UI queue is drained before results are read, because opening and closing take
 * effect through it. Outcomes come from three places: the settings in memory, the registry hive
 * file and the log text.
 */
#include "support/app_fixture.h"
#include "ui/setup_wizard_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace tevlo::app {
namespace {

namespace fs = std::filesystem;
using platform::RegValue;
using testing::last_record;

// The fixture leaves `app` empty and each test calls make_app itself. A test can therefore prepare
// the hive file before the app reads it, or build several apps one after another.
class SetupWizardTest : public AppTest {
protected:
    // Asks the app anew at every call and gives null while no wizard is open. Tests use the null
    // both as "not opened yet" and as "closed again", so a pointer kept from an earlier call must
    // not be followed after a close.
    ui::SetupWizardWindow* wizard() { return AppProbe(*app).setup_wizard_window(); }
    // Runs the start, which plans its delayed steps, and leaves the loop at
    // once without quitting, so the test goes on with a running program.
    void start_and_leave_loop(bool show_headlines) {
        // Queued before start, because start runs the event loop and does not return until that
        // loop ends. The zero timer fires in the loop's first turn. The delayed steps stay planned
        // on `timers`, which move only when the test advances them.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        app->start(show_headlines);
    }
    // Takes the same way as a menu click. The drain belongs to it: callers use wizard() directly
    // afterwards.
    void open_from_menu() {
        AppProbe(*app).choose({.command = notify::MenuCommand::setup_wizard});
        AppProbe(*app).drain_ui_queue();
    }
    // Sets every box of the list, clearing those not in `ticked`, so the outcome does not depend
    // on which topics were ticked before.
    void set_topics(const core::TopicSet& ticked) {
        for (const core::Topic topic : core::TIMELINE_TOPICS) {
            wizard()->topic_box(topic).setChecked(ticked.contains(topic));
        }
    }
    // Opens the hive file afresh and so reads what reached the file, not what the app holds in
    // memory. An empty result means that the Run key has no autostart entry.
    std::optional<RegValue> run_value() {
        return platform::open_file_hive(hive_file, [](const std::string&) {})
            ->read_value(std::string(core::REGISTRY_RUN_KEY), std::string(core::AUTOSTART_VALUE_NAME));
    }

    std::unique_ptr<TevloNewsWatcherApp> app;
};

TEST_F(SetupWizardTest, AFirstStartOpensItBeforeTheHeadlinesAndClosingMarksItDone) {
    app = make_app();
    start_and_leave_loop(true);
    // Stops one millisecond short of the delay and then adds the last one, which pins the opening
    // to exactly SETUP_WIZARD_DELAY_MS.
    timers->advance(core::SETUP_WIZARD_DELAY_MS - 1);
    EXPECT_EQ(wizard(), nullptr);
    timers->advance(1);
    ASSERT_NE(wizard(), nullptr);
    EXPECT_TRUE(wizard()->isVisible());
    EXPECT_EQ(wizard()->windowTitle(), "Tevlo News Watcher - Ersteinrichtung");
    EXPECT_TRUE(log.logged("INFO", "Ersteinrichtung geöffnet | automatisch=True"));
    EXPECT_EQ(AppProbe(*app).headlines_window(), nullptr) << "the wizard comes first";
    // advance counts on from the time already reached, so the wizard's delay is subtracted and the
    // total comes to HEADLINES_DELAY_AFTER_WIZARD_MS.
    timers->advance(core::HEADLINES_DELAY_AFTER_WIZARD_MS - core::SETUP_WIZARD_DELAY_MS);
    ASSERT_NE(AppProbe(*app).headlines_window(), nullptr);
    EXPECT_TRUE(wizard()->isVisible()) << "the headlines window leaves the wizard open";
    // Window activation arrives as an event. Without this turn of the loop activeWindow could
    // still give the earlier state.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), wizard()) << "and in front";

    wizard()->close();  // the title bar's close
    AppProbe(*app).drain_ui_queue();
    EXPECT_EQ(wizard(), nullptr);
    // After the automatic opening a plain close counts as the answer. A wizard opened from the
    // menu leaves this flag alone when closed.
    EXPECT_TRUE(app->current_settings().setup_wizard_completed);
    EXPECT_EQ(stored("SetupWizardCompleted"), RegValue::dword(1));
    EXPECT_EQ(stored("IsActive"), RegValue::dword(1)) << "nothing else changes";
}

TEST_F(SetupWizardTest, QuittingWithTheWizardOpenEndsTheMainLoop) {
    app = make_app();
    open_from_menu();
    bool loop_stuck = false;
    // Bounded: a quit the wizard refuses would otherwise never return. Gone
    // with the test, so it cannot fire into a later one.
    QTimer guard;
    // The guard is declared after loop_stuck, which its handler captures by reference, so it is
    // destroyed first and the handler cannot outlive the flag.
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        loop_stuck = true;
        QCoreApplication::exit(1);
    });
    guard.start(10000);
    // Queued ahead of start so that the quit happens inside the running loop. That start returns
    // at all, with loop_stuck still false, is the proof that the quit ended it.
    QTimer::singleShot(0, [this] { app->quit_app(); });
    app->start(false);
    EXPECT_FALSE(loop_stuck);
    const std::string text = log.text();
    EXPECT_EQ(last_record(text), " | INFO | MainThread | App beendet")
        << "quitting does not close the wizard, which would count as the user's answer";
}

TEST_F(SetupWizardTest, ASecondStartWithTheWizardDoneOpensNone) {
    // Written before make_app, because the app has to find the flag when it loads its settings.
    platform::open_file_hive(hive_file, [](const std::string&) {})
        ->write_value(std::string(core::REGISTRY_APP_KEY), "SetupWizardCompleted", RegValue::dword(1));
    app = make_app();
    start_and_leave_loop(true);
    // This delay is the longer of the two, so the wizard's moment has passed as well when the
    // absence is checked.
    timers->advance(core::HEADLINES_DELAY_AFTER_WIZARD_MS);
    EXPECT_EQ(wizard(), nullptr);
    EXPECT_EQ(log.text().find("Ersteinrichtung geöffnet"), std::string::npos);
    EXPECT_NE(AppProbe(*app).headlines_window(), nullptr);
}

TEST_F(SetupWizardTest, OpenedFromTheMenuItShowsTheSettingsAndClosingChangesNothing) {
    app = make_app();
    // These changes are made in memory, which is enough: the wizard fills its controls from the
    // live settings when it opens.
    AppProbe(*app).settings().sound_enabled = false;
    AppProbe(*app).settings().requests_per_day = 37;  // shown as the option it counts as
    AppProbe(*app).settings().active_timeline_topics = {core::Topic::jobs, core::Topic::comments};
    open_from_menu();
    ASSERT_NE(wizard(), nullptr);
    EXPECT_TRUE(log.logged("INFO", "Ersteinrichtung geöffnet | automatisch=False"));
    EXPECT_EQ(wizard()->values(), (ui::SetupWizardValues{
                                      .is_active = true,
                                      .autostart_enabled = true,
                                      .sound_enabled = false,
                                      .requests_per_day = "35",
                                      .active_topics = {core::Topic::jobs, core::Topic::comments},
                                  }));
    // The 37 is mapped to an existing option, so the list must not have grown by an entry for it.
    EXPECT_EQ(wizard()->requests_box().count(), static_cast<int>(core::REQUESTS_PER_DAY_OPTIONS.size()));
    EXPECT_EQ(wizard()->topic_box(core::Topic::homes).text(), "Wohnungen");
    EXPECT_EQ(wizard()->autostart_box().text(), "Beim Anmelden starten") << "Windows is named on Windows only";

    ui::SetupWizardWindow* first = wizard();
    open_from_menu();
    EXPECT_EQ(wizard(), first) << "a second request raises the open window";
    // The automatic opening after a first start finds the window open.
    AppProbe(*app).show_setup_wizard_if_needed();
    EXPECT_EQ(wizard(), first);

    // The window's own button is used here, where the first-start test closes by the title bar.
    // Opened by hand, the wizard stays marked as not done, in memory and in the hive.
    wizard()->close_button().click();
    AppProbe(*app).drain_ui_queue();
    EXPECT_EQ(wizard(), nullptr);
    EXPECT_FALSE(app->current_settings().setup_wizard_completed);
    EXPECT_EQ(stored("SetupWizardCompleted"), RegValue::dword(0));
}

TEST_F(SetupWizardTest, SavingStoresTheChoicesAppliesAutostartAndClosesTheWindow) {
    // One row per complete save. The log and the stored JSON are expected in different orders:
    // news and jobs are logged as "jobs,news" but stored as ["news", "jobs"], so each has its own
    // column.
    const struct {
        const char* name;
        bool on;
        core::TopicSet topics;
        std::string topic_text;
        std::string topics_json;
    } cases[] = {
        {"alles aus, kein Ressort", false, {}, "", "[]"},
        {"alles an, zwei Ressorts", true, {core::Topic::news, core::Topic::jobs}, "jobs,news", "[\"news\", \"jobs\"]"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Covers the lines written in this round. With the whole log, the second round would also
        // find the first round's save line and the check for a single save would fail.
        const testing::LogTail case_log;
        app = make_app();
        // The opposite of what the wizard will save.
        AppProbe(*app).settings().is_active = !each.on;
        AppProbe(*app).settings().autostart_enabled = !each.on;
        AppProbe(*app).settings().sound_enabled = !each.on;
        // Brings the Run entry itself into the opposite state. In the "off" row it exists before
        // the save, so its absence afterwards shows that the save removed it.
        AppProbe(*app).apply_autostart(!each.on);
        open_from_menu();
        wizard()->active_box().setChecked(each.on);
        wizard()->autostart_box().setChecked(each.on);
        wizard()->sound_box().setChecked(each.on);
        wizard()->requests_box().setCurrentText("45");
        set_topics(each.topics);

        wizard()->save_button().click();
        // The second click comes before the queue is drained, while wizard() still returns the
        // window that was just saved.
        wizard()->save_button().click();
        AppProbe(*app).drain_ui_queue();

        EXPECT_EQ(wizard(), nullptr);
        EXPECT_EQ(stored("IsActive"), RegValue::dword(each.on ? 1 : 0));
        EXPECT_EQ(stored("AutostartEnabled"), RegValue::dword(each.on ? 1 : 0));
        EXPECT_EQ(run_value().has_value(), each.on) << "autostart is applied, not only stored";
        EXPECT_EQ(stored("SoundEnabled"), RegValue::dword(each.on ? 1 : 0));
        EXPECT_EQ(stored("RequestsPerDay"), RegValue::dword(45));
        EXPECT_EQ(stored("ActiveTimelineTopicsJson"), RegValue::text(each.topics_json));
        EXPECT_EQ(stored("SetupWizardCompleted"), RegValue::dword(1));
        // With everything off the line reads "aktiv=False | autostart=False | sound=False |
        // abfragen=45 | ressorts=" with nothing after the last equals sign.
        const std::string line = std::string("Ersteinrichtung gespeichert | aktiv=") + (each.on ? "True" : "False") +
                                 " | autostart=" + (each.on ? "True" : "False") + " | sound=" +
                                 (each.on ? "True" : "False") + " | abfragen=45 | ressorts=" + each.topic_text;
        EXPECT_TRUE(case_log.logged("INFO", line)) << case_log.text();
        const std::string text = case_log.text();
        // Equal first and last positions mean one occurrence. Two missing ones would be equal too,
        // which the logged check above rules out.
        EXPECT_EQ(text.find("Ersteinrichtung gespeichert"), text.rfind("Ersteinrichtung gespeichert"))
            << "a second click on Speichern saves nothing more";
        EXPECT_EQ(AppProbe(*app).scheduler().pending().has_value(), each.on)
            << "the next check follows the new settings";
        // The app goes before its hive file, so nothing of this round can write the file again and
        // the next round starts from defaults.
        app.reset();
        fs::remove(hive_file);
    }
}

TEST_F(SetupWizardTest, ADropDownTextThatIsNoNumberKeepsTheCurrentNumber) {
    // "viele", the empty text and "4,5" are no whole numbers and leave 35 standing. "13" is a
    // number and is stored as the option 15, and " +60 " shows that blanks and a plus sign are
    // accepted.
    const struct {
        std::string text;
        std::uint32_t stored_number;
    } cases[] = {{"viele", 35}, {"", 35}, {"4,5", 35}, {"13", 15}, {" +60 ", 60}};
    app = make_app();
    for (const auto& each : cases) {
        SCOPED_TRACE("'" + each.text + "'");
        // One app serves all rows, so the number is put back first; after the row "13" it would
        // otherwise be 15.
        AppProbe(*app).settings().requests_per_day = 35;
        open_from_menu();
        QComboBox& box = wizard()->requests_box();
        // Added as an item and chosen by position, which works for texts the list does not offer,
        // whether or not the box can be edited.
        box.addItem(QString::fromStdString(each.text));
        box.setCurrentIndex(box.count() - 1);
        wizard()->save_button().click();
        AppProbe(*app).drain_ui_queue();
        EXPECT_EQ(stored("RequestsPerDay"), RegValue::dword(each.stored_number));
    }
}

TEST_F(SetupWizardTest, AnAutostartThatCannotBeWrittenStopsTheSaveAndKeepsTheWindow) {
    app = make_app();
    open_from_menu();
    // Swapped once the app and the wizard are up, so loading and opening still work and the save
    // is what meets the unusable path.
    fs::remove(hive_file);
    fs::create_directory(hive_file);  // a folder in its place can be neither read nor replaced
    wizard()->active_box().setChecked(false);
    wizard()->autostart_box().setChecked(false);
    wizard()->sound_box().setChecked(false);

    wizard()->save_button().click();
    AppProbe(*app).drain_ui_queue();

    ASSERT_NE(wizard(), nullptr);
    EXPECT_TRUE(wizard()->isVisible());
    // The save goes through the fields in order and takes nothing back. Active and autostart,
    // handled before the stop, already hold the new value; sound comes later and keeps the old
    // one.
    const settings::AppSettings& now = app->current_settings();
    EXPECT_FALSE(now.is_active);
    EXPECT_FALSE(now.autostart_enabled);
    EXPECT_TRUE(now.sound_enabled) << "the save stopped at autostart";
    EXPECT_FALSE(now.setup_wizard_completed);
    // The comparison ends at "fehler=" because the text behind it comes from the failed write and
    // is not fixed here.
    EXPECT_TRUE(log.text().find(" | WARNING | MainThread | Ersteinrichtung: Autostart konnte nicht gesetzt werden "
                                "| fehler=") != std::string::npos)
        << log.text();
    EXPECT_EQ(log.text().find("Ersteinrichtung gespeichert"), std::string::npos);
    EXPECT_TRUE(prompts->errors.empty() && prompts->warnings.empty()) << "no message box";
}

}  // namespace
}  // namespace tevlo::app
