#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tevlo::platform {

// The three value types the program stores, named as Windows names them.
enum class RegType { Dword, Sz, Binary };

using RegBinary = std::vector<std::uint8_t>;

struct RegValue {
    std::variant<std::uint32_t, std::string, RegBinary> data;

    RegType type() const {
        if (std::holds_alternative<std::uint32_t>(data)) {
            return RegType::Dword;
        }
        return std::holds_alternative<std::string>(data) ? RegType::Sz : RegType::Binary;
    }
    static RegValue dword(std::uint32_t v) { return {v}; }
    static RegValue text(std::string v) { return {std::move(v)}; }
    static RegValue binary(RegBinary v) { return {std::move(v)}; }
    bool operator==(const RegValue&) const = default;
};

using NamedValue = std::pair<std::string, RegValue>;

// A failed registry operation; the message names what failed and why.
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The current user's hive. Key paths are relative to it and use "\" as the
// separator; key and value names compare case-insensitively and keep the case
// they were created with. Every operation either succeeds or throws RegistryError.
class RegistryHive {
public:
    virtual ~RegistryHive() = default;

    // Creates the key and any missing parents; an existing key is left as it is.
    virtual void create_key(const std::string& key) = 0;
    virtual bool key_exists(const std::string& key) = 0;
    // Absent when the key or the value does not exist.
    virtual std::optional<RegValue> read_value(const std::string& key, const std::string& name) = 0;
    // Writes all values in one go, creating the key when needed.
    virtual void write_values(const std::string& key, const std::vector<NamedValue>& values) = 0;
    // A missing key or value is not an error.
    virtual void delete_value(const std::string& key, const std::string& name) = 0;
    // Empty when the key does not exist.
    virtual std::vector<NamedValue> enumerate_values(const std::string& key) = 0;

    void write_value(const std::string& key, const std::string& name, RegValue value) {
        write_values(key, {{name, std::move(value)}});
    }
};

using WarningSink = std::function<void(const std::string&)>;

// The real hive of this user. On Linux a JSON file under the user's config folder;
// damage to it is reported through `warn` (the file is put aside and reads as empty).
std::unique_ptr<RegistryHive> open_current_user_hive(WarningSink warn);

#ifndef _WIN32
// The JSON-file hive at an explicit path (tests and tools).
std::unique_ptr<RegistryHive> open_file_hive(std::filesystem::path file, WarningSink warn);
#endif

}  // namespace tevlo::platform
