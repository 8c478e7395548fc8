/*
 * Opens the help, FAQ, release notes and info texts by menu command and checks the windows that
 * appear. A test hands the command to the app through AppProbe, lets the queued UI work run and
 * looks the window up by its key, while the expected text is built separately with the guide
 * functions. One app lives through a whole test, so a window and its contents carry over from one
 * opening to the next. The recorded clipboard and the log come from the base fixture.
 */
#include "core/paths.h"
#include "guide/info_texts.h"
#include "support/app_fixture.h"
#include "ui/text_window.h"
#include "updates/version_catalog.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tevlo::app {
namespace {

class InfoDialogsTest : public AppTest {
protected:
    // The queue must be drained between the choice and the lookup, since the command's work is
    // queued and the window may not exist before it has run.
    ui::TextWindow* open(notify::MenuCommand command, const std::string& key) {
        AppProbe(*app).choose({.command = command});
        AppProbe(*app).drain_ui_queue();
        return AppProbe(*app).dialog_window(key);
    }

    std::unique_ptr<TevloNewsWatcherApp> app = make_app();
};

TEST_F(InfoDialogsTest, EachMenuItemOpensItsTextUnderItsTitle) {
    const std::string versions = updates::load_versions_text(core::_resource_path(core::VERSIONS_FILENAME));
    ASSERT_FALSE(versions.empty()) << "the test program's resources carry the versions text";
    const struct {
        notify::MenuCommand command;
        std::string key;
        std::string title;
        QSize size;
        std::string text;
    } dialogs[] = {
        {notify::MenuCommand::help, "help", "Tevlo News Watcher - Hilfe zur Bedienung", {760, 560}, guide::help_text()},
        {notify::MenuCommand::faq, "faq", "Tevlo News Watcher - FAQ", {760, 560}, guide::faq_text()},
        {notify::MenuCommand::release_notes, "release-notes", "Tevlo News Watcher - Release-Hinweise", {780, 560},
         guide::release_notes_text(versions, core::site().APP_WEBSITE)},
        {notify::MenuCommand::info, "info", "Tevlo News Watcher - Info", {720, 500},
         guide::info_text({std::string(core::SUPPORT_EMAIL()), core::site().APP_WEBSITE, core::site().NEWS_WEBSITE})},
    };
    for (const auto& each : dialogs) {
        SCOPED_TRACE(each.key);
        ui::TextWindow* window = open(each.command, each.key);
        // Stops the test here when no window came up, because the checks below go through the
        // pointer.
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle().toStdString(), each.title);
        EXPECT_EQ(window->size(), each.size);
        EXPECT_EQ(window->minimumSize(), QSize(560, 360));
        EXPECT_EQ(window->text().toStdString(), each.text);
        EXPECT_NE(window->button("Text kopieren"), nullptr);
    }
    // The loop compares with text built from the same versions file, so this adds one fixed line
    // that must come out of that file. The window is looked up without being opened again.
    EXPECT_NE(AppProbe(*app).dialog_window("release-notes")->text().toStdString().find("2026.06.05.2 - Wartung\n"),
              std::string::npos);
}

TEST_F(InfoDialogsTest, OpeningAgainShowsTheSameWindowWithoutBuildingTheTextAnew) {
    ui::TextWindow* first = open(notify::MenuCommand::info, "info");
    ASSERT_NE(first, nullptr);
    // A mark the text would lose if it were built again.
    first->set_text(first->text() + "Notiz");
    first->close_button().click();
    EXPECT_FALSE(first->isVisible());

    // The same pointer shows that the window was reused, and the mark at the end shows that its
    // text was left alone.
    EXPECT_EQ(open(notify::MenuCommand::info, "info"), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->text().endsWith("Notiz"));

    first->close();  // the title bar's close only hides it too
    EXPECT_EQ(open(notify::MenuCommand::info, "info"), first);
    EXPECT_TRUE(first->isVisible());
}

TEST_F(InfoDialogsTest, TextKopierenPutsTheTextOnTheClipboardAndSurvivesAFailingClipboard) {
    ui::TextWindow* faq = open(notify::MenuCommand::faq, "faq");
    ASSERT_NE(faq, nullptr);
    faq->button("Text kopieren")->click();
    // The recorder keeps one element per copied text, so one click must leave exactly one.
    EXPECT_EQ(prompts->clipboard, std::vector<std::string>{guide::faq_text()});

    prompts->clipboard_fails = true;
    faq->button("Text kopieren")->click();
    // The failed copy adds no element, so the count stays at 1 from the first click.
    EXPECT_EQ(prompts->clipboard.size(), 1U);
    EXPECT_TRUE(log.logged("WARNING",
                           "Zwischenablage nicht verfügbar | fehler=Zwischenablage belegt"))
        << log.text();
    EXPECT_TRUE(faq->isVisible());
}

TEST_F(InfoDialogsTest, TheShippedReleaseNotesShowNoBarAndCallTheListByItsName) {
    // A bar after the second one of a line stays in the description, so the
    // shipped text must hold none there.
    const std::vector<updates::VersionEntry> entries =
        updates::parse_versions_text(updates::load_versions_text(core::_resource_path(core::VERSIONS_FILENAME)));
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(entries.empty());
    for (const updates::VersionEntry& entry : entries) {
        EXPECT_EQ(entry.description.find('|'), std::string::npos) << entry.version << ": " << entry.description;
    }
    const std::string shown = open(notify::MenuCommand::release_notes, "release-notes")->text().toStdString();
    EXPECT_EQ(shown.find('|'), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Schlagzeilenfenster"), std::string::npos) << "the list is called \"Alles Neue\"";
    EXPECT_NE(shown.find("Tray-Symbol, die Liste \"Alles Neue\" und Sound-Erinnerung"), std::string::npos) << shown;
}

}  // namespace
}  // namespace tevlo::app
