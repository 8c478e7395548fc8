/*
 * Drives the making of a problem report inside the test process, with prompts and shell replaced
 * by recorders whose answers the tests set beforehand. report_issue() asks first, then writes a
 * ZIP file and a mail file into the report folder and tries one way after another to open a mail
 * program. The tests read the outcome from the recorded requests, the folder and the log. Answers
 * must be set after make_app() and before report_issue().
 */
#include "core/paths.h"
#include "report/support_mail.h"
#include "support/app_fixture.h"
#include "support/text_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tevlo::app {
namespace {

namespace fs = std::filesystem;

class ReportTest : public AppTest {
protected:
    // Lists bare file names. The error code takes the place of an exception when the folder does
    // not exist, and the loop then runs zero times, so a missing folder and an empty one both give
    // an empty list.
    std::vector<fs::path> report_files() const {
        std::vector<fs::path> files;
        std::error_code missing;
        for (const auto& entry : fs::directory_iterator(core::_resolve_app_data_dir() / core::REPORT_DIRNAME, missing)) {
            files.push_back(entry.path().filename());
        }
        // A directory is listed in no fixed order. After sorting, two names that differ only in
        // their ending come with .eml before .zip, which the tests use as index 0 and 1.
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST_F(ReportTest, AnsweringNoWritesNothing) {
    auto app = make_app();
    prompts->yes_answer = false;
    app->report_issue();
    ASSERT_EQ(prompts->questions.size(), 1U);
    EXPECT_TRUE(prompts->questions[0].starts_with("Es wird jetzt ein Fehlerbericht vorbereitet.\n\nAblauf:\n1. "));
    EXPECT_TRUE(prompts->questions[0].ends_with("\n\nSoll jetzt fortgefahren werden?"));
    EXPECT_TRUE(log.logged("INFO", "Fehlerbericht abgebrochen | grund=anwender"));
    EXPECT_TRUE(report_files().empty());
    // No route was tried either, so the refusal stopped the process before its last step.
    EXPECT_TRUE(shell->requests.empty());
}

TEST_F(ReportTest, TheFilesAreWrittenAndTheFirstRouteThatOpensAMailProgramWins) {
    // Each row sets which ways succeed and lists the requests expected until one does. In the
    // "mailto" row the file, the program and the mail command fail in turn and the link works,
    // giving four requests. In the "xdg-email" row no Thunderbird is found, so "program" is
    // missing from the list although programs could be started.
    const struct {
        const char* route;
        bool files_open;
        bool thunderbird_found;
        bool programs_start;
        bool mails_compose;
        bool links_open;
        std::vector<std::string> requests;
    } cases[] = {
        {"eml", true, true, true, true, true, {"file"}},
        {"thunderbird", false, true, true, true, true, {"file", "program"}},
        {"xdg-email", false, false, true, true, true, {"file", "mail"}},
        {"mailto", false, true, false, false, true, {"file", "program", "mail", "link"}},
        {"manuell", false, false, false, false, false, {"file", "mail", "link"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        // Each round reads its log lines through a tail of its own, so the check of the route
        // below looks at this case.
        const testing::LogTail case_log;
        auto app = make_app();
        prompts->yes_answer = true;
        shell->files_open = c.files_open;
        shell->programs_start = c.programs_start;
        shell->mails_compose = c.mails_compose;
        shell->links_open = c.links_open;
        if (c.thunderbird_found) {
            shell->thunderbird = "/usr/bin/thunderbird";
        }
        app->report_issue();

        // Compares the whole list, so a route tried too often, in another order or after a success
        // fails the case. Each round therefore relies on starting with an empty record.
        EXPECT_EQ(shell->requests, c.requests);
        const fs::path folder = core::_resolve_app_data_dir() / core::REPORT_DIRNAME;
        const std::vector<fs::path> files = report_files();
        // Both files are indexed below, so any other count ends the test here.
        ASSERT_EQ(files.size(), 2U);
        const fs::path zip = folder / files[1];
        EXPECT_EQ(files[0], "tevlo-news-watcher-fehlerbericht-20261215-090500.eml");
        EXPECT_EQ(files[1], "tevlo-news-watcher-fehlerbericht-20261215-090500.zip");
        // The path is copied on every route, not only when the user has to attach the file by
        // hand.
        EXPECT_EQ(prompts->clipboard, std::vector<std::string>{zip.string()});
        EXPECT_TRUE(case_log.logged("INFO", "Fehlerbericht erstellt | pfad=" + zip.string() + " | mailclient=" +
                                                c.route));
        // This and the next three blocks look at the arguments of a route only if it was reached.
        // Whether it should have been reached is already settled by the comparison of the
        // requests.
        if (!shell->opened_files.empty()) {
            EXPECT_EQ(shell->opened_files[0], folder / files[0]);
        }
        if (!shell->started.empty()) {
            EXPECT_EQ(shell->started[0].first, "/usr/bin/thunderbird");
            EXPECT_EQ(shell->started[0].second,
                      (std::vector<std::string>{"-compose", report::compose_argument(
                                                                "support@tevlo-software.example",
                                                                "Fehlerbericht Tevlo News Watcher",
                                                                report::support_mail_body_text(), zip)}));
        }
        if (!shell->mails.empty()) {
            EXPECT_EQ(shell->mails[0].attachment, zip);
            EXPECT_EQ(shell->mails[0].subject, "Fehlerbericht Tevlo News Watcher");
        }
        if (!shell->opened_links.empty()) {
            EXPECT_EQ(shell->opened_links[0],
                      report::mailto_link("support@tevlo-software.example", "Fehlerbericht Tevlo News Watcher",
                                          report::mailto_body_text(zip)));
        }
        // The route is a plain char pointer, so one side is made a std::string to compare the text
        // and not the addresses.
        if (c.route == std::string("manuell")) {
            EXPECT_EQ(prompts->warnings,
                      std::vector<std::string>{"Es konnte kein E-Mail-Programm automatisch geöffnet werden.\n\n"
                                               "Bitte erstellen Sie die E-Mail manuell und hängen Sie die ZIP-Datei "
                                               "an.\n\nZIP-Datei:\n" + zip.string() +
                                               "\n\nDer Pfad wurde zusätzlich in die Zwischenablage kopiert."});
        } else {
            EXPECT_TRUE(prompts->warnings.empty());
        }
        // The app goes first and the folder after it, so the next round starts without report
        // files. Leftovers would upset its count of two.
        app.reset();
        fs::remove_all(folder);
    }
}

TEST_F(ReportTest, TrayCommandsChosenWhileTheReportIsMadeWaitForIt) {
    auto app = make_app();
    prompts->yes_answer = true;
    // Makes the ways to a mail program fail, so that the manual route would be reached and its box
    // could appear.
    shell->files_open = shell->mails_compose = shell->links_open = false;
    // Chosen while the progress window lets its redraws through.
    prompts->while_copying = [&] {
        AppProbe(*app).choose({.command = notify::MenuCommand::toggle_sound});
        AppProbe(*app).choose({.command = notify::MenuCommand::quit});
    };
    // Both commands arrive during this call, from the clipboard step, and have run by the time the
    // log is read below.
    app->report_issue();

    const std::string text = log.text();
    const auto made = text.find("Fehlerbericht erstellt | pfad=");
    const auto toggled = text.find("Einstellung geändert | SoundEnabled=");
    const auto ended = text.find("App beendet");
    ASSERT_NE(made, std::string::npos);
    ASSERT_NE(toggled, std::string::npos) << "the commands ran once the report was made";
    // Positions in the log stand for the order of events: first the finished report, then the
    // sound setting, then the end of the app. The commands must also keep the order in which they
    // were chosen.
    EXPECT_LT(made, toggled);
    EXPECT_LT(toggled, ended);
    EXPECT_TRUE(prompts->warnings.empty()) << "after \"Beenden\" the manual route's box is not shown";
}

TEST_F(ReportTest, AReportThatCannotBeWrittenIsShownAndLogged) {
    auto app = make_app();
    prompts->yes_answer = true;
    // A file where the report folder belongs.
    fs::remove_all(core::_resolve_app_data_dir() / core::REPORT_DIRNAME);
    // A plain file with the folder's name prevents the folder from being created, so writing the
    // report must fail.
    std::ofstream(core::_resolve_app_data_dir() / core::REPORT_DIRNAME) << "x";
    app->report_issue();
    ASSERT_EQ(prompts->errors.size(), 1U);
    EXPECT_TRUE(prompts->errors[0].starts_with("Der Fehlerbericht konnte nicht erstellt werden.\n")) << prompts->errors[0];
    EXPECT_NE(log.text().find(" | ERROR | MainThread | Fehlerbericht fehlgeschlagen\n"), std::string::npos);
    // The failure ends the process before any mail program is asked for, since there is no file to
    // attach.
    EXPECT_TRUE(shell->requests.empty());
    // Frees the path again, so that the blocking file does not outlast the test.
    fs::remove(core::_resolve_app_data_dir() / core::REPORT_DIRNAME);
}

}  // namespace
}  // namespace tevlo::app
