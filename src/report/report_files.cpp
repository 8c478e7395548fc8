/*
 * Writes the two files of an error report and clears out old ones. The ZIP has to be on disk
 * before the draft, because write_mail_draft reads its attachment back from there. Both are put
 * together in memory by a C library, libzip or GMime, and reach the disk in one atomic write; the
 * small deleters release the library objects when an error leaves a function early. Failures while
 * reading or writing files are turned into ReportError. remove_old_reports finds its files by name
 * alone, so it depends on the pattern report_file_name uses.
 */
#include "report/report_files.h"

#include "core/app_metadata.h"
#include "core/read_error_text.h"
#include "text/dates.h"
#include "platform/atomic_file.h"
#include "platform/known_folders.h"

#include <gmime/gmime.h>
#include <zip.h>

#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

namespace tevlo::report {
namespace {

// An absent file comes back as an empty optional and leaves the decision to the caller: the ZIP
// skips it, the draft refuses it. A file that is there but cannot be read is an error for both.
std::optional<std::string> read_if_present(const std::filesystem::path& file) {
    try {
        return platform::read_whole_file(file);
    } catch (const std::system_error& error) {
        throw ReportError(platform::path_to_utf8(file) + " konnte nicht gelesen werden: " +
                          core::read_error_text(error.code()));
    }
}

// Drops an archive without writing it, for the ways out of write_report_zip before zip_close has
// succeeded.
struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// Gives back one reference; libzip frees the source when the last one is gone.
struct ZipSourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

// The message belongs to the error object, so it is copied before the object is finished. The
// caller must not finish the error again.
std::string zip_error_text(zip_error_t& error) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// What libzip wrote into the memory source.
std::string bytes_of(zip_source_t* source) {
    if (zip_source_open(source) < 0) {
        throw ReportError(std::string("ZIP-Datei konnte nicht gelesen werden: ") +
                          zip_error_strerror(zip_source_error(source)));
    }
    std::string bytes;
    char block[65536];
    zip_int64_t got = 0;
    // Reads until 0 marks the end or a negative number an error. An archive of 150,000 bytes comes
    // as 65,536, 65,536 and 18,928 bytes, then 0.
    while ((got = zip_source_read(source, block, sizeof block)) > 0) {
        bytes.append(block, static_cast<std::size_t>(got));
    }
    zip_source_close(source);
    if (got < 0) {
        throw ReportError(std::string("ZIP-Datei konnte nicht gelesen werden: ") +
                          zip_error_strerror(zip_source_error(source)));
    }
    return bytes;
}

// The last argument of zip_source_buffer, 0, leaves the bytes with the caller: libzip neither
// copies nor frees them, so they must stay unchanged until the archive is closed.
void add_member(zip_t* archive, const std::string& name, const std::string& bytes) {
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (source == nullptr) {
        throw ReportError(std::string("ZIP-Eintrag nicht möglich: ") + zip_strerror(archive));
    }
    // On success the archive takes over the source; on failure it still belongs to this function,
    // hence the free below. A second member of the same name replaces the first.
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        throw ReportError(std::string("ZIP-Eintrag nicht möglich: ") + zip_strerror(archive));
    }
    if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) != 0) {
        throw ReportError(std::string("ZIP-Kompression nicht möglich: ") + zip_strerror(archive));
    }
}

// Drops one reference, not the object itself. GMime's containers take their own reference to what
// is put into them, so a part may be held by its pointer here and by its parent at once.
template <typename T>
struct GObjectUnref {
    void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref<T>>;

// GMime must be initialised before any other call to it. call_once also makes a second thread wait
// until the first has finished.
void init_gmime_once() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

}  // namespace

// The extension comes with its dot. The text before the stamp is repeated in remove_old_reports
// and must change there too, or old reports are no longer found.
std::filesystem::path report_file_name(std::chrono::local_seconds now, std::string_view extension) {
    return platform::path_from_utf8(std::string(core::APP_SLUG) + "-fehlerbericht-" + text::format_file_stamp(now) +
                                    std::string(extension));
}

std::size_t remove_old_reports(const std::filesystem::path& dir, std::size_t keep) {
    const std::string prefix = std::string(core::APP_SLUG) + "-fehlerbericht-";
    // The stamp after the prefix orders reports by time; a ZIP and its draft
    // share it and go together.
    const auto stamp_of = [&prefix](const std::filesystem::path& file) -> std::optional<std::string> {
        const std::string name = platform::path_to_utf8(file.filename());
        const std::string extension = platform::path_to_utf8(file.extension());
        // The comparison is exact, so a file ending in ".ZIP" is not taken for a report and stays.
        if (!name.starts_with(prefix) || (extension != ".zip" && extension != ".eml")) {
            return std::nullopt;
        }
        return name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
    };
    std::vector<std::pair<std::string, std::filesystem::path>> reports;
    std::set<std::string, std::greater<>> stamps;
    // The listing is finished before anything is removed, since it is unspecified whether an
    // iterator notices changes to its folder. The set counts a ZIP and its draft as one report,
    // while the vector keeps both files.
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(dir)) {
        if (const auto stamp = stamp_of(entry.path()); stamp && entry.is_regular_file()) {
            stamps.insert(*stamp);
            reports.emplace_back(*stamp, entry.path());
        }
    }
    if (stamps.size() <= keep) {
        return 0;
    }
    // The set runs from newest to oldest, so the entry at index keep is the first one too many.
    // With stamps 09, 08, 07, 06 and keep 2 this is 07, and 07 and 06 go. With keep 0 it is the
    // newest, and all go.
    const std::string& newest_dropped = *std::next(stamps.begin(), static_cast<std::ptrdiff_t>(keep));
    std::size_t removed = 0;
    for (const auto& [stamp, file] : reports) {
        std::error_code ignored;
        // A file that cannot be removed is left uncounted and does not stop the others.
        if (stamp <= newest_dropped && std::filesystem::remove(file, ignored)) {
            ++removed;
        }
    }
    return removed;
}

void write_report_zip(const std::filesystem::path& zip_path, const std::string& registry_text,
                      const std::filesystem::path& log_file, const std::filesystem::path& archive_file) {
    // Read before the archive opens: libzip reads buffers only when it writes.
    std::vector<std::pair<std::string, std::string>> members = {{"registry.txt", registry_text}};
    for (const std::filesystem::path& file : {log_file, archive_file}) {
        if (std::optional<std::string> bytes = read_if_present(file)) {
            members.emplace_back(platform::path_to_utf8(file.filename()), std::move(*bytes));
        }
    }
    // Built in memory and written like the program's own files, the user's
    // alone and never torn: a file libzip wrote itself would be readable by
    // everyone, though it holds the settings and the archive.
    zip_error_t error;
    // One error object serves both calls below. It is finished exactly once: by zip_error_text on
    // a failure, or after both have succeeded.
    zip_error_init(&error);
    const std::unique_ptr<zip_source_t, ZipSourceFree> bytes(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!bytes) {
        throw ReportError("ZIP-Datei konnte nicht angelegt werden: " + zip_error_text(error));
    }
    // Declared after the source and the members, so on an early exit the archive is discarded
    // first, while what it refers to still exists. If opening fails, the source stays with its own
    // pointer.
    std::unique_ptr<zip_t, ZipDiscard> archive(zip_open_from_source(bytes.get(), ZIP_TRUNCATE, &error));
    if (!archive) {
        throw ReportError("ZIP-Datei konnte nicht angelegt werden: " + zip_error_text(error));
    }
    zip_error_fini(&error);
    // The archive releases the source when it closes; the bytes are read after.
    zip_source_keep(bytes.get());
    for (const auto& [name, content] : members) {
        add_member(archive.get(), name, content);
    }
    // Here libzip compresses the members and writes them into the source. Success frees the
    // archive, so its pointer must let go without discarding; after a failure it is still valid
    // and gives the error text.
    if (zip_close(archive.get()) != 0) {
        throw ReportError(std::string("ZIP-Datei konnte nicht geschrieben werden: ") + zip_strerror(archive.get()));
    }
    (void)archive.release();
    // A ReportError from bytes_of is no std::system_error and passes through unchanged.
    try {
        platform::write_file_atomically(zip_path, bytes_of(bytes.get()));
    } catch (const std::system_error& failure) {
        throw ReportError("ZIP-Datei konnte nicht geschrieben werden: " + std::string(failure.what()));
    }
}

void write_mail_draft(const std::filesystem::path& draft_path, const MailDraftContent& content) {
    init_gmime_once();
    const std::optional<std::string> attachment = read_if_present(content.attachment);
    if (!attachment) {
        throw ReportError(platform::path_to_utf8(content.attachment) + " fehlt");
    }

    GPtr<GMimeMessage> message(g_mime_message_new(TRUE));
    g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_TO, nullptr, content.to.c_str());
    g_mime_message_set_subject(message.get(), content.subject.c_str(), "utf-8");
    // Mail programs open a message with this header as a draft to edit and send.
    g_mime_object_set_header(GMIME_OBJECT(message.get()), "X-Unsent", "1", nullptr);

    GPtr<GMimeMultipart> parts(g_mime_multipart_new_with_subtype("mixed"));
    // The text goes in as the bytes it is; setting it as text would pick the
    // narrowest character set that holds it.
    GPtr<GMimeTextPart> text(g_mime_text_part_new_with_subtype("plain"));
    GPtr<GMimeStream> text_bytes(g_mime_stream_mem_new_with_buffer(content.body.data(), content.body.size()));
    // The default encoding says the stream holds plain bytes. The encoding set on the part further
    // down is the one applied when the message is written.
    GPtr<GMimeDataWrapper> text_wrapper(
        g_mime_data_wrapper_new_with_stream(text_bytes.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(GMIME_PART(text.get()), text_wrapper.get());
    g_mime_text_part_set_charset(text.get(), "utf-8");
    g_mime_part_set_content_encoding(GMIME_PART(text.get()), GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    g_mime_multipart_add(parts.get(), GMIME_OBJECT(text.get()));

    GPtr<GMimePart> file(g_mime_part_new_with_type("application", "zip"));
    GPtr<GMimeStream> bytes(g_mime_stream_mem_new_with_buffer(attachment->data(), attachment->size()));
    GPtr<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(bytes.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(file.get(), wrapper.get());
    g_mime_part_set_filename(file.get(), platform::path_to_utf8(content.attachment.filename()).c_str());
    // Base64 turns three bytes into four characters, so a ZIP of 3,000 bytes takes 4,000 in the
    // draft, plus line ends.
    g_mime_part_set_content_encoding(file.get(), GMIME_CONTENT_ENCODING_BASE64);
    g_mime_multipart_add(parts.get(), GMIME_OBJECT(file.get()));
    g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(parts.get()));

    // Works on a copy of the default options, so the line ends change for this message only. The
    // copy is freed before the result is checked, which covers the throw as well.
    GMimeFormatOptions* options = g_mime_format_options_clone(nullptr);
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    GPtr<GMimeStream> out(g_mime_stream_mem_new());
    const gssize written = g_mime_object_write_to_stream(GMIME_OBJECT(message.get()), options, out.get());
    g_mime_format_options_free(options);
    if (written < 0) {
        throw ReportError("E-Mail-Entwurf konnte nicht aufgebaut werden");
    }
    // The array still belongs to the stream, so out has to live until the file is written.
    const GByteArray* formatted = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    try {
        platform::write_file_atomically(
            draft_path, std::string_view(reinterpret_cast<const char*>(formatted->data), formatted->len));
    } catch (const std::system_error& error) {
        throw ReportError("E-Mail-Entwurf konnte nicht geschrieben werden: " + std::string(error.what()));
    }
}

}  // namespace tevlo::report
