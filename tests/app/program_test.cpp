/*
 * Runs the built program as a separate process and judges it from outside: by exit status, output,
 * log, settings and data files. Each test has its own temporary home, which start() passes on
 * through environment variables, so the paths the fixture reads are the ones the program writes.
 * The site address is passed on the same way and must be set before start(); it is a refused port
 * unless a test puts the address of a running DemoSite there. Since the processes share nothing
 * with the test but files, pipes and signals, progress is followed by polling the log.
 */
#include "core/command_line.h"
#include "platform/linux/desktop_entry.h"
#include "support/http_test_server.h"
#include "support/log_tail.h"
#include "support/sound_config.h"
#include "support/temp_home.h"
#include "support/text_files.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <fstream>

namespace tevlo::app {
namespace {

namespace fs = std::filesystem;
using testing::last_record;
using testing::lines_of;
using testing::read_file;

// The built program, started as a user would start it, in a home of its own.
class ProgramTest : public ::testing::Test {
protected:
    // Must stay declared before the two paths below, because members are initialised in this order
    // and both paths are built from it.
    testing::TempHome home;
    fs::path log_file = home.path() / ".tevlo-news-watcher" / "logs" / "tevlo-news-watcher.log";
    fs::path hive_file = home.config_dir() / "TevloSoftware" / "registry.json";

    // Tests stay silent unless one records what is said.
    ProgramTest() { testing::silence_sound(home.path()); }

    // The site the program watches; a closed port unless a test starts the demo site.
    std::string site_url = "http://127.0.0.1:" + std::to_string(tevlo::testing::refused_port()) + "/";

    // Reads site_url at the moment of the call, so a later change does not reach a running
    // process. The fatal check at the end only leaves this function; the calling test goes on.
    void start(QProcess& process, const QStringList& arguments = {}, const QString& program = TEVLO_PROGRAM_PATH) {
        // Begins with the surrounding environment, so that the program still finds what it needs
        // there, and then replaces the entries that would lead it to the real user's files or the
        // real site.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TEVLO_NEWS_BASE_URL", QString::fromStdString(site_url));
        environment.insert("TEVLO_MAKER_BASE_URL", QString::fromStdString(site_url));
        environment.insert("HOME", QString::fromStdString(home.path().string()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home.config_dir().string()));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.runtime_dir().string()));
        // Qt's offscreen platform needs no display, so the tests also run on a machine without a
        // desktop session.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.remove("LOCALAPPDATA");
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForStarted(30000));
    }

    struct Outcome {
        int status;
        std::string out;
        std::string err;
    };
    Outcome run(const QStringList& arguments) {
        QProcess process;
        start(process, arguments);
        // A timeout is recorded as a failure but does not stop the function. The process is then
        // killed when the QProcess goes out of scope.
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitCode(), process.readAllStandardOutput().toStdString(),
                process.readAllStandardError().toStdString()};
    }

    // Waits until the log holds `text` at least `times` times.
    bool wait_for_log(const std::string& text, int times = 1) {
        // 600 rounds with a pause of 50 ms give the program about 30 seconds. The log is read anew
        // in each round and counted from its beginning, so lines from earlier runs in the same
        // home count too; a test that starts the program twice must ask for the second occurrence.
        for (int i = 0; i < 600; ++i) {
            const std::string log = read_file(log_file);
            int found = 0;
            for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
            if (found >= times) return true;
            QThread::msleep(50);
        }
        return false;
    }
};

TEST_F(ProgramTest, RunsOnceEndsOnTerminationAndLeavesItsSettings) {
    QProcess first;
    start(first);
    ASSERT_TRUE(wait_for_log("Tray-Icon Start angefordert")) << read_file(log_file);
    // The site is a closed port: the first check, a second after the start, fails.
    ASSERT_TRUE(wait_for_log("Nächste Abfrage geplant")) << read_file(log_file);
    EXPECT_NE(read_file(log_file).find(" | WARNING | MainThread | Abruf fehlgeschlagen | status=offline | "
                                       "meldung=Keine Internetverbindung.\n"),
              std::string::npos);

    // Parsed while the first copy is still running, so the settings must reach the disk during the
    // run and not only at its end.
    const auto hive = nlohmann::json::parse(read_file(hive_file));
    EXPECT_EQ(hive["format"], "tevlo-registry-hive");
    EXPECT_EQ(hive["keys"]["Software\\TevloSoftware\\Tevlo News Watcher"].size(), 16U);
    // Taken after the first check has failed and the next one is planned, when the running copy
    // has nothing more to log for now. A line written later by either copy would break the
    // comparison with this text below.
    const std::string log = read_file(log_file);
    // rfind with position 0 looks only at the beginning, so this asks whether the file starts with
    // the UTF-8 byte order mark.
    EXPECT_EQ(log.rfind("\xEF\xBB\xBF", 0), 0U);
    EXPECT_NE(log.find(" | INFO | MainThread | App-Start | aktiv=True | autostart=True | sound=True | "
                       "abfragen_pro_tag=10\n"),
              std::string::npos)
        << log;

    // Kept to compare with the file after the second copy has ended; the comparison covers the
    // whole text, so even a rewrite with another order of keys would show.
    const std::string hive_before = read_file(hive_file);
    const Outcome second = run({});
    EXPECT_EQ(second.status, 0) << "a second copy ends at once while the first keeps running";
    EXPECT_EQ(read_file(hive_file), hive_before) << "a second copy changes nothing";
    EXPECT_EQ(read_file(log_file), log) << "a second copy writes no log line";

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30000));
    // Qt reports a process that dies from an unhandled signal as CrashExit. NormalExit with code 0
    // therefore means that the program caught SIGTERM and ended by its own path, which the last
    // log line confirms.
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    const std::string final_log = read_file(log_file);
    EXPECT_EQ(last_record(final_log), " | INFO | MainThread | App beendet");

    QProcess third;
    start(third);
    // Here false is the good result: the wait ran out after 1.5 seconds with the program still
    // alive. A copy that found the guard taken would have ended at once with status 0, as the
    // second one did.
    EXPECT_FALSE(third.waitForFinished(1500)) << "the guard was released, so a new start keeps running";
    third.terminate();
    EXPECT_TRUE(third.waitForFinished(30000));
}

TEST_F(ProgramTest, StartedThroughALinkTheAutostartRunsTheProgramFileItself) {
    // As the installation's link in bin/ starts it.
    const fs::path link = home.path() / "bin" / "tevlo-news-watcher";
    fs::create_directories(link.parent_path());
    fs::create_symlink(TEVLO_PROGRAM_PATH, link);
    const fs::path installed = home.data_dir() / "applications" / "tevlo-news-watcher.desktop";
    fs::create_directories(installed.parent_path());
    // The temporary stream closes at the end of this statement, so the entry is complete before
    // the program starts. It has no Exec line, which lets the comparison at the end tell a plain
    // copy from an entry the program wrote itself.
    std::ofstream(installed) << "[Desktop Entry]\nType=Application\nName=Tevlo News Watcher\n";

    QProcess tray;
    start(tray, {}, QString::fromStdString(link.string()));
    ASSERT_TRUE(wait_for_log("Tray-Icon Start angefordert")) << read_file(log_file);
    tray.terminate();
    ASSERT_TRUE(tray.waitForFinished(30000));

    const auto hive = nlohmann::json::parse(read_file(hive_file));
    // The program was started by the link's path, but the stored command must hold the resolved
    // path in quotes. If it held the link, the autostart would depend on the link staying in
    // place.
    EXPECT_EQ(hive["keys"]["Software\\Microsoft\\Windows\\CurrentVersion\\Run"]["Tevlo News Watcher"]["value"],
              "\"" + fs::canonical(TEVLO_PROGRAM_PATH).string() + "\"");
    // The autostart entry must equal the installed one byte for byte.
    EXPECT_EQ(read_file(home.config_dir() / "autostart" / "tevlo-news-watcher.desktop"), read_file(installed));
}

// Started from its build folder, where no installed entry can be copied.
TEST_F(ProgramTest, WithoutAnInstalledEntryTheAutostartEntryStartsTheProgramFileItself) {
    const fs::path link = home.path() / "bin" / "tevlo-news-watcher";
    fs::create_directories(link.parent_path());
    fs::create_symlink(TEVLO_PROGRAM_PATH, link);

    QProcess tray;
    start(tray, {}, QString::fromStdString(link.string()));
    ASSERT_TRUE(wait_for_log("Tray-Icon Start angefordert")) << read_file(log_file);
    tray.terminate();
    ASSERT_TRUE(tray.waitForFinished(30000));

    const std::string entry = read_file(home.config_dir() / "autostart" / "tevlo-news-watcher.desktop");
    // The line breaks on both sides make this match a whole Exec line, not a part of a longer one.
    // The path goes through the same quoting function as the program's entries, so special
    // characters in the build path do not upset the test.
    EXPECT_NE(entry.find("\nExec=" + platform::desktop_exec_value(fs::canonical(TEVLO_PROGRAM_PATH).string()) + "\n"),
              std::string::npos)
        << entry;
}

// The demo site, served on a free port for one test.
class DemoSite {
public:
    // Port 0 lets the system choose a free port, so the address is known only from the first line
    // the server prints. If nothing arrives within 30 seconds, the address stays empty, which the
    // tests check before they use it.
    DemoSite() {
        server_.start(TEVLO_DEMO_SERVER_PATH, {"--port", "0"});
        if (server_.waitForReadyRead(30000)) {
            url_ = server_.readLine().trimmed().toStdString();
        }
        // Publications are announced on the error channel.
        server_.setReadChannel(QProcess::StandardError);
    }
    // Waits after asking the server to end, because a QProcess destroyed while its process is
    // still running kills it.
    ~DemoSite() {
        server_.terminate();
        server_.waitForFinished(30000);
    }
    DemoSite(const DemoSite&) = delete;
    DemoSite& operator=(const DemoSite&) = delete;

    const std::string& url() const { return url_; }
    // One more article on top of the front page, the oldest card leaving it;
    // returns once the server says it has published it.
    bool publish() {
        ::kill(static_cast<pid_t>(server_.processId()), SIGUSR1);
        // Gathers what has arrived so far, since the announcement may come in several pieces and a
        // single read could hold only half of it. With 300 waits of at most 100 ms the method
        // gives up after about 30 seconds and returns false.
        QByteArray said;
        for (int wait = 0; wait < 300 && !said.contains("Neuer Artikel"); ++wait) {
            server_.waitForReadyRead(100);
            said += server_.readAllStandardError();
        }
        return said.contains("Neuer Artikel");
    }

private:
    QProcess server_;
    std::string url_;
};

TEST_F(ProgramTest, SelfTestReadsTheDemoSiteBesideTheTrayProgram) {
    DemoSite demo;
    ASSERT_FALSE(demo.url().empty());
    // Has to come before start(), which copies the address into the environment of the new
    // process.
    site_url = demo.url();
    QProcess tray;
    start(tray);
    ASSERT_TRUE(wait_for_log("Tray-Icon Start angefordert"));

    // A plain second start would end at once beside the running tray program; the self-test must
    // do its whole work there and leave the tray program running.
    const Outcome self_test = run({"--self-test", "--show-headlines"});
    EXPECT_EQ(self_test.status, 0) << self_test.err;
    std::string expected = read_file(fs::path(TEVLO_SOURCE_DIR) / "demo" / "expected-self-test.txt");
    // The server's port differs from run to run, so the expected text carries a placeholder of six
    // characters. Each pass replaces the first one left, and the loop ends when find() meets none.
    for (std::size_t at; (at = expected.find("{base}")) != std::string::npos;) {
        expected.replace(at, 6, demo.url());
    }
    const auto expected_lines = lines_of(expected);
    const auto actual_lines = lines_of(self_test.out);
    // Equal counts are required before the loop, which uses one index for both lists.
    ASSERT_EQ(actual_lines.size(), expected_lines.size()) << self_test.out;
    for (std::size_t i = 0; i < expected_lines.size(); ++i) {
        EXPECT_EQ(actual_lines[i], expected_lines[i]) << "line " << i + 1;
    }
    EXPECT_EQ(tray.state(), QProcess::Running);
    tray.terminate();
    EXPECT_TRUE(tray.waitForFinished(30000));
}

TEST_F(ProgramTest, ChecksTheSiteAndKeepsWhatItFound) {
    DemoSite demo;
    ASSERT_FALSE(demo.url().empty());
    site_url = demo.url();
    const fs::path data = home.path() / ".tevlo-news-watcher";

    QProcess first;
    start(first);
    // The home is new, so this is a first check with nothing stored to compare against. All 21
    // articles, 9 comments and 13 service entries are found, yet none counts as new.
    ASSERT_TRUE(wait_for_log("Abruf abgeschlossen")) << read_file(log_file);
    EXPECT_NE(read_file(log_file).find("Abruf abgeschlossen | manuell=False | status=active | artikel=21 | neue_artikel=0 | "
                                       "kommentare=9 | neue_kommentare=0 | service=13 | neue_service=0 | not_modified=False"),
              std::string::npos)
        << "the first check stores everything as read";
    EXPECT_TRUE(wait_for_log("Nächste Abfrage geplant | basis="));
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(30000));

    // What the program says goes to a file instead.
    const fs::path spoken = home.path() / "gesprochen.raw";
    testing::record_sound(home.path(), spoken);
    // Published while no program is running, so the second start must notice the article by
    // comparing the site with what the first run stored.
    ASSERT_TRUE(demo.publish());
    QProcess second;
    start(second);
    // The first run left one such line in the same log, hence the wait for the second.
    ASSERT_TRUE(wait_for_log("Abruf abgeschlossen", 2)) << read_file(log_file);
    // The tray's new state is logged a moment after the check's line.
    EXPECT_TRUE(
        wait_for_log(" | INFO | MainThread | Tray-Zustand | status=new | text=1 neuer Artikel bei Tevlo News\n"))
        << read_file(log_file);
    const std::string log = read_file(log_file);
    // 22 is the 21 stored articles plus the new one. The counts below must add up to the same
    // number: 21 stay in the settings and the one that left the front page goes to the archive.
    EXPECT_NE(log.find("artikel=22 | neue_artikel=1 | kommentare=9 | neue_kommentare=0"), std::string::npos) << log;
    // "Neue Nachrichten auf Tevlo News" lasts well over a second at 22050 samples of two bytes.
    for (int i = 0; i < 600 && (!fs::exists(spoken) || fs::file_size(spoken) < 50000); ++i) QThread::msleep(50);
    ASSERT_TRUE(fs::exists(spoken)) << "the new article was announced";
    // One second of sound takes 22050 * 2 = 44100 bytes, so 50000 bytes are about 1.1 seconds. The
    // upper limit, 264600 bytes, is six seconds.
    EXPECT_GT(fs::file_size(spoken), 50000U);
    EXPECT_LT(fs::file_size(spoken), 6U * 22050U * 2U);
    EXPECT_EQ(read_file(log_file).find("Sprachausgabe fehlgeschlagen"), std::string::npos);
    second.terminate();
    ASSERT_TRUE(second.waitForFinished(30000));

    const auto hive = nlohmann::json::parse(read_file(hive_file));
    const auto& values = hive["keys"]["Software\\TevloSoftware\\Tevlo News Watcher"];
    // The settings value is itself a string holding JSON, so it needs a second parse after that of
    // the hive file.
    const auto articles = nlohmann::json::parse(values["ArticlesJson"]["value"].get<std::string>());
    ASSERT_EQ(articles.size(), 21U) << "only current articles are kept in the settings";
    EXPECT_FALSE(articles[0]["read"]) << "the new article on top is unread";
    EXPECT_TRUE(articles[1]["read"]);
    EXPECT_EQ(values["InstallStatSent"]["value"], 1);
    EXPECT_FALSE(values["NewsEtag"]["value"].get<std::string>().empty());

    const auto archive = nlohmann::json::parse(read_file(data / "archivierte-eintraege.json"));
    ASSERT_EQ(archive["articles"].size(), 1U);
    EXPECT_EQ(archive["articles"][0]["title"], "Bürgermeisterin Jensen zieht Bilanz der Saison");
    EXPECT_EQ(archive["articles"][0]["archived"], true);
    // 19 characters is the length of a date and time in the form YYYY-MM-DDTHH:MM:SS, without
    // fractions or a zone.
    EXPECT_EQ(archive["articles"][0]["archived_iso"].get<std::string>().size(), 19U);

    const auto times = nlohmann::json::parse(read_file(data / "entry-times.json"));
    EXPECT_EQ(times["schema"], 1);
    // The first check counted 21 + 9 + 13 = 43 entries, so at least 40 means that all three kinds
    // are recorded and not the articles alone.
    EXPECT_GE(times["entries"].size(), 40U);
}

TEST_F(ProgramTest, AKillAtAnyMomentLeavesWholeFiles) {
    DemoSite demo;
    ASSERT_FALSE(demo.url().empty());
    site_url = demo.url();
    const fs::path data = home.path() / ".tevlo-news-watcher";
    // The delays crowd around 1000 ms because the first check begins about a second after the
    // start, and the files are written in its wake. The earlier ones hit the start itself. All
    // rounds share one home, so later rounds begin with what a killed one left behind.
    for (const int after_ms : {50, 300, 900, 1000, 1030, 1060, 1100, 1200}) {
        // Gives each round a new article, so that its check has something to store.
        ASSERT_TRUE(demo.publish());
        QProcess program;
        start(program);
        QThread::msleep(static_cast<unsigned long>(after_ms));
        ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
        ASSERT_TRUE(program.waitForFinished(30000));
        for (const fs::path& file : {hive_file, data / "archivierte-eintraege.json", data / "entry-times.json"}) {
            // An early kill may come before a file was first written. A missing file is therefore
            // accepted, a cut-off one is not.
            if (fs::exists(file)) {
                // accept() returns false for broken JSON instead of throwing, so the file name and
                // delay still reach the message. An empty file fails as well.
                EXPECT_TRUE(nlohmann::json::accept(read_file(file))) << file << " after " << after_ms << " ms";
            }
        }
    }
}

TEST_F(ProgramTest, SelfTestWithoutTheSiteFailsOfflineAtOnce) {
    const Outcome self_test = run({"--self-test"});
    EXPECT_EQ(self_test.status, 1);
    // The settings part is printed before the site is asked, so it appears in full although the
    // check fails. The reason goes to the error channel only.
    EXPECT_EQ(self_test.out,
              "App: Tevlo News Watcher 2026.06.05.2\nSound aktiv: True\nAbfragen pro Tag: 10\nAlles-Neue-Limit: 30\n");
    EXPECT_EQ(self_test.err, "Keine Internetverbindung.\n");
}

TEST_F(ProgramTest, WithoutTheEmblemTemplateTheProgramDoesNotStart) {
    // A copy of the program without its resources beside it.
    const fs::path program = home.path() / "bin" / "tevlo-news-watcher";
    fs::create_directories(program.parent_path());
    fs::copy_file(TEVLO_PROGRAM_PATH, program);
    QProcess copy;
    start(copy, {}, QString::fromStdString(program.string()));
    // The wait must end by itself: the program is expected to give up during its start, not to go
    // on without an icon.
    ASSERT_TRUE(copy.waitForFinished(10000));
    EXPECT_EQ(copy.exitCode(), 1);
    const std::string template_path = (program.parent_path() / "tevlo-umriss.png").string();
    EXPECT_EQ(copy.readAllStandardError().toStdString(),
              "Tevlo News Watcher: Symbolvorlage nicht gefunden: " + template_path + "\n");
    EXPECT_FALSE(fs::exists(hive_file)) << "nothing was loaded before the icon was drawn";

    // Starts the complete program in the same home. It could not reach the tray if the failed copy
    // had left its guard behind.
    QProcess installed;
    start(installed);
    EXPECT_TRUE(wait_for_log("Tray-Icon Start angefordert")) << "the guard was released";
    installed.terminate();
    EXPECT_TRUE(installed.waitForFinished(30000));
}

TEST_F(ProgramTest, FoldersThatCannotBeMadeEndTheStartWithAMessage) {
    const fs::path data = home.path() / ".tevlo-news-watcher";
    // Blocks the data folder itself and then each of two folders inside it, every time for a
    // normal start and for a self-test, which makes six rounds.
    for (const fs::path& blocker : {data, data / "logs", data / "fehlerberichte"}) {
        for (const QStringList& arguments : {QStringList{}, QStringList{"--self-test"}}) {
            SCOPED_TRACE(blocker.string() + " " + arguments.join(' ').toStdString());
            // Clears the blocker and whatever the round before created, so that exactly one path
            // is blocked each time.
            fs::remove_all(data);
            // Only the parent is created. The blocked path has to be free for the plain file
            // written next.
            fs::create_directories(blocker.parent_path());
            std::ofstream(blocker) << "eine Datei, kein Ordner";
            QProcess process;
            start(process, arguments);
            ASSERT_TRUE(process.waitForFinished(30000));
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "no crash, no abort";
            EXPECT_EQ(process.exitCode(), 1);
            // The message must name the very path that is blocked, not just the data folder above
            // it. Comparing the whole text also rules out other output on this channel.
            EXPECT_EQ(process.readAllStandardError().toStdString(),
                      "Tevlo News Watcher: Der Datenordner kann nicht angelegt werden: " + blocker.string() +
                          "\nBitte prüfen Sie, ob dort eine Datei gleichen Namens liegt oder die Schreibrechte "
                          "fehlen.\n");
        }
    }
}

TEST_F(ProgramTest, ADamagedDefaultScheduleStillStartsTheWatcher) {
    // A copy of the program whose profile of ten checks a day is damaged.
    const fs::path program = home.path() / "bin" / "tevlo-news-watcher";
    fs::create_directories(program.parent_path());
    fs::copy_file(TEVLO_PROGRAM_PATH, program);
    // The resources are copied along, since the program looks for them beside its own file and
    // would otherwise stop at the missing icon template. Working on a copy also keeps the damage
    // away from the build folder.
    fs::copy(fs::path(TEVLO_PROGRAM_PATH).parent_path() / "_internal", program.parent_path() / "_internal",
             fs::copy_options::recursive);
    const fs::path profile = program.parent_path() / "_internal" / "schedules" / "request_schedule_10.json";
    ASSERT_TRUE(fs::exists(profile));
    // Truncates the profile and leaves JSON that breaks off before the value of its last key, so
    // parsing must fail.
    std::ofstream(profile, std::ios::trunc) << "{\"requests_per_day\": 10, \"schedules\": ";

    QProcess watcher;
    start(watcher, {}, QString::fromStdString(program.string()));
    ASSERT_TRUE(wait_for_log("Zeitplan nicht lesbar | fehler="));
    EXPECT_TRUE(wait_for_log("App-Start | aktiv=True"));
    // The site is a refused port, so an offline result is the proof that a check was really
    // attempted without the profile.
    EXPECT_TRUE(wait_for_log("Abruf fehlgeschlagen | status=offline")) << "the first check ran";
    EXPECT_EQ(watcher.state(), QProcess::Running);
    watcher.terminate();
    ASSERT_TRUE(watcher.waitForFinished(30000));
    EXPECT_EQ(watcher.exitCode(), 0);
}

TEST_F(ProgramTest, UnknownArgumentsAreRefused) {
    // The second case shows that a valid option does not excuse a stray word after it.
    for (const QStringList& arguments : {QStringList{"--bogus"}, QStringList{"--self-test", "extra"}}) {
        const Outcome outcome = run(arguments);
        // Status 2 sets a wrong call apart from status 1, which the self-test gives when the site
        // cannot be reached.
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.err.find("Aufruf: tevlo-news-watcher"), std::string::npos) << outcome.err;
        EXPECT_TRUE(outcome.out.empty());
    }
}

// As command-line programs answer: on standard output, status 0, and before
// anything of the user's is made.
TEST_F(ProgramTest, HelpAndVersionAnswerOnStandardOutputAndTouchNothing) {
    // In the second case --help stands between --self-test and an unknown option and still wins.
    // Without it, --bogus alone would be refused with status 2.
    const struct {
        QStringList arguments;
        std::string out;
    } cases[] = {
        {{"--help"}, core::usage_text("tevlo-news-watcher")},
        {{"--self-test", "--help", "--bogus"}, core::usage_text("tevlo-news-watcher")},
        {{"--version"}, core::version_text()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Outcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, "");
        // Neither the data folder nor the settings file may exist afterwards, so the answer has to
        // come before the program prepares its folders.
        EXPECT_FALSE(fs::exists(home.path() / ".tevlo-news-watcher"));
        EXPECT_FALSE(fs::exists(hive_file));
    }
}

TEST_F(ProgramTest, ADamagedSettingsFileDoesNotStopTheProgram) {
    fs::create_directories(hive_file.parent_path());
    // Leaves a settings file that breaks off inside an open object, as an interrupted write might.
    std::ofstream(hive_file) << "{\"format\": \"tevlo-registry-hive\", \"keys\": {";
    const Outcome outcome = run({"--self-test"});
    // The output is compared in full, so the damaged file must not add a message of its own here.
    EXPECT_EQ(outcome.err, "Keine Internetverbindung.\n");
    EXPECT_NE(outcome.out.find("Abfragen pro Tag: 10\n"), std::string::npos);
    // The damaged file is kept under a second name, and a new one takes its place with the same 16
    // values that a first start writes.
    EXPECT_TRUE(fs::exists(hive_file.string() + ".corrupt"));
    EXPECT_EQ(nlohmann::json::parse(read_file(hive_file))["keys"]["Software\\TevloSoftware\\Tevlo News Watcher"].size(),
              16U);
}

}  // namespace
}  // namespace tevlo::app
