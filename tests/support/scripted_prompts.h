/*
 * Stands in for the user-facing side of the program in tests. A test sets the answers beforehand,
 * hands the object to code that takes a UserPrompts, and reads the recorded texts afterwards;
 * nothing here waits for input. The answers are fixed fields, not a queue, so repeated questions
 * get the same reply until the test changes the field.
 */
#pragma once

#include "core/user_prompts.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tevlo::testing {

// Answers the program's questions as scripted and records what it showed.
struct ScriptedPrompts : core::UserPrompts {
    // Empty by default, so ask_save_path returns no path.
    std::optional<std::filesystem::path> save_answer;
    bool yes_answer = false;
    bool clipboard_fails = false;
    // Runs whenever something is put on the clipboard, to act meanwhile.
    std::function<void()> while_copying;

    std::vector<std::string> infos;
    std::vector<std::string> warnings;
    std::vector<std::string> errors;
    std::vector<std::string> questions;
    std::vector<std::pair<std::string, std::string>> save_requests;
    std::vector<std::string> clipboard;

    void show_info(const std::string& text) override { infos.push_back(text); }
    void show_warning(const std::string& text) override { warnings.push_back(text); }
    void show_error(const std::string& text) override { errors.push_back(text); }
    bool ask_yes_no(const std::string& text) override {
        questions.push_back(text);
        return yes_answer;
    }
    std::optional<std::filesystem::path> ask_save_path(const std::string& title,
                                                       const std::string& proposed_name) override {
        save_requests.emplace_back(title, proposed_name);
        return save_answer;
    }
    void copy_to_clipboard(const std::string& text) override {
        // Runs before the failure check and the recording, so the callback still sees the
        // clipboard list without this text, even when the copy then fails.
        if (while_copying) {
            while_copying();
        }
        if (clipboard_fails) {
            throw std::runtime_error("Zwischenablage belegt");
        }
        clipboard.push_back(text);
    }
};

}  // namespace tevlo::testing
