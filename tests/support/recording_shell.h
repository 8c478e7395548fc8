#pragma once

#include "platform/shell.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tevlo::testing {

// A desktop that records what it was asked to open, start or mail.
struct RecordingShell : platform::Shell {
    std::vector<std::string> opened_urls;
    std::vector<std::filesystem::path> opened_files;
    std::vector<std::pair<std::filesystem::path, std::vector<std::string>>> started;
    std::vector<platform::MailDraft> mails;
    // What every call answers.
    bool works = true;

    bool open_url(const std::string& url) override {
        opened_urls.push_back(url);
        return works;
    }
    bool open_file(const std::filesystem::path& file) override {
        opened_files.push_back(file);
        return works;
    }
    bool start_program(const std::filesystem::path& program, const std::vector<std::string>& arguments) override {
        started.emplace_back(program, arguments);
        return works;
    }
    bool compose_mail(const platform::MailDraft& draft) override {
        mails.push_back(draft);
        return works;
    }
};

}  // namespace tevlo::testing
