/*
 * Checks the tray icon and its menu, first as a lone TrayIcon with recording callbacks, then
 * inside a whole application from the fixture. The application tests follow one pattern: change
 * settings or trigger an action, refresh the visual state or drain the queue, then compare state,
 * icon picture, log and stored values. Blinking is driven by calling advance() on the timers, and
 * pending_delays() tells which of them are waiting. AppProbe opens the inner parts, so a test can
 * add entries or a fetch outcome without any download.
 */
#include "ui/icon_art.h"
#include "support/app_fixture.h"

#include <QAction>
#include <QActionGroup>
#include <QImage>
#include <QMenu>
#include <QPixmap>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tevlo::app {
namespace {

// Whether the tray shows the emblem drawn in `colour`.
bool shows_ring_colour(TevloNewsWatcherApp& app, const char* colour) {
    // Both sides go through a QIcon and come back as 64-pixel images, so the same conversions
    // apply to the expected and the shown picture and a plain comparison holds.
    const auto shown = [](const QIcon& icon) { return icon.pixmap(64, 64).toImage(); };
    return shown(AppProbe(app).tray().system_icon().icon()) ==
           shown(QIcon(QPixmap::fromImage(ui::create_tevlo_icon(AppProbe(app).icon_source(), colour))));
}

TEST(TrayIcon, LeftClickRunsTheDefaultItemAndItemsReportTheirChoice) {
    std::vector<notify::MenuChoice> chosen;
    std::vector<std::string> drawn_colours;
    ui::TrayIcon tray(
        core::APP_SLUG,
        [&](std::string_view colour) {
            // The callback notes every request to draw; a blank image is enough, since this test
            // looks at the calls and not at the pixels.
            drawn_colours.emplace_back(colour);
            return QImage(64, 64, QImage::Format_ARGB32);
        },
        [&](notify::MenuChoice choice) { chosen.push_back(choice); });
    tray.set_menu(notify::build_tray_menu({}));
    // Four changes between two colours lead to only two drawings, so the later ones reuse the
    // pictures already made.
    for (const char* colour : {"#FF1A1A", "#006BFF", "#FF1A1A", "#006BFF"}) tray.show_colour(colour);
    EXPECT_EQ(drawn_colours, (std::vector<std::string>{"#FF1A1A", "#006BFF"})) << "each picture is drawn once";
    EXPECT_EQ(tray.system_icon().objectName().toStdString(), "tevlo-news-watcher");

    // The four steps from here yield three choices: the left click maps to the default item, which
    // shows the headlines, and the context click reports nothing.
    emit tray.system_icon().activated(QSystemTrayIcon::Trigger);
    emit tray.system_icon().activated(QSystemTrayIcon::Context);
    find_action(tray.menu(), {"Abfragen pro Tag", "90 Abfragen pro Tag"})->trigger();
    find_action(tray.menu(), {"Beenden"})->trigger();
    // The number in a choice is 90 for the entry that offers 90 a day and 0 for the items without
    // a value.
    EXPECT_EQ(chosen, (std::vector<notify::MenuChoice>{{notify::MenuCommand::show_headlines, 0},
                                               {notify::MenuCommand::requests_per_day, 90},
                                               {notify::MenuCommand::quit, 0}}));

    // A menu already exists here, so set_menu() expects entries of the same shape; one fewer
    // raises logic_error.
    auto reshaped = notify::build_tray_menu({});
    reshaped.pop_back();
    EXPECT_THROW(tray.set_menu(reshaped), std::logic_error) << "the shape is fixed";
}

TEST(TrayIcon, SingleChoiceSubMenusAreRadioGroupsWhoseMarkFollowsTheData) {
    std::vector<notify::MenuChoice> chosen;
    ui::TrayIcon tray(
        core::APP_SLUG, [](std::string_view) { return QImage(64, 64, QImage::Format_ARGB32); },
        [&](notify::MenuChoice choice) { chosen.push_back(choice); });
    tray.set_menu(notify::build_tray_menu({}));
    const auto checked_texts = [](QMenu& menu) {
        std::vector<std::string> texts;
        for (const QAction* action : menu.actions()) {
            if (action->isChecked()) texts.push_back(action->text().toStdString());
        }
        return texts;
    };
    for (const char* title : {"Anzahl Einträge", "Abfragen pro Tag"}) {
        QMenu& sub = *find_action(tray.menu(), {title})->menu();
        // Asking the first entry for its group and comparing the group's list with the submenu's
        // shows that every entry belongs to it and that no other action does.
        const QActionGroup* group = sub.actions().constFirst()->actionGroup();
        ASSERT_NE(group, nullptr) << title;
        EXPECT_EQ(group->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive) << title;
        EXPECT_EQ(group->actions(), sub.actions()) << title;
    }
    // These switches are independent of one another, so a shared exclusive group, which would
    // allow one mark at most, must not exist.
    for (const char* title : {"Aktiv", "Autostart", "Sound bei neuen Einträgen"}) {
        const QAction* action = find_action(tray.menu(), {title});
        EXPECT_TRUE(action->isCheckable()) << title;
        EXPECT_EQ(action->actionGroup(), nullptr) << title;
    }

    QMenu& requests = *find_action(tray.menu(), {"Abfragen pro Tag"})->menu();
    // Qt flips a checkable action before it reports the trigger, so the unchanged marks checked
    // below mean the tray puts them back until set_menu() brings new data.
    find_action(tray.menu(), {"Abfragen pro Tag", "90 Abfragen pro Tag"})->trigger();
    find_action(tray.menu(), {"Autostart"})->trigger();
    EXPECT_EQ(chosen,
              (std::vector<notify::MenuChoice>{{notify::MenuCommand::requests_per_day, 90}, {notify::MenuCommand::toggle_autostart, 0}}));
    EXPECT_EQ(checked_texts(requests), std::vector<std::string>{"10 Abfragen pro Tag"})
        << "not before the data says so";
    EXPECT_TRUE(find_action(tray.menu(), {"Autostart"})->isChecked());

    // Same shape, new data: the mark moves from 10 to 90 requests, the entry count shows 6 and
    // autostart loses its mark.
    tray.set_menu(notify::build_tray_menu({.autostart_enabled = false, .requests_per_day = 90, .timeline_entry_count = 6}));
    EXPECT_EQ(checked_texts(requests), std::vector<std::string>{"90 Abfragen pro Tag"});
    EXPECT_EQ(checked_texts(*find_action(tray.menu(), {"Anzahl Einträge"})->menu()),
              std::vector<std::string>{"6 Einträge"});
    EXPECT_FALSE(find_action(tray.menu(), {"Autostart"})->isChecked());
}

using TrayTest = AppTest;

// A tray of 32 pixels, at ratio 1 or 2 (QT_SCALE_FACTOR=2): the emblem as
// drawn, never a smaller picture scaled up.
TEST_F(TrayTest, TheIconHoldsAPictureForATrayOf32PixelsAtRatioTwo) {
    auto app = make_app();
    const QIcon icon = AppProbe(*app).tray().system_icon().icon();
    const QImage emblem = ui::create_tevlo_icon(AppProbe(*app).icon_source(), "#006BFF");
    // QIcon scales pictures down but not up. A 32-pixel tray at ratio 2 needs 64 device pixels, so
    // a 64-pixel result proves that a picture of at least that size is stored.
    const QPixmap sharp = icon.pixmap(QSize(32, 32), 2.0);
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    EXPECT_EQ(sharp.size(), QSize(64, 64));
    EXPECT_EQ(sharp.toImage(), QIcon(QPixmap::fromImage(emblem)).pixmap(64, 64).toImage());
    EXPECT_EQ(icon.pixmap(QSize(32, 32), 1.0).size(), QSize(32, 32));
}

TEST_F(TrayTest, UnreadEntriesTurnTheIconRedAndItBlinksUntilTheLastIsRead) {
    auto app = make_app();
    EXPECT_EQ(app->tray_state(), core::TrayState::active);
    EXPECT_TRUE(shows_ring_colour(*app, "#006BFF"));
    EXPECT_TRUE(timers->pending_delays().empty()) << "no blinking while nothing is unread";

    // The probe writes straight into the settings, so a refresh has to follow before state, icon
    // and tooltip are compared.
    AppProbe(*app).settings().entries.articles.push_back(unread_article(1));
    AppProbe(*app).refresh_visual_state();
    EXPECT_EQ(app->tray_state(), core::TrayState::new_entries);
    EXPECT_TRUE(log.logged("INFO", "Tray-Zustand | status=new | text=1 neuer Artikel bei Tevlo News"));
    EXPECT_EQ(AppProbe(*app).tray().system_icon().toolTip().toStdString(),
              "Tevlo News Watcher | 1 neuer Artikel bei Tevlo News | 10 Abfragen/Tag");
    EXPECT_EQ(AppProbe(*app).headlines_status(), "1 neuer Artikel bei Tevlo News");

    std::vector<std::string> colours;
    // Each step reads the colour first and advances afterwards: red at the start, blue after one
    // interval, red after two, blue after three.
    for (int step = 0; step < 4; ++step) {
        colours.push_back(AppProbe(*app).current_tray_color());
        EXPECT_TRUE(shows_ring_colour(*app, colours.back().c_str())) << step;
        AppProbe(*app).refresh_visual_state();  // a refresh in between does not restart the rhythm
        timers->advance(core::TRAY_BLINK_INTERVAL_MS);
    }
    EXPECT_EQ(colours, (std::vector<std::string>{"#FF1A1A", "#006BFF", "#FF1A1A", "#006BFF"}));

    // The loop made four advances and so ended on red again; a fifth one gives blue.
    timers->advance(core::TRAY_BLINK_INTERVAL_MS);  // now in the blue phase
    AppProbe(*app).settings().entries.articles.front().read = true;
    AppProbe(*app).refresh_visual_state();
    EXPECT_EQ(app->tray_state(), core::TrayState::active);
    // The phase is back to on although the entry was read in the blue half, so stopping resets the
    // blinker instead of freezing it.
    EXPECT_TRUE(AppProbe(*app).blinker().phase_on());
    EXPECT_TRUE(timers->pending_delays().empty());
    EXPECT_TRUE(log.logged("INFO", "Tray-Zustand | status=active | text=Aktiv: keine neuen Einträge"));
    timers->advance(10 * core::TRAY_BLINK_INTERVAL_MS);
    EXPECT_TRUE(shows_ring_colour(*app, "#006BFF")) << "steady blue";
}

TEST_F(TrayTest, SwitchingOffAndFailedChecksOutrankUnreadEntries) {
    auto app = make_app();
    AppProbe(*app).settings().sound_enabled = false;  // no reminder timer among the tray's
    AppProbe(*app).settings().entries.articles.push_back(unread_article(1));
    // With an unread entry and a failed check both present, offline wins: a #111111 ring and no
    // blinking. The status text drops the final full stop of the message.
    AppProbe(*app).set_fetch_outcome(core::FetchStatus::offline, "Keine Internetverbindung.");
    AppProbe(*app).refresh_visual_state();
    EXPECT_EQ(app->tray_state(), core::TrayState::offline);
    EXPECT_EQ(app->tray_state_text(), "Keine Internetverbindung");
    EXPECT_TRUE(shows_ring_colour(*app, "#111111"));
    EXPECT_TRUE(timers->pending_delays().empty());

    // Switching off ranks above the failure in turn, and the new value is in the store at once as
    // 0.
    app->toggle_active();
    EXPECT_EQ(app->tray_state(), core::TrayState::inactive);
    EXPECT_TRUE(shows_ring_colour(*app, "#9098A3"));
    EXPECT_EQ(stored("IsActive"), platform::RegValue::dword(0));
    EXPECT_TRUE(timers->pending_delays().empty()) << "no check planned while switched off";

    app->toggle_active();
    EXPECT_EQ(app->tray_state(), core::TrayState::new_entries) << "switching on ends the stale failure at once";
    // The lists are compared whole, so a timer left over from before the two switches would fail
    // here.
    EXPECT_EQ(timers->pending_delays(), (std::vector<long long>{core::FIRST_CHECK_DELAY_MS, core::TRAY_BLINK_INTERVAL_MS}));
    EXPECT_TRUE(log.logged("INFO", "Einstellung geändert | IsActive=False"));
    EXPECT_TRUE(log.logged("INFO", "Einstellung geändert | IsActive=True"));
}

TEST_F(TrayTest, SwitchingOffDuringACheckLetsItFinishWithoutPlanningAnother) {
    auto app = make_app();
    AppProbe(*app).schedule_next_check(true);
    // Marks a check as under way while the planned timer still waits, so both can be watched
    // separately: switching off cancels the timer but leaves the running check alone.
    AppProbe(*app).scheduler().check_started();
    app->toggle_active();
    EXPECT_TRUE(timers->pending_delays().empty()) << "the planned check is cancelled";
    EXPECT_EQ(app->tray_state(), core::TrayState::inactive);

    // Applying the result is what ends the running check; the false passed here appears in the log
    // as manuell=False.
    AppProbe(*app).apply_fetch_result(news::NewsFetchResult{}, false);
    EXPECT_FALSE(AppProbe(*app).scheduler().check_running());
    EXPECT_NE(log.text().find("Abruf abgeschlossen | manuell=False"), std::string::npos) << "its result is applied";
    EXPECT_TRUE(timers->pending_delays().empty()) << "and no new check is planned";
    EXPECT_EQ(app->tray_state(), core::TrayState::inactive);
}

TEST_F(TrayTest, TheMenuIsBuiltOnceAndStaysOpenWhileTheIconBlinks) {
    auto app = make_app();
    AppProbe(*app).settings().entries.articles.push_back(unread_article(1));
    AppProbe(*app).refresh_visual_state();
    QMenu& menu = AppProbe(*app).tray().menu();
    // Pointers, not texts, are kept: a rebuilt menu would fail the later comparison even with
    // equal labels.
    const QList<QAction*> before = menu.actions();
    // find_action() is given the label without the stored count, though the item's full text goes
    // on after it.
    QAction* count_item = find_action(menu, {"Anzahl Einträge", "30 Einträge"});
    ASSERT_NE(count_item, nullptr);
    EXPECT_EQ(count_item->text().toStdString(), "30 Einträge (aktuell 1 gespeichert)");
    EXPECT_EQ(menu.defaultAction(), before.front());

    // popup() returns at once, so the test can go on while the menu is open.
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(menu.isVisible());
    AppProbe(*app).settings().entries.articles.push_back(unread_article(2));
    timers->advance(core::TRAY_BLINK_INTERVAL_MS);
    AppProbe(*app).refresh_visual_state();  // as after a check that found it
    timers->advance(2 * core::TRAY_BLINK_INTERVAL_MS);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.actions(), before) << "the same actions, updated in place";
    EXPECT_EQ(count_item->text().toStdString(), "30 Einträge (aktuell 2 gespeichert)");
    menu.hide();
}

TEST_F(TrayTest, MenuChoicesTakeEffectThroughTheQueueAndAreSavedAtOnce) {
    struct Case {
        std::vector<std::string> path;
        std::string log_line;
        std::string value_name;
        platform::RegValue stored_value;
        bool checked_after;
    };
    // All cases share one application, but each changes a different setting and so starts from its
    // default: both switches go from on to off, and the radio entries move from 10 to 15 and from
    // 30 to 6.
    const std::vector<Case> cases = {
        {{"Autostart"}, "Einstellung geändert | AutostartEnabled=False", "AutostartEnabled", platform::RegValue::dword(0),
         false},
        {{"Sound bei neuen Einträgen"}, "Einstellung geändert | SoundEnabled=False", "SoundEnabled",
         platform::RegValue::dword(0), false},
        {{"Abfragen pro Tag", "15 Abfragen pro Tag"}, "Einstellung geändert | RequestsPerDay=10 -> 15", "RequestsPerDay",
         platform::RegValue::dword(15), true},
        {{"Anzahl Einträge", "6 Einträge"}, "Einstellung geändert | TimelineEntryCount=30 -> 6", "TimelineEntryCount",
         platform::RegValue::dword(6), true},
    };
    auto app = make_app();
    for (const Case& c : cases) {
        QAction* action = find_action(AppProbe(*app).tray().menu(), c.path);
        ASSERT_NE(action, nullptr) << c.path.back();
        action->trigger();
        EXPECT_FALSE(log.logged("INFO", c.log_line)) << "menu callbacks only queue work";
        AppProbe(*app).drain_ui_queue();
        EXPECT_TRUE(log.logged("INFO", c.log_line)) << c.log_line;
        EXPECT_EQ(stored(c.value_name), c.stored_value) << c.value_name;
        EXPECT_EQ(action->isChecked(), c.checked_after) << c.path.back();
    }
    EXPECT_NE(log.text().find("Nächste Abfrage geplant | basis="), std::string::npos);
    EXPECT_NE(log.text().find("| profil=15 | halbfenster="), std::string::npos) << "planned anew with the new profile";
    EXPECT_FALSE(find_action(AppProbe(*app).tray().menu(), {"Abfragen pro Tag", "10 Abfragen pro Tag"})->isChecked());
    EXPECT_FALSE(find_action(AppProbe(*app).tray().menu(), {"Archiv", "Archiv leeren"})->isEnabled())
        << "nothing archived yet";
}

TEST_F(TrayTest, AHigherEntryCountThanStoredIsExplainedOncePerRun) {
    std::vector<std::string> first_run;
    {
        auto app = make_app();
        app->change_timeline_entry_count(100);
        EXPECT_TRUE(prompts->infos.empty()) << "nothing to explain while the timeline is empty";
        for (int number = 1; number <= 25; ++number) AppProbe(*app).settings().entries.articles.push_back(unread_article(number));
        // With 25 entries stored, 50 asks for more than there are and brings the notice. 100 does
        // so too, but this run has already shown it, and 10 lies below 25, so one notice remains.
        app->change_timeline_entry_count(50);
        app->change_timeline_entry_count(100);
        app->change_timeline_entry_count(10);
        EXPECT_TRUE(AppProbe(*app).scroll_to_top_requested());
        first_run = prompts->infos;
    }
    const std::string notice =
        "Aktuell sind 25 Einträge gespeichert. Eine höhere Anzeigezahl zeigt erst dann mehr, wenn auch mehr Einträge "
        "gespeichert sind.";
    EXPECT_EQ(first_run, std::vector<std::string>{notice});
    auto restarted = make_app();
    restarted->change_timeline_entry_count(50);
    EXPECT_EQ(prompts->infos, std::vector<std::string>{notice}) << "again in the next run";
}

}  // namespace
}  // namespace tevlo::app
