// The text layer's functions need ICU, libcurl and OpenSSL, which have no
// MinGW-w64 build here; the settings store and the records link against them.
// These stand-ins cover what the Windows suite stores (ASCII whitespace) and
// fail loudly for the rest, so no test can pass on them by accident.

#include "text/text.h"

#include <stdexcept>

namespace tevlo::text {

namespace {

constexpr std::string_view ascii_space = " \t\n\v\f\r";

[[noreturn]] void not_here(const char* name) {
    throw std::logic_error(std::string(name) + " is not part of the Windows suite");
}

}  // namespace

std::string trim(std::string_view text) {
    const size_t first = text.find_first_not_of(ascii_space);
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(ascii_space) - first + 1));
}

std::string collapse_whitespace(std::string_view) { not_here("collapse_whitespace"); }
std::string case_fold(std::string_view) { not_here("case_fold"); }
bool contains_whole_word(std::string_view, std::string_view) { not_here("contains_whole_word"); }
std::string sha256_hex(std::string_view) { not_here("sha256_hex"); }
std::string resolve_url(std::string_view, std::string_view) { not_here("resolve_url"); }

}  // namespace tevlo::text
