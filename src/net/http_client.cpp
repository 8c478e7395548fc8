/*
 * Fetches a page over libcurl and hands back its status, headers and body, with the body converted
 * to UTF-8 by ICU. One client reuses a single pair of libcurl handles: the constructor sets the
 * options that hold for every request, and get() adds the URL, headers and time-outs, then drives
 * the transfer until it ends or a stop is requested. Meanwhile on_header and on_body fill the
 * session's shared Transfer, whose address libcurl holds, so get() empties it in place before each
 * request. Failures leave as HttpError, sorted into a site that was not reached and everything
 * else; an HTTP error status is an ordinary response.
 */
#include "net/http_client.h"

#include "text/text.h"

#include <curl/curl.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <mutex>
#include <new>

namespace tevlo::net {
namespace {

constexpr std::string_view BLANKS = " \t\r\n";
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";
// Browsers look for a <meta> charset only this far into a page.
constexpr std::size_t META_SCAN_BYTES = 1024;

// The result is a view into `text` and lives no longer than it. Once one non-blank character is
// found, the backward search must succeed too, so the length needs no check: " ab " gives begin 1,
// last 2 and length 2.
std::string_view trim_blanks(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(BLANKS);
    if (begin == std::string_view::npos) {
        return {};
    }
    return text.substr(begin, text.find_last_not_of(BLANKS) - begin + 1);
}

// Returns the first match when a name occurs more than once, and the end iterator when there is
// none.
HttpHeaders::const_iterator find_header(const HttpHeaders& headers, std::string_view name) {
    return std::ranges::find_if(headers,
                                [name](const auto& header) { return text::equals_ignoring_ascii_case(header.first, name); });
}

// Labels that browsers read differently from ICU: pages declared as Latin-1 or
// ASCII are really windows-1252 (the euro sign at 0x80), and so on.
struct EncodingLabel {
    // In lowercase, since open_label compares exactly and its callers lowercase the text first.
    std::string_view label;
    std::string_view encoding;
};
constexpr std::array ENCODING_LABELS = {
    EncodingLabel{"unicode-1-1-utf-8", "UTF-8"},
    EncodingLabel{"unicode11utf8", "UTF-8"},
    EncodingLabel{"unicode20utf8", "UTF-8"},
    EncodingLabel{"utf-8", "UTF-8"},
    EncodingLabel{"utf8", "UTF-8"},
    EncodingLabel{"x-unicode20utf8", "UTF-8"},
    EncodingLabel{"ansi_x3.4-1968", "windows-1252"},
    EncodingLabel{"ascii", "windows-1252"},
    EncodingLabel{"cp1252", "windows-1252"},
    EncodingLabel{"cp819", "windows-1252"},
    EncodingLabel{"csisolatin1", "windows-1252"},
    EncodingLabel{"ibm819", "windows-1252"},
    EncodingLabel{"iso-8859-1", "windows-1252"},
    EncodingLabel{"iso-ir-100", "windows-1252"},
    EncodingLabel{"iso8859-1", "windows-1252"},
    EncodingLabel{"iso88591", "windows-1252"},
    EncodingLabel{"iso_8859-1", "windows-1252"},
    EncodingLabel{"iso_8859-1:1987", "windows-1252"},
    EncodingLabel{"l1", "windows-1252"},
    EncodingLabel{"latin1", "windows-1252"},
    EncodingLabel{"us-ascii", "windows-1252"},
    EncodingLabel{"windows-1252", "windows-1252"},
    EncodingLabel{"x-cp1252", "windows-1252"},
    EncodingLabel{"cp1254", "windows-1254"},
    EncodingLabel{"csisolatin5", "windows-1254"},
    EncodingLabel{"iso-8859-9", "windows-1254"},
    EncodingLabel{"iso-ir-148", "windows-1254"},
    EncodingLabel{"iso8859-9", "windows-1254"},
    EncodingLabel{"iso88599", "windows-1254"},
    EncodingLabel{"iso_8859-9", "windows-1254"},
    EncodingLabel{"iso_8859-9:1989", "windows-1254"},
    EncodingLabel{"l5", "windows-1254"},
    EncodingLabel{"latin5", "windows-1254"},
    EncodingLabel{"windows-1254", "windows-1254"},
    EncodingLabel{"x-cp1254", "windows-1254"},
    EncodingLabel{"dos-874", "windows-874"},
    EncodingLabel{"iso-8859-11", "windows-874"},
    EncodingLabel{"iso8859-11", "windows-874"},
    EncodingLabel{"iso885911", "windows-874"},
    EncodingLabel{"tis-620", "windows-874"},
    EncodingLabel{"windows-874", "windows-874"},
};

// ICU writes U+001A for a single bad byte in some code pages; pages should show
// U+FFFD for every byte that cannot be read.
void substitute_replacement_character(const void* /*context*/, UConverterToUnicodeArgs* args,
                                      const char* /*bytes*/, int32_t /*length*/, UConverterCallbackReason reason,
                                      UErrorCode* status) {
    // Reasons above UCNV_IRREGULAR report that the converter is being reset, closed or cloned.
    // There is no bad input then, so nothing may be written.
    if (reason > UCNV_IRREGULAR) {
        return;
    }
    static constexpr UChar REPLACEMENT = 0xFFFD;
    *status = U_ZERO_ERROR;
    // Comes after the status is cleared, because ICU functions do nothing while it holds a
    // failure. The cleared status also tells ICU to go on converting after the bad bytes.
    ucnv_cbToUWriteUChars(args, &REPLACEMENT, 1, 0, status);
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Null when ICU knows no such encoding.
Converter open_converter(std::string_view name) {
    // charset_in and meta_charset return an empty name when nothing is declared. Null lets
    // converter_for move on to its next source.
    if (name.empty()) {
        return nullptr;
    }
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(std::string(name).c_str(), &status));
    // Warnings do not count as failure, so an alias that ICU merely calls ambiguous still gives a
    // converter.
    if (U_FAILURE(status)) {
        return nullptr;
    }
    ucnv_setToUCallBack(converter.get(), substitute_replacement_character, nullptr, nullptr, nullptr, &status);
    return U_SUCCESS(status) ? std::move(converter) : nullptr;
}

// The table goes first, so "iso-8859-1" opens windows-1252; a label it lacks goes to ICU as it
// stands.
Converter open_label(std::string_view label) {
    const auto known = std::ranges::find(ENCODING_LABELS, label, &EncodingLabel::label);
    return open_converter(known == ENCODING_LABELS.end() ? label : known->encoding);
}

// The value after the first "charset=" in lowercase text: a Content-Type value
// or one <meta> element, whose content attribute may hold a Content-Type.
std::string_view charset_in(std::string_view text) {
    // A "charset" without "=" after it is passed over and the search resumes one character on. In
    // `text/html; charset = "utf-8"` the blanks around "=" and the opening quote are skipped, and
    // the closing quote ends the value utf-8.
    for (std::size_t at = text.find("charset"); at != std::string_view::npos; at = text.find("charset", at + 1)) {
        std::size_t pos = text.find_first_not_of(BLANKS, at + 7);
        if (pos == std::string_view::npos || text[pos] != '=') {
            continue;
        }
        pos = text.find_first_not_of(BLANKS, pos + 1);
        if (pos == std::string_view::npos) {
            break;
        }
        if (text[pos] == '"' || text[pos] == '\'') {
            ++pos;
        }
        // The slash and the bracket end an unquoted value, as in `<meta charset=utf-8/>`. The
        // returned view points into `text`.
        const std::size_t end = text.find_first_of("\"'; \t\r\n/>", pos);
        return text.substr(pos, end == std::string_view::npos ? end : end - pos);
    }
    return {};
}

// A scan of the page's first bytes for a <meta> element naming a charset, as
// browsers do before they parse.
std::string meta_charset(std::string_view body) {
    // The views below point into this local copy, which is why the result is returned as a string
    // of its own.
    const std::string head = text::ascii_lowercase(body.substr(0, META_SCAN_BYTES));
    const std::string_view text = head;
    for (std::size_t at = text.find("<meta"); at != std::string_view::npos; at = text.find("<meta", at + 1)) {
        // An element cut off by the scan limit has no ">" and is searched up to the end of the
        // copy.
        const std::size_t end = text.find('>', at);
        const std::string_view charset =
            charset_in(text.substr(at, end == std::string_view::npos ? end : end - at));
        if (!charset.empty()) {
            return std::string(charset);
        }
    }
    return {};
}

// A byte order mark decides, then the Content-Type header, then a <meta>
// element; labels that name no known encoding are passed over, and UTF-8 is
// the default. Drops a UTF-8 byte order mark from `body`.
Converter converter_for(std::string_view& body, std::string_view content_type) {
    // The mark has to go because ICU's UTF-8 converter would keep it as U+FEFF at the start of the
    // text.
    if (body.starts_with(UTF8_BOM)) {
        body.remove_prefix(UTF8_BOM.size());
        return open_converter("UTF-8");
    }
    // Here the mark stays in `body`: ICU's UTF-16 converter reads the byte order from it and
    // consumes it.
    if (body.starts_with("\xFF\xFE") || body.starts_with("\xFE\xFF")) {
        return open_converter("UTF-16");
    }
    if (Converter declared = open_label(charset_in(text::ascii_lowercase(content_type)))) {
        return declared;
    }
    // A <meta> element that could be read as ASCII cannot be in UTF-16 or UTF-32.
    if (Converter declared = open_label(meta_charset(body)); declared && ucnv_getMinCharSize(declared.get()) == 1) {
        return declared;
    }
    return open_converter("UTF-8");
}

std::string decode_body(std::string_view body, std::string_view content_type) {
    const Converter converter = converter_for(body, content_type);
    // A null converter would make ICU fall back to the platform's default encoding. Starting with
    // a failure status keeps the constructor from converting at all and leads to the throw below.
    UErrorCode status = converter ? U_ZERO_ERROR : U_MISSING_RESOURCE_ERROR;
    // The length is an int32_t, so HTTP_MAX_BODY_BYTES, which on_body enforces, has to stay within
    // that range. Unreadable bytes do not fail here; the callback replaces them.
    const icu::UnicodeString text(body.data(), static_cast<int32_t>(body.size()), converter.get(), status);
    if (U_FAILURE(status)) {
        throw HttpError(HttpFailure::Other, std::string("Antwort nicht lesbar: ") + u_errorName(status));
    }
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

// What libcurl's callbacks collect during one request.
struct Transfer {
    HttpHeaders headers;
    std::string body;
    // Used by on_header to recognise interim answers and redirects; get() takes the final status
    // from libcurl.
    long status = 0;
    // An answer has begun that is neither interim (1xx) nor a redirect that
    // libcurl goes on to follow; a connection lost before then means the site
    // was not reached.
    bool answered = false;
    // Tells on_body's own refusal apart from other write errors, which libcurl reports with the
    // same code.
    bool too_large = false;
};

// In "HTTP/1.1 200 OK" the number after the first space gives 200. Without a readable number the
// result is 0, which on_header treats like an interim answer.
long status_code(std::string_view status_line) {
    long code = 0;
    if (const std::size_t space = status_line.find(' '); space != std::string_view::npos) {
        std::from_chars(status_line.data() + space + 1, status_line.data() + status_line.size(), code);
    }
    return code;
}

// libcurl calls this once for each complete header line, including the blank line that ends a
// block. Returning anything but the full length would abort the transfer.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::string_view raw(data, size * count);
    const std::string_view line = trim_blanks(raw);
    if (line.starts_with("HTTP/")) {
        // Every answer along a chain of redirects starts with a status line;
        // only the last answer's headers are kept.
        transfer.headers.clear();
        transfer.status = status_code(line);
        transfer.answered = true;
    } else if (line.empty()) {
        // The end of one answer's headers.
        const bool redirect =
            transfer.status / 100 == 3 && find_header(transfer.headers, "Location") != transfer.headers.end();
        // A 301 with a Location takes `answered` back until the next status line, while a 304
        // without one leaves it set. Since it is set at the status line, a connection lost within
        // the headers counts as answered.
        if (transfer.status < 200 || redirect) {
            transfer.answered = false;
        }
    } else if ((raw.front() == ' ' || raw.front() == '\t') && !transfer.headers.empty()) {
        // A folded line continues the previous header.
        std::string& value = transfer.headers.back().second;
        value.append(value.empty() ? "" : " ").append(line);
    } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
        // Only the first colon splits, so "Date: 10:20" keeps "10:20" as its value. A line without
        // a colon is dropped.
        transfer.headers.emplace_back(trim_blanks(line.substr(0, colon)), trim_blanks(line.substr(colon + 1)));
    }
    return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    // The body never exceeds the limit, so the subtraction cannot wrap, whereas adding the two
    // sizes might. With 10 bytes left, a block of 10 is taken and one of 11 refused.
    if (length > HTTP_MAX_BODY_BYTES - transfer.body.size()) {
        transfer.too_large = true;
        // A count other than `length` makes libcurl end the transfer with a write error.
        return 0;
    }
    transfer.body.append(data, length);
    return length;
}

// The first group means unreachable even after an answer has begun, so a time-out in the middle of
// a body counts too. For the send and receive errors `answered` decides: a connection lost after a
// 200 is Other, one lost after a followed redirect is Unreachable.
HttpFailure failure_kind(CURLcode code, bool answered) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_PROXY:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_QUIC_CONNECT_ERROR:
        return HttpFailure::Unreachable;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return answered ? HttpFailure::Other : HttpFailure::Unreachable;
    default:
        return HttpFailure::Other;
    }
}

// `detail` is the session's error buffer, which stays empty when libcurl has nothing to add; it
// must not be null.
std::string curl_message(CURLcode code, const char* detail) {
    std::string message = curl_easy_strerror(code);
    if (*detail != '\0') {
        message.append(": ").append(detail);
    }
    return message;
}

// curl_easy_setopt is variadic and converts nothing, so the argument must already have the type
// the option expects: numbers are passed as long, hence 1L. Taking `value` by value turns the
// callbacks into function pointers.
template <typename Value>
void set_option(CURL* easy, CURLoption option, Value value) {
    if (const CURLcode code = curl_easy_setopt(easy, option, value); code != CURLE_OK) {
        throw HttpError(HttpFailure::Other, std::string("libcurl: ") + curl_easy_strerror(code));
    }
}

// A throw inside call_once leaves the flag unset, so the next client tries the initialisation
// again.
void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
            throw HttpError(HttpFailure::Other, std::string("libcurl: ") + curl_easy_strerror(code));
        }
    });
}

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiCleanup {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

void check_multi(CURLMcode code) {
    if (code != CURLM_OK) {
        throw HttpError(HttpFailure::Other, std::string("libcurl: ") + curl_multi_strerror(code));
    }
}

// Runs one transfer to its end, like curl_easy_perform, but leaves as soon as
// `stop` is requested: the wait for the network is woken for it.
CURLcode perform(CURLM* multi, CURL* easy, const std::stop_token& stop) {
    check_multi(curl_multi_add_handle(multi, easy));
    // Takes the easy handle out again on return and on throw; otherwise the next request could not
    // add it. It is declared after the add, so only a handle that was really added is removed.
    struct Removal {
        CURLM* multi;
        CURL* easy;
        ~Removal() { curl_multi_remove_handle(multi, easy); }
    } removal{multi, easy};
    // May run on the thread that requests the stop, which curl_multi_wakeup allows. Declared after
    // `removal`, it is unregistered first. If the stop was requested earlier, it runs right here.
    const std::stop_callback wake(stop, [multi] { curl_multi_wakeup(multi); });
    // A stop requested before the call ends in the throw below without any network traffic.
    while (!stop.stop_requested()) {
        int running = 0;
        // Does not block; it moves the transfer on as far as it can, and the poll at the end of
        // the loop does the waiting.
        check_multi(curl_multi_perform(multi, &running));
        int queued = 0;
        while (const CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                return message->data.result;
            }
        }
        // libcurl's own time-outs bound this wait.
        check_multi(curl_multi_poll(multi, nullptr, 0, 1000, nullptr));
    }
    throw HttpError(HttpFailure::Other, "Anfrage abgebrochen");
}
struct ListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, ListFree>;

// Without headers the list is null, which clears those of the previous request in libcurl. A
// header with an empty value becomes "Name: ", which libcurl leaves out of the request.
HeaderList header_list(const HttpHeaders& headers) {
    HeaderList list;
    for (const auto& [name, value] : headers) {
        curl_slist* appended = curl_slist_append(list.get(), (name + ": " + value).c_str());
        // A failed append leaves the earlier list intact, and `list` frees it during the throw.
        if (appended == nullptr) {
            throw std::bad_alloc();
        }
        // Later appends return the same head, and resetting to it again would free the list still
        // in use.
        if (!list) {
            list.reset(appended);
        }
    }
    return list;
}

}  // namespace

// "120" gives 120 seconds, "-5" gives nothing, and a date gives the time from `now` until then, or
// 0 if it has passed.
std::optional<std::chrono::seconds> retry_after_wait(std::string_view value,
                                                     std::chrono::system_clock::time_point now) {
    const std::string_view text = trim_blanks(value);
    if (text.empty()) {
        return std::nullopt;
    }
    long long seconds = 0;
    // The whole text has to be the number. "12x" and a number too large for long long fail here
    // and are turned away by the next check.
    if (const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        error == std::errc() && end == text.data() + text.size()) {
        return seconds >= 0 ? std::optional(std::chrono::seconds(seconds)) : std::nullopt;
    }
    // HTTP dates begin with the name of a weekday. curl_getdate is more lenient and could take a
    // malformed number for a date.
    if (std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '-') {
        return std::nullopt;
    }
    // libcurl reads every date form HTTP allows.
    const time_t moment = curl_getdate(std::string(text).c_str(), nullptr);
    if (moment < 0) {
        return std::nullopt;
    }
    const auto wait = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::from_time_t(moment) - now);
    return std::max(wait, std::chrono::seconds(0));
}

// A missing header and one with a blank value both give an empty string.
std::string HttpResponse::header(std::string_view name) const {
    const auto found = find_header(headers, name);
    return found == headers.end() ? std::string() : std::string(trim_blanks(found->second));
}

struct HttpClient::Session {
    // The multi handle keeps the connection between requests.
    std::unique_ptr<CURLM, MultiCleanup> multi;
    // Declared after `multi`, so it is cleaned up before it.
    std::unique_ptr<CURL, EasyCleanup> easy;
    // libcurl keeps pointers to these until the next request replaces them.
    HeaderList request_headers;
    // libcurl is given this address once, in the constructor, so the object may be assigned to but
    // must stay where it is.
    Transfer transfer;
    std::array<char, CURL_ERROR_SIZE> error{};
};

// The global initialisation has to come before the handles. The options are not reset between
// requests, so those set here hold for each one.
HttpClient::HttpClient() : session_(std::make_unique<Session>()) {
    init_curl_once();
    session_->multi.reset(curl_multi_init());
    session_->easy.reset(curl_easy_init());
    if (!session_->multi || !session_->easy) {
        throw HttpError(HttpFailure::Other, "libcurl: Sitzung konnte nicht angelegt werden");
    }
    CURL* easy = session_->easy.get();
    set_option(easy, CURLOPT_ERRORBUFFER, session_->error.data());
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    set_option(easy, CURLOPT_NOSIGNAL, 1L);
    set_option(easy, CURLOPT_FOLLOWLOCATION, 1L);
    set_option(easy, CURLOPT_MAXREDIRS, static_cast<long>(HTTP_MAX_REDIRECTS));
    // Covers the first address, and the next option those reached by redirects; with any other
    // scheme the transfer fails.
    set_option(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    set_option(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set_option(easy, CURLOPT_ACCEPT_ENCODING, "");
    // A proxy's answer to CONNECT is not the site's answer.
    set_option(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set_option(easy, CURLOPT_HEADERFUNCTION, on_header);
    set_option(easy, CURLOPT_HEADERDATA, static_cast<void*>(&session_->transfer));
    set_option(easy, CURLOPT_WRITEFUNCTION, on_body);
    set_option(easy, CURLOPT_WRITEDATA, static_cast<void*>(&session_->transfer));
}

HttpClient::~HttpClient() = default;

// Calls on one client must not overlap, since they share the handles and the Transfer.
HttpResponse HttpClient::get(const std::string& url, const HttpHeaders& headers, std::chrono::milliseconds timeout,
                             std::stop_token stop) {
    Session& session = *session_;
    CURL* easy = session.easy.get();
    // libcurl reads a time-out of 0 as none at all.
    const auto timeout_ms = static_cast<long>(
        std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 1, std::numeric_limits<long>::max()));
    HeaderList request_headers = header_list(headers);
    set_option(easy, CURLOPT_HTTPHEADER, request_headers.get());
    // The old list is freed only now that libcurl holds the new one. If setting the option throws,
    // the old list stays alive along with libcurl's pointer to it.
    session.request_headers = std::move(request_headers);
    set_option(easy, CURLOPT_URL, url.c_str());
    set_option(easy, CURLOPT_TIMEOUT_MS, timeout_ms);
    // Without this, connecting would be cut off at libcurl's default of 300 seconds even when
    // `timeout` is longer.
    set_option(easy, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);

    session.transfer = Transfer{};
    // libcurl does not write a text for every error, so an old one could otherwise end up in a
    // later message.
    session.error[0] = '\0';
    const CURLcode code = perform(session.multi.get(), easy, stop);
    Transfer transfer = std::exchange(session.transfer, Transfer{});
    // Checked before `code`, which in this case only holds the write error caused by on_body.
    if (transfer.too_large) {
        throw HttpError(HttpFailure::Other,
                        "Antwort zu groß (über " + std::to_string(HTTP_MAX_BODY_BYTES / (1024 * 1024)) + " MiB)");
    }
    if (code != CURLE_OK) {
        throw HttpError(failure_kind(code, transfer.answered), curl_message(code, session.error.data()));
    }

    HttpResponse response;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
    response.headers = std::move(transfer.headers);
    // The headers have to be moved into the response first, because the Content-Type is looked up
    // there.
    response.body = decode_body(transfer.body, response.header("Content-Type"));
    return response;
}

}  // namespace tevlo::net
