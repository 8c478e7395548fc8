#pragma once

// The files of an error report: a ZIP of what support needs and a mail draft
// that carries it.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace tevlo::report {

// Writing a report file failed; the message says which and why.
class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "tevlo-news-watcher-fehlerbericht-20260605-140309" and the extension.
std::filesystem::path report_file_name(std::chrono::local_seconds now, std::string_view extension);

// Removes the report files in `dir` (ZIPs and drafts by the names above) of all
// but the `keep` newest reports; other files stay. Returns how many files went.
// Throws std::filesystem::filesystem_error when the folder cannot be read.
std::size_t remove_old_reports(const std::filesystem::path& dir, std::size_t keep);

// Writes "registry.txt" with the snapshot, then the log file and the archive
// file under their own names when they exist, every member deflated. An
// existing file of that name is replaced. Throws ReportError.
void write_report_zip(const std::filesystem::path& zip_path, const std::string& registry_text,
                      const std::filesystem::path& log_file, const std::filesystem::path& archive_file);

struct MailDraftContent {
    std::string to;
    std::string subject;
    std::string body;
    std::filesystem::path attachment;
};

// An unsent MIME draft ("X-Unsent: 1"): the body as UTF-8 text, the ZIP as
// its attachment, CR LF at every line end. Throws ReportError.
void write_mail_draft(const std::filesystem::path& draft_path, const MailDraftContent& content);

}  // namespace tevlo::report
