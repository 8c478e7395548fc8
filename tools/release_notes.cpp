// Writes the releases of versions.txt, read as the program reads it, in the two
// forms a Debian package carries them: the AppStream releases of the metainfo
// file, put in place of "<releases/>" in its template, and the Debian changelog.
//   tevlo-release-notes <versions.txt> <metainfo template> <metainfo> <changelog> <maintainer>

#include "core/app_metadata.h"
#include "updates/version_catalog.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tevlo::updates::VersionEntry;
namespace chrono = std::chrono;

// The versions are dates, year.month.day, with a count within the day after.
chrono::year_month_day release_day(const VersionEntry& entry) {
    const tevlo::updates::VersionTuple numbers = entry.sort_key();
    if (numbers.size() >= 3 && numbers[0] <= 9999 && numbers[1] <= 12 && numbers[2] <= 31) {
        const chrono::year_month_day day{chrono::year(static_cast<int>(numbers[0])),
                                         chrono::month(static_cast<unsigned>(numbers[1])),
                                         chrono::day(static_cast<unsigned>(numbers[2]))};
        if (day.ok()) {
            return day;
        }
    }
    throw std::runtime_error("version without a valid date: " + entry.version);
}

// Debian compares the numbers, so they go without leading zeros.
std::string debian_version(const VersionEntry& entry) {
    std::string text;
    for (const std::uint64_t number : entry.sort_key()) {
        text += (text.empty() ? "" : ".") + std::to_string(number);
    }
    return text;
}

std::string notes(const VersionEntry& entry) {
    if (entry.title.empty() || entry.description.empty()) {
        return entry.title + entry.description;
    }
    return entry.title + ": " + entry.description;
}

std::string xml_text(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// Two digits with a leading zero, or four for a year.
std::string digits(int number, int width) {
    std::ostringstream text;
    text << std::setfill('0') << std::setw(width) << number;
    return text.str();
}

std::string iso_date(const chrono::year_month_day& day) {
    return digits(static_cast<int>(day.year()), 4) + "-" + digits(static_cast<int>(static_cast<unsigned>(day.month())), 2) + "-" +
           digits(static_cast<int>(static_cast<unsigned>(day.day())), 2);
}

std::string appstream_releases(const std::vector<VersionEntry>& entries) {
    std::ostringstream xml;
    xml << "<releases>\n";
    for (const VersionEntry& entry : entries) {
        xml << "    <release version=\"" << xml_text(entry.version) << "\" date=\"" << iso_date(release_day(entry))
            << "\">\n";
        if (const std::string text = notes(entry); !text.empty()) {
            xml << "      <description>\n        <p>" << xml_text(text) << "</p>\n      </description>\n";
        }
        xml << "    </release>\n";
    }
    xml << "  </releases>";
    return xml.str();
}

// A change line of the changelog: "  * " and the words, wrapped before the
// 80th column with four blanks in front.
std::string change_lines(const std::string& text) {
    std::istringstream words(text);
    std::string lines = "  *";
    std::size_t line_start = 0;
    for (std::string word; words >> word;) {
        if (lines.size() - line_start + 1 + word.size() > 79 && lines.size() - line_start > 3) {
            lines += "\n   ";
            line_start = lines.size() - 3;
        }
        lines += " " + word;
    }
    return lines + "\n";
}

// The release's time in the form of RFC 5322, with English names whatever the
// locale. Debian wants every entry later than the one before, so the count
// within the day gives the seconds after midnight.
std::string changelog_date(const VersionEntry& entry) {
    static constexpr std::array<const char*, 7> weekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const chrono::year_month_day day = release_day(entry);
    const tevlo::updates::VersionTuple numbers = entry.sort_key();
    const std::uint64_t count = numbers.size() > 3 ? numbers[3] : 0;
    if (count >= 24 * 60 * 60) {
        throw std::runtime_error("more releases in a day than seconds: " + entry.version);
    }
    const chrono::hh_mm_ss time{chrono::seconds(count)};
    const chrono::weekday weekday{chrono::sys_days(day)};
    return std::string(weekdays[weekday.c_encoding()]) + ", " +
           digits(static_cast<int>(static_cast<unsigned>(day.day())), 2) + " " +
           months[static_cast<unsigned>(day.month()) - 1] + " " + digits(static_cast<int>(day.year()), 4) + " " +
           digits(static_cast<int>(time.hours().count()), 2) + ":" + digits(static_cast<int>(time.minutes().count()), 2) +
           ":" + digits(static_cast<int>(time.seconds().count()), 2) + " +0000";
}

std::string debian_changelog(const std::vector<VersionEntry>& entries, const std::string& maintainer) {
    std::string text;
    for (const VersionEntry& entry : entries) {
        text += std::string(tevlo::core::APP_SLUG) + " (" + debian_version(entry) + ") unstable; urgency=medium\n\n";
        text += change_lines(notes(entry).empty() ? "Neue Version" : notes(entry));
        text += "\n -- " + maintainer + "  " + changelog_date(entry) + "\n\n";
    }
    text.pop_back();
    return text;
}

std::string read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error(std::string("cannot read ") + path);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const char* path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.flush()) {
        throw std::runtime_error(std::string("cannot write ") + path);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: tevlo-release-notes <versions.txt> <metainfo template> <metainfo> <changelog> "
                     "<maintainer>\n";
        return 2;
    }
    try {
        const std::vector<VersionEntry> entries =
            tevlo::updates::parse_versions_text(tevlo::updates::load_versions_text(argv[1]));
        if (entries.empty()) {
            throw std::runtime_error(std::string("no version in ") + argv[1]);
        }
        std::string metainfo = read_file(argv[2]);
        const std::size_t marker = metainfo.find("<releases/>");
        if (marker == std::string::npos) {
            throw std::runtime_error(std::string("no <releases/> in ") + argv[2]);
        }
        metainfo.replace(marker, std::string_view("<releases/>").size(), appstream_releases(entries));
        write_file(argv[3], metainfo);
        write_file(argv[4], debian_changelog(entries, argv[5]));
    } catch (const std::exception& error) {
        std::cerr << "tevlo-release-notes: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
