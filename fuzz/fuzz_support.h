#pragma once

// What the harnesses share. Each harness builds its fixed state once, in a
// function-local static, so a run does nothing but the work under test.

#include "news/html.h"
#include "support/temp_folder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

namespace tevlo::fuzz {

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The first line and the rest: a harness that needs a second input (a
// selector, an anchor) reads it from the first line.
inline std::pair<std::string_view, std::string_view> split_first_line(std::string_view input) {
    const std::size_t end = input.find('\n');
    if (end == std::string_view::npos) {
        return {input, {}};
    }
    return {input.substr(0, end), input.substr(end + 1)};
}

// A broken promise of the code under test: libFuzzer keeps the input.
inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "Harness check failed: %s\n", what);
        std::abort();
    }
}

// Runs a page reader. A page whose tree would outgrow the parser's budget is
// refused with PageTooLarge, the one error a page reader may end in; a few
// KiB of markup can reach it by making the parser reopen elements.
template <typename Read>
void read_page(Read read) {
    try {
        read();
    } catch (const news::html::PageTooLarge&) {
    }
}

// The zone the tests use, so a finding reproduces the same everywhere.
inline void use_test_time_zone() {
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
}

// A private folder for harnesses that must hand the code a file, removed when
// the process ends; the log goes there too (the program's data folder
// follows LOCALAPPDATA). scripts/fuzz puts it on a RAM disk.
class ScratchFolder {
public:
    ScratchFolder() { ::setenv("LOCALAPPDATA", folder_.path().c_str(), 1); }

    const std::filesystem::path& path() const { return folder_.path(); }

private:
    testing::TempFolder folder_;
};

// Rewrites the file in place: no temp file, no sync, since only this
// process reads it.
inline void put_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    require(out.good(), "scratch file not written");
}

}  // namespace tevlo::fuzz
