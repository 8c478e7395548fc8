// Under Wine the shell and Simple MAPI answer without showing anything, so
// these tests only check what can be seen: which program was started with
// which arguments.

#include "platform/shell.h"

#include "platform/atomic_file.h"
#include "platform/known_folders.h"
#include "platform/win/utf16.h"
#include "support/temp_folder.h"
#include "windows/child_process.h"
#include "windows/windows_support.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <nlohmann/json.hpp>

namespace tevlo::platform {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;

// The size is in bytes and includes the closing null: "ab" gives (2 + 1) * 2 = 6, and an empty
// text still 2. An empty name means the key's default value.
void set_text(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& value) {
    testing::put_registry_value(root, key, name, REG_SZ, value.c_str(),
                                static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// A key of the test's own with one text value, removed again with the object.
class OwnKey {
public:
    OwnKey(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& value)
        : root_(root), key_(key) {
        set_text(root, key, name, value);
    }
    // Deletes the key together with whatever lies below it. Objects made for a key and for one of
    // its subkeys go in reverse order, the subkey first.
    ~OwnKey() { RegDeleteTreeW(root_, key_.c_str()); }
    // A copy would delete the key while the other object still counts on it.
    OwnKey(const OwnKey&) = delete;
    OwnKey& operator=(const OwnKey&) = delete;

private:
    HKEY root_;
    std::wstring key_;
};

// Another text in a value that the system owns; the old text comes back.
class ReplacedText {
public:
    ReplacedText(HKEY root, const std::wstring& key, const std::wstring& value) : root_(root), key_(key) {
        wchar_t old[1024];
        DWORD size = sizeof old;
        // The old text has to be read before set_text overwrites it. The null name means the
        // default value, size is given in bytes, and RegGetValueW makes sure that a REG_SZ result
        // is terminated, so old can be taken as a plain C string.
        if (RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, old, &size) == ERROR_SUCCESS) {
            old_ = old;
        }
        set_text(root, key, L"", value);
    }
    ~ReplacedText() {
        if (old_) {
            set_text(root_, key_, L"", *old_);
        }
    }
    ReplacedText(const ReplacedText&) = delete;
    ReplacedText& operator=(const ReplacedText&) = delete;

private:
    HKEY root_;
    std::wstring key_;
    std::optional<std::wstring> old_;
};

// Lets the shell start this test program, or a copy of it, in a role that writes its process id,
// program path and arguments to a JSON file. The child learns the file's name from an environment
// variable it inherits, so record_to has to be set before anything is started. A test starts
// something, then calls recorded() to wait for the file and compare.
class WindowsShellTest : public ::testing::Test {
protected:
    // What the started child wrote down, once it has ended.
    nlohmann::json recorded() {
        if (!testing::wait_for_file(record)) {
            ADD_FAILURE() << "no child wrote its arguments down";
            return nlohmann::json::object();
        }
        const nlohmann::json written = nlohmann::json::parse(read_whole_file(record).value());
        // Removed at once, so that a test which starts several programs waits for the next record
        // and does not read this one again.
        fs::remove(record);
        // Its program file may lie in the test's folder, which goes next.
        if (HANDLE child = OpenProcess(SYNCHRONIZE, FALSE, written["pid"].get<DWORD>())) {
            WaitForSingleObject(child, 30000);
            CloseHandle(child);
        }
        return written;
    }
    // The last argument of CopyFileW lets it replace an existing file. The path comes back
    // unchanged, for comparison with the program path the child writes down.
    fs::path copy_of_test_program(const fs::path& to) {
        fs::create_directories(to.parent_path());
        EXPECT_TRUE(CopyFileW(testing::test_program().c_str(), to.c_str(), FALSE)) << to;
        return to;
    }
    std::vector<std::string> recorded_arguments() {
        const auto argv = recorded()["argv"].get<std::vector<std::string>>();
        // Skips the program and the role, so {program, role, url} leaves {url}. The minimum keeps
        // the start inside the list when fewer than two arguments arrived.
        return {argv.begin() + std::min<std::ptrdiff_t>(2, std::ssize(argv)), argv.end()};
    }

    // The members build on each other in this order: the record lies in folder, and the variable
    // names the record.
    testing::TempFolder folder;
    fs::path record = folder.path() / L"aufgezeichnet.json";
    ScopedEnv record_to{testing::ARGV_RECORD_VARIABLE, path_to_utf8(record)};
    std::unique_ptr<Shell> shell = open_system_shell();
};

TEST_F(WindowsShellTest, AStartedProgramGetsEveryArgumentAsItIs) {
    const fs::path program = copy_of_test_program(folder.path() / L"Pr\u00fcf Ordner" / L"aufzeichner.exe");
    // A Windows program gets one command line and splits it itself, so these are the texts that
    // quoting can spoil. An empty argument vanishes without quotes. "C:\Pfad mit\" needs quotes
    // for its space, and its last backslash must then be doubled or it would escape the closing
    // quote. In a\\"b the two backslashes become four, and a fifth escapes the quote.
    const std::vector<std::string> arguments = {
        testing::RECORD_ARGV_ROLE, "einfach", "mit Leerzeichen", "", "\"zitiert\"", "C:\\Pfad mit\\",
        "a\\\\\"b", "Jürgen 日本", "Tab\tda", "ende\\"};
    ASSERT_TRUE(shell->start_program(program, arguments));
    const nlohmann::json written = recorded();
    EXPECT_EQ(written["program"], path_to_utf8(program));
    // The program's own path comes first in argv, ahead of the arguments that were passed.
    std::vector<std::string> expected = {path_to_utf8(program)};
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(written["argv"].get<std::vector<std::string>>(), expected);
}

TEST_F(WindowsShellTest, AProgramWithoutAFolderIsFoundOnTheSearchPath) {
    const fs::path program = copy_of_test_program(folder.path() / L"bin" / L"tevlo-aufzeichner.exe");
    // The new folder goes in front of the old search path, which stays usable behind it.
    const ScopedEnv path("PATH", path_to_utf8(program.parent_path()) + ";" + env_text("PATH"));
    ASSERT_TRUE(shell->start_program(L"tevlo-aufzeichner.exe", {testing::RECORD_ARGV_ROLE, "gefunden"}));
    const nlohmann::json written = recorded();
    EXPECT_EQ(written["program"], path_to_utf8(program));
    EXPECT_EQ(written["argv"].back(), "gefunden");
}

TEST_F(WindowsShellTest, AMissingProgramIsNotStarted) {
    // Once with a full path and once with a bare name that has to be searched for; both must
    // report failure.
    EXPECT_FALSE(shell->start_program(folder.path() / L"fehlt.exe", {"x"}));
    EXPECT_FALSE(shell->start_program(L"tevlo-gibt-es-nicht.exe", {}));
}

TEST_F(WindowsShellTest, ThunderbirdIsFoundOnTheSearchPath) {
    const fs::path thunderbird = folder.path() / L"Mozilla Thunderbird" / L"thunderbird.exe";
    fs::create_directories(thunderbird.parent_path());
    // An empty file is enough, since the test only asks for the path and starts nothing.
    write_file_atomically(thunderbird, "");
    const ScopedEnv path("PATH", path_to_utf8(thunderbird.parent_path()) + ";" + env_text("PATH"));
    EXPECT_EQ(shell->find_thunderbird(), thunderbird);
}

// A scheme and a file type of the tests' own, opened by this test program.
TEST_F(WindowsShellTest, AddressesLinksAndFilesGoToTheRegisteredProgram) {
    // The shell puts what it opens in place of %1. The quotes around it keep a file name with a
    // space, such as the report below, together as one argument.
    const std::wstring command = L"\"" + testing::test_program().wstring() + L"\" " +
                                 win::widen(testing::RECORD_ARGV_ROLE) + L" \"%1\"";
    // The mere presence of a value called "URL Protocol" marks the key as an address scheme; its
    // text may be empty.
    const OwnKey scheme(HKEY_CLASSES_ROOT, L"tevlo-test", L"URL Protocol", L"");
    const OwnKey scheme_command(HKEY_CLASSES_ROOT, L"tevlo-test\\shell\\open\\command", L"", command);
    // A file type takes two steps: the extension names a class, and the class holds the command to
    // open it.
    const OwnKey type(HKEY_CLASSES_ROOT, L".tevlotest", L"", L"TevloTest.Datei");
    const OwnKey type_command(HKEY_CLASSES_ROOT, L"TevloTest.Datei\\shell\\open\\command", L"", command);

    // The percent escapes must arrive as written, not decoded to "Grüße"; the link further down
    // carries the same word unescaped and must not be escaped on the way.
    const std::string url = "tevlo-test://news.tevlo.example/artikel/?suche=Gr%C3%BC%C3%9Fe";
    ASSERT_TRUE(shell->open_url(url));
    EXPECT_EQ(recorded_arguments(), std::vector<std::string>{url});

    const std::string link = "tevlo-test:support@tevlo-software.example?subject=Grüße";
    ASSERT_TRUE(shell->open_link(link));
    EXPECT_EQ(recorded_arguments(), std::vector<std::string>{link});

    const fs::path file = folder.path() / L"Bericht J\u00fcrgen.tevlotest";
    write_file_atomically(file, "Inhalt");
    ASSERT_TRUE(shell->open_file(file));
    EXPECT_EQ(recorded_arguments(), std::vector<std::string>{path_to_utf8(file)});
}

TEST_F(WindowsShellTest, WithoutARegisteredProgramNothingOpens) {
    EXPECT_FALSE(shell->open_url("tevlo-unbekannt://news.tevlo.example/"));
    EXPECT_FALSE(shell->open_link("tevlo-unbekannt:x"));
    // Not valid UTF-8, so there is no wide address to give to the shell; the answer is false, not
    // an exception.
    EXPECT_FALSE(shell->open_url("\xff"));
}

// The system's default mail client is, for this test, a recorder of what
// Simple MAPI hands it (tests/windows/mapi_recorder.cpp).
class ComposeMailTest : public WindowsShellTest {
protected:
    void SetUp() override {
        if (!testing::running_under_wine()) {
            GTEST_SKIP() << "replacing the default mail client is for a throwaway Wine prefix";
        }
    }
    // Without a record the result is JSON null, so a mail that never arrived shows up as a failed
    // comparison and not as a parse error.
    nlohmann::json handed_over() {
        const std::optional<std::string> written = read_whole_file(mail_record);
        return written ? nlohmann::json::parse(*written) : nlohmann::json();
    }

    // Declared before record_mail, which passes this path to the recorder through the environment.
    fs::path mail_record = folder.path() / L"mail.json";
    ScopedEnv record_mail{"TEVLO_MAPI_RECORD", path_to_utf8(mail_record)};
    std::wstring client_key = L"Software\\Clients\\Mail\\Tevlo Test Mail";
    // Simple MAPI takes the default value of the Mail key as the name of a client and loads the
    // library that this client's DLLPath names. The client is therefore registered first and made
    // the default second; on the way out the old default returns before the client's key goes.
    OwnKey client{HKEY_LOCAL_MACHINE, client_key, L"DLLPath",
                  (testing::test_program().parent_path() / L"tevlo_mapi_recorder.dll").wstring()};
    ReplacedText default_client{HKEY_LOCAL_MACHINE, L"Software\\Clients\\Mail", L"Tevlo Test Mail"};
};

TEST_F(ComposeMailTest, TheMailClientGetsTheDraftWithItsAttachment) {
    const fs::path attachment = folder.path() / L"tevlo-fehlerbericht.zip";
    write_file_atomically(attachment, "PK");
    // The text mixes both kinds of line end on purpose: a lone \n has to become \r\n, while an
    // existing \r\n must not grow a second \r.
    ASSERT_TRUE(shell->compose_mail({"support@tevlo-software.example", "Fehlerbericht: Grüße aus Föhr",
                                     "Zeile eins\nZeile zwei\r\nZeile drei", attachment}));
    // The complete record, so an unexpected extra field fails too. Recipient class 1 is MAPI_TO,
    // the address carries its type in front as "SMTP:", and position 0xFFFFFFFF, that is -1, says
    // that the attachment has no place within the text.
    const nlohmann::json expected = {
        {"session", 0},
        {"window", 0},
        {"flags", 0x9},  // MAPI_DIALOG | MAPI_LOGON_UI
        {"subject", "Fehlerbericht: Grüße aus Föhr"},
        {"text", "Zeile eins\r\nZeile zwei\r\nZeile drei"},
        {"recipients",
         {{{"class", 1},
           {"name", "support@tevlo-software.example"},
           {"address", "SMTP:support@tevlo-software.example"}}}},
        {"files",
         {{{"path", path_to_utf8(attachment)}, {"name", "tevlo-fehlerbericht.zip"}, {"position", 0xFFFFFFFFU}}}},
    };
    EXPECT_EQ(handed_over(), expected);
}

TEST_F(ComposeMailTest, WithoutAnAttachmentNoFileIsNamed) {
    ASSERT_TRUE(shell->compose_mail({"support@tevlo-software.example", "Frage", "Text", {}}));
    // The recorder starts from an empty array, so a mail without files gives [] and a missing
    // record gives null, which does not pass.
    EXPECT_EQ(handed_over()["files"], nlohmann::json::array());
}

TEST_F(ComposeMailTest, AClientThatDeclinesIsReportedAsNotComposed) {
    const ScopedEnv declined("TEVLO_MAPI_ANSWER", "1");  // MAPI_USER_ABORT
    EXPECT_FALSE(shell->compose_mail({"support@tevlo-software.example", "Frage", "Text", {}}));
    // The recorder writes the mail down before it answers, so this shows that the false above came
    // from the client's answer and not from a mail that never reached it.
    EXPECT_EQ(handed_over()["subject"], "Frage");
}

}  // namespace
}  // namespace tevlo::platform
