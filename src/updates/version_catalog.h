#pragma once

// The versions text the maker publishes and the installation carries: one
// version per line, "version | title | description", "#" starts a comment.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tevlo::updates {

// The numbers of a version from the left; empty for no valid version.
// Compared piece by piece; a prefix is older than what extends it.
using VersionTuple = std::vector<std::uint64_t>;

// Longer is no version: a published text of megabytes in its place went into
// the update notice, the settings and the log whole.
inline constexpr std::size_t MAX_VERSION_LENGTH = 100;

// "2026.06.05.2" gives (2026, 6, 5, 2); empty pieces are skipped ("1..2" is
// (1, 2)); any piece that is not a decimal whole number, or more than
// MAX_VERSION_LENGTH characters after trimming, makes it invalid.
VersionTuple version_string_to_tuple(std::string_view text);

struct VersionEntry {
    std::string version;
    std::string title;
    std::string description;

    VersionTuple sort_key() const { return version_string_to_tuple(version); }
};

// The valid lines of a versions text, newest first; equal versions keep their
// order. A leading byte order mark is skipped.
std::vector<VersionEntry> parse_versions_text(std::string_view text);
// The entry with the greatest version, the first one on a tie.
std::optional<VersionEntry> latest_version_entry(const std::vector<VersionEntry>& entries);
std::optional<VersionEntry> latest_version_from_text(std::string_view text);

// The whole file as UTF-8 without its byte order mark; empty when it is
// missing or cannot be read.
std::string load_versions_text(const std::filesystem::path& path);

}  // namespace tevlo::updates
