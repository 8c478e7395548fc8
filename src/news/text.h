#pragma once

// Text helpers of the news service. All texts are UTF-8.

#include <string>
#include <string_view>

namespace tevlo::news {

// Unicode White_Space plus the separators U+001C..U+001F, so the no-break
// space counts as whitespace.
bool is_unicode_space(char32_t c);

// Removes leading and trailing whitespace.
std::string trim(std::string_view text);

// Splits at runs of whitespace and joins the pieces with single blanks, which
// also trims.
std::string collapse_whitespace(std::string_view text);

// Unicode full case folding: "Straße" and "STRASSE" both give "strasse".
std::string case_fold(std::string_view text);

// True when `word` occurs in `text` with no word character (letter, digit or
// underscore, of any script) directly before or after it. Callers fold the
// case of both texts first. An empty word is never found.
bool contains_whole_word(std::string_view text, std::string_view word);

// SHA-256 digest of the bytes as 64 lowercase hexadecimal digits.
std::string sha256_hex(std::string_view data);

// Resolves `reference` against the absolute address `base` (RFC 3986), in
// libcurl's canonical form: non-ASCII bytes and blanks are percent-encoded,
// existing escapes are kept. A reference that cannot be parsed comes back as
// it is.
std::string resolve_url(std::string_view base, std::string_view reference);

}  // namespace tevlo::news
