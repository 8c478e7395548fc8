/*
 * Checks the diagnostics, checksum and log windows by opening them through the app, pressing their
 * buttons by label and reading their text. Message boxes and the clipboard are replaced by
 * `prompts`, which records what would have been shown or copied. The diagnostics and log texts are
 * there as soon as the window opens, whereas the checksum report is computed on another thread and
 * needs the event loop to run before it appears. A window pointer stays valid after a close,
 * because closing hides the window and reopening shows the same one.
 */
#include "core/paths.h"
#include "platform/known_folders.h"
#include "support/app_fixture.h"
#include "ui/text_window.h"

#include <QCoreApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fstream>

namespace tevlo::app {
namespace {

namespace fs = std::filesystem;

class SupportWindowsTest : public AppTest {
protected:
    static std::string text_of(ui::TextWindow* window) { return window->text().toStdString(); }
    // Looks the button up by its visible text, so a changed label makes the test fail here with
    // the label in the message.
    static void click(ui::TextWindow* window, const char* label) {
        QPushButton* button = window->button(QString::fromUtf8(label));
        ASSERT_NE(button, nullptr) << label;
        button->click();
    }
    // Runs the interface queue until the checksum report replaced the placeholder.
    static void wait_for_report(ui::TextWindow* window) {
        // Gives up after 30 s without failing by itself. The caller's checks on the text then
        // report what the window was still showing.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // These words occur in the finished report but not in the placeholder, so they tell the
        // two apart.
        while (text_of(window).find("Diese Seite zeigt") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            // The report is delivered to this thread's queue, so sleeping instead would never let
            // it in. Each turn is limited to 20 ms so that the deadline is looked at regularly.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
};

TEST_F(SupportWindowsTest, DiagnosticsShowTheStateOfNowAndItsButtonsWork) {
    auto app = make_app();
    app->show_diagnostics_window();
    ui::TextWindow* window = AppProbe(*app).diagnostics_window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Tevlo News Watcher - Diagnose / Reparatur");
    // Taken as a copy, so the clipboard can be compared with the text as it stood at the first
    // opening.
    const std::string first = text_of(window);
    EXPECT_TRUE(first.starts_with("Diagnose / Reparatur\n\nProgramm: Tevlo News Watcher\n")) << first;
    EXPECT_NE(first.find("- Letzter Nachrichtenabruf: noch keiner\n"), std::string::npos);
    EXPECT_NE(first.find("- Aktive Ressorts: news, jobs, homes, meetings, comments\n"), std::string::npos);
    EXPECT_NE(first.find("\nRegistry-Auszug:\nProgramm: Tevlo News Watcher\n"), std::string::npos);
    EXPECT_NE(first.find("Programmeinstellungen: HKCU\\Software\\TevloSoftware\\Tevlo News Watcher\n"),
              std::string::npos);

    click(window, "Text kopieren");
    ASSERT_EQ(prompts->clipboard.size(), 1U);
    EXPECT_EQ(prompts->clipboard[0] + "\n", first) << "the text without its final line feed";

    // Changed while the window is still showing the old text. After the close and the second
    // opening the new values must appear, the emptied topic list as "keine".
    AppProbe(*app).settings().last_check_iso = "2026-12-15T09:00:00";
    AppProbe(*app).settings().active_timeline_topics.clear();
    window->close();
    EXPECT_FALSE(window->isVisible());
    app->show_diagnostics_window();
    EXPECT_EQ(AppProbe(*app).diagnostics_window(), window) << "one window for the whole run";
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(text_of(window).find("- Letzter Nachrichtenabruf: 2026-12-15T09:00:00\n"), std::string::npos)
        << "reopening builds the text anew";
    EXPECT_NE(text_of(window).find("- Aktive Ressorts: keine\n"), std::string::npos);

    // Rewrites the autostart entry and reports it in a single information box; comparing the whole
    // list also shows that no other one came up.
    click(window, "Autostart reparieren");
    EXPECT_EQ(prompts->infos, std::vector<std::string>{"Autostart wurde aus der aktuellen App-Einstellung neu geschrieben."});
    click(window, "Fehlerbericht erstellen");
    ASSERT_EQ(prompts->questions.size(), 1U);
    EXPECT_TRUE(prompts->questions[0].starts_with("Es wird jetzt ein Fehlerbericht vorbereitet."));
}

TEST_F(SupportWindowsTest, ChecksumsArriveFromAThreadOfTheirOwn) {
    auto app = make_app();
    app->show_security_window();
    ui::TextWindow* window = AppProbe(*app).security_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Tevlo News Watcher - Sicherheit / Prüfsummen");
    // The window is up before any file was read: the report comes through the
    // interface queue, which has not run yet.
    EXPECT_EQ(text_of(window), "Sicherheit / Prüfsummen\n\nPrüfsummen werden berechnet ...");

    click(window, "Aktualisieren");
    // The refresh was asked for before the first report was delivered. The wait accepts whichever
    // report arrives first, since both have the same form.
    wait_for_report(window);
    const std::string text = text_of(window);
    // The running program is the test executable itself, so its path is asked from the platform
    // and the checksum after it is left open.
    EXPECT_NE(text.find("Aktuell laufende Programmdatei\nPfad: " + platform::executable_path().string() +
                        "\nSHA-256: "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Release-Setup\nPfad: "), std::string::npos);
    EXPECT_NE(text.find("VirusTotal-Protokoll:\n(kein lokales VirusTotal-Protokoll gefunden)\n"), std::string::npos);

    // A computation under way when the program goes is stopped, not awaited in full.
    click(window, "Aktualisieren");
    app.reset();
}

TEST_F(SupportWindowsTest, OnlyAFinishedChecksumReportIsCopied) {
    auto app = make_app();
    app->show_security_window();
    ui::TextWindow* window = AppProbe(*app).security_window();
    ASSERT_NE(window, nullptr);
    QPushButton* copy = window->button(QStringLiteral("Text kopieren"));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isEnabled()) << "while the checksums are computed";
    // Qt ignores click() on a disabled button, so this goes the user's way and must leave the
    // clipboard empty.
    copy->click();
    EXPECT_TRUE(prompts->clipboard.empty()) << "the placeholder is no report";

    wait_for_report(window);
    EXPECT_TRUE(copy->isEnabled());
    copy->click();
    ASSERT_EQ(prompts->clipboard.size(), 1U);
    EXPECT_TRUE(prompts->clipboard[0].starts_with("Sicherheit / Prüfsummen\n\nDiese Seite zeigt"))
        << prompts->clipboard[0];
    EXPECT_EQ(prompts->clipboard[0] + "\n", text_of(window)) << "the text without its final line feed";

    // Going back to the placeholder must also lock copying. The same button pointer serves for the
    // reopened window, because it is the same window.
    click(window, "Aktualisieren");
    EXPECT_FALSE(copy->isEnabled()) << "a new computation takes the report away again";
    window->close();
    app->show_security_window();
    EXPECT_FALSE(copy->isEnabled()) << "reopening computes anew";
}

TEST_F(SupportWindowsTest, TheLogWindowReadsTheLogFileAndNamesIt) {
    auto app = make_app();
    const fs::path file = core::log_file_path();
    // Removed just before the window opens, so that it meets a missing file and shows a sentence
    // instead of an empty page.
    fs::remove(file);
    app->show_log_window();
    ui::TextWindow* window = AppProbe(*app).log_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Tevlo News Watcher - Protokoll");
    EXPECT_EQ(window->caption().toStdString(), file.string());
    EXPECT_EQ(text_of(window), "Noch keine Protokolldatei vorhanden.");

    // The file begins with a UTF-8 byte order mark, which the window must not show. The literal is
    // split because a hex escape would go on into the digits of "2026". The unnamed stream is
    // closed at the end of the statement, so the line is on disk before the refresh.
    std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBF" "2026-12-15 09:05:00 | INFO | MainThread | Zeile mit ä\n";
    click(window, "Aktualisieren");
    EXPECT_EQ(text_of(window), "2026-12-15 09:05:00 | INFO | MainThread | Zeile mit ä\n");
    click(window, "Pfad kopieren");
    EXPECT_EQ(prompts->clipboard, std::vector<std::string>{file.string()});
    // A busy clipboard ends in a warning in the log; the click itself must still return normally.
    prompts->clipboard_fails = true;
    click(window, "Pfad kopieren");
    EXPECT_TRUE(log.logged("WARNING", "Zwischenablage nicht verfügbar | fehler=Zwischenablage belegt"));
}

}  // namespace
}  // namespace tevlo::app
