/*
 * Tests the file layer under the conditions Windows makes difficult: files that are renamed,
 * locked or read by others while they are used. Appending has to notice when its path no longer
 * names the open file, and an atomic write has to replace the target completely or leave no trace.
 * A second handle or thread plays the other program. The sharing mode of that handle decides what
 * the code under test may still do, and a search for temporary names shows whether a write cleaned
 * up after itself.
 */
#include "core/read_error_text.h"
#include "platform/append_file.h"
#include "platform/atomic_file.h"

#include "support/temp_folder.h"
#include "support/text_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace tevlo::platform {
namespace {

namespace fs = std::filesystem;

// A handle like another program's: open on the file until the object goes.
class OtherHandle {
public:
    // `sharing` states what others may do while this handle is open: 0 refuses every other opening
    // for reading or writing, and share_all refuses nothing.
    OtherHandle(const fs::path& file, DWORD sharing)
        : handle_(CreateFileW(file.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr)) {
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << file;
    }
    ~OtherHandle() { CloseHandle(handle_); }
    OtherHandle(const OtherHandle&) = delete;
    OtherHandle& operator=(const OtherHandle&) = delete;

private:
    HANDLE handle_;
};

// FILE_SHARE_DELETE is the part that allows the file to be renamed or deleted while it is open.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Looks only at the folder itself, not below it. An empty result means that no write left its
// temporary file behind.
std::vector<std::string> leftovers(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().wstring().find(L".tmp-") != std::wstring::npos) {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

TEST(AppendFile, KnowsWhenItsPathNamesAnotherFile) {
    const testing::TempFolder folder;
    const fs::path path = folder.path() / L"Jürgen.log";
    AppendFile file(path);
    file.append("eins\n");
    EXPECT_TRUE(file.still_at_path());
    EXPECT_EQ(file.size(), 5U);

    // The rename works only if AppendFile opened its file with delete sharing, which rotating a
    // log in use depends on.
    ASSERT_TRUE(MoveFileExW(path.c_str(), (folder.path() / L"Jürgen.log.1").c_str(), 0)) << "open for renaming";
    EXPECT_FALSE(file.still_at_path()) << "nothing at the path";
    // Creates a new file under the old name. The path exists again, so a mere check for existence
    // would wrongly satisfy the first object.
    AppendFile successor(path);
    EXPECT_FALSE(file.still_at_path()) << "another file at the path";
    EXPECT_TRUE(successor.still_at_path());
    // The handle follows the renamed file, so this text goes to the old log and not to the
    // successor.
    file.append("zwei\n");
    EXPECT_EQ(testing::read_file(folder.path() / L"Jürgen.log.1"), "eins\nzwei\n");
}

// Windows reports its own codes; the common causes still get German words.
TEST(ReadErrorText, NamesTheWindowsCodesOfTheCommonCausesInGerman) {
    const struct {
        DWORD error;
        const char* expected;
    } cases[] = {
        {ERROR_FILE_NOT_FOUND, "nicht gefunden"},
        {ERROR_PATH_NOT_FOUND, "nicht gefunden"},
        {ERROR_ACCESS_DENIED, "keine Berechtigung"},
        {ERROR_CRC, "Lesefehler"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // On Windows the system category holds Win32 codes, so these are the same values a failed
        // file call reports.
        const std::error_code code(static_cast<int>(c.error), std::system_category());
        EXPECT_EQ(core::read_error_text(code), c.expected);
    }

    // Any other cause keeps the system's own text, in the language of the installation.
    const std::error_code locked(ERROR_SHARING_VIOLATION, std::system_category());
    const testing::TempFolder folder;
    const fs::path path = folder.path() / L"gesperrt.txt";
    write_file_atomically(path, "x");
    // Opened after the file is written, because replacing it under this lock would fail. With
    // sharing 0, the read below fails with a sharing violation. The expected text is built from
    // the same code, so the test passes in any system language.
    const OtherHandle exclusive(path, 0);
    try {
        read_whole_file(path);
        ADD_FAILURE() << "a file another program holds without sharing was read";
    } catch (const std::system_error& error) {
        EXPECT_EQ(core::read_error_text(error.code()), "Systemfehler \"" + locked.message() + "\"");
    }
}

TEST(AtomicFile, WritesAndReadsBackEveryByte) {
    const testing::TempFolder folder;
    const fs::path path = folder.path() / L"Größe 日本.json";
    // A missing file gives nullopt, which stays distinct from the empty string of an empty file.
    EXPECT_EQ(read_whole_file(path), std::nullopt);
    // The length is given because the text would otherwise end at its zero byte: 5 + 1 + 6 + 2 + 2
    // + 1 = 17, with the umlaut taking two bytes. CR LF and the invalid UTF-8 byte 0xFF would show
    // up any conversion.
    const std::string bytes("erste\0zweite\r\nÄ\xff", 17);
    // Each content replaces the one before, so the empty string also proves that nothing of the
    // old bytes remains.
    for (const std::string& content : {bytes, std::string(), std::string(200000, 'z')}) {
        write_file_atomically(path, content);
        EXPECT_EQ(read_whole_file(path), content);
    }
    EXPECT_TRUE(leftovers(folder.path()).empty());
}

TEST(AtomicFile, AFailedReplaceKeepsNothingOfItsOwn) {
    const testing::TempFolder folder;
    const fs::path target = folder.path() / L"ordner";
    // A folder that is not empty cannot be replaced by a file, so the write fails at its last
    // step, with the new content already prepared.
    fs::create_directories(target / L"inhalt");
    EXPECT_THROW(write_file_atomically(target, "neu"), std::system_error);
    EXPECT_TRUE(fs::is_directory(target / L"inhalt"));
    EXPECT_TRUE(leftovers(folder.path()).empty());
    // Missing parent folders are not created by the write.
    EXPECT_THROW(write_file_atomically(folder.path() / L"fehlt" / L"datei", "neu"), std::system_error);
}

// Readers of the program's own files open them with every sharing, as
// read_whole_file does; a replace must not fail because one is reading.
// A reader or a virus scanner holds the file for a moment; the save waits for
// it instead of failing.
TEST(AtomicFile, ASaveWaitsForAReaderThatHoldsTheFileOpen) {
    const testing::TempFolder folder;
    const fs::path path = folder.path() / L"einstellungen.json";
    write_file_atomically(path, "alt");
    // Open before the thread starts, so the save below meets a held file. The thread lets go after
    // 300 ms.
    auto reader = std::make_unique<OtherHandle>(path, share_all);
    std::thread let_go([&reader] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        reader.reset();
    });
    // Catching here matters beyond the check: an exception leaving the test with `let_go` not
    // joined would end the whole program.
    EXPECT_NO_THROW(write_file_atomically(path, "neu"));
    let_go.join();
    EXPECT_EQ(read_whole_file(path), std::string("neu"));
    EXPECT_TRUE(leftovers(folder.path()).empty());
}

// The number of the version a reader saw, or -1 when it saw anything else.
int version_seen(const std::optional<std::string>& seen, const std::string& padding) {
    // The head is 12 bytes: "Fassung " is 8, then 3 digits and a line break. The size is checked
    // before substr(12), which would throw on a shorter text. "Fassung 042" gives 42.
    if (!seen || seen->size() != 12 + padding.size() || !seen->starts_with("Fassung ") ||
        seen->substr(12) != padding) {
        return -1;
    }
    return std::stoi(seen->substr(8, 3));
}

TEST(AtomicFile, EveryReplaceSucceedsWhileAnotherThreadKeepsReading) {
    const testing::TempFolder folder;
    const fs::path path = folder.path() / L"archivierte-eintraege.json";
    const std::string padding(4096, 'x');
    const auto version = [&padding](int number) {
        // Twelve characters and the closing zero. Three digits keep every version at the same
        // size, which holds for numbers up to 999.
        char head[13];
        std::snprintf(head, sizeof head, "Fassung %03d\n", number);
        return head + padding;
    };
    // Exists before the reader starts, so a missing file at any later moment counts as a torn
    // read.
    write_file_atomically(path, version(0));

    std::atomic<bool> writing{true};
    std::atomic<int> torn_reads{0};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (writing) {
            try {
                if (version_seen(read_whole_file(path), padding) < 0) {
                    ++torn_reads;
                }
            } catch (const std::system_error&) {
                ++torn_reads;
            }
            ++reads;
        }
    });
    int failed = 0;
    std::string first_failure;
    // Failures are caught and counted, so that all 300 replaces run and the reader is still joined
    // below. Only the first message is kept.
    for (int number = 1; number <= 300; ++number) {
        try {
            write_file_atomically(path, version(number));
        } catch (const std::system_error& error) {
            if (failed++ == 0) {
                first_failure = error.what();
            }
        }
    }
    // Cleared only after the last replace. The join must come before the counters are checked,
    // since the reader may still be finishing a pass and uses these locals by reference.
    writing = false;
    reader.join();

    EXPECT_EQ(failed, 0) << "replaces failed; the first: " << first_failure;
    EXPECT_EQ(torn_reads, 0) << "reads saw no whole version, of " << reads;
    EXPECT_EQ(version_seen(read_whole_file(path), padding), 300);
    EXPECT_TRUE(leftovers(folder.path()).empty());
}

}  // namespace
}  // namespace tevlo::platform
