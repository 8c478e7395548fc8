#include "platform/registry_hive.h"

#include "platform/atomic_file.h"
#include "platform/known_folders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <string_view>
#include <system_error>

namespace tevlo::platform {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr std::string_view format_name = "tevlo-registry-hive";
constexpr int format_version = 1;

// `error` defaults to errno; callers pass only existing objects so that nothing
// runs between the failing call and reading it.
[[noreturn]] void fail(const char* what, const fs::path& path, int error = errno) {
    throw RegistryError(std::string(what) + " | datei=" + path_to_utf8(path) +
                        " | fehler=" + std::generic_category().message(error));
}

// An flock on a lock file beside the hive. The hive file itself is replaced by
// rename on every write, so it cannot carry the lock.
class HiveLock {
public:
    HiveLock(const fs::path& path, int operation)
        : path_(path), fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ < 0 && operation == LOCK_SH && (errno == EACCES || errno == EPERM || errno == EROFS)) {
            // A folder the user may only read. Reading needs no write access,
            // and without a lock file nobody can be writing there: the file
            // is only ever replaced whole, so a reader sees it whole anyway.
            fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd_ < 0 && errno == ENOENT) {
                return;
            }
        }
        if (fd_ < 0) {
            fail("Sperrdatei der Registrierung kann nicht geöffnet werden", path_);
        }
        take(operation);
    }

    ~HiveLock() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;

    bool exclusive() const { return exclusive_; }

    // flock drops the shared lock before taking the exclusive one, so whatever
    // was read under the shared lock must be read again afterwards.
    void make_exclusive() { take(LOCK_EX); }

private:
    void take(int operation) {
        while (flock(fd_, operation) != 0) {
            if (errno != EINTR) {
                fail("Sperrdatei der Registrierung kann nicht gesperrt werden", path_);
            }
        }
        exclusive_ = operation == LOCK_EX;
    }

    fs::path path_;
    int fd_;
    bool exclusive_ = false;
};

// The file's bytes; absent when the file does not exist.
std::optional<std::string> read_file(const fs::path& path) {
    try {
        return read_whole_file(path);
    } catch (const std::system_error& error) {
        fail("Registrierungsdatei kann nicht gelesen werden", path, error.code().value());
    }
}

// Readers see either the old or the new content, even after a crash.
void replace_file(const fs::path& path, std::string_view bytes) {
    try {
        write_file_atomically(path, bytes);
    } catch (const std::system_error& error) {
        fail("Registrierungsdatei kann nicht geschrieben werden", path, error.code().value());
    }
}

// Names compared as Windows compares them: each character upper-cased on its
// own, so "ß" stays one character and "Straße" is not "STRASSE".
std::string fold(const std::string& text) {
    const icu::UnicodeString name = icu::UnicodeString::fromUTF8(text);
    icu::UnicodeString upper;
    for (int32_t at = 0; at < name.length(); at = name.moveIndex32(at, 1)) {
        upper.append(u_toupper(name.char32At(at)));
    }
    std::string folded;
    upper.toUTF8String(folded);
    return folded;
}

std::vector<std::string> split_key(const std::string& key) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= key.size()) {
        const size_t end = std::min(key.find('\\', start), key.size());
        if (end > start) {
            parts.push_back(key.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

// The form two paths naming the same key share: no empty parts, case folded.
std::string key_identity(const std::string& key) {
    std::string joined;
    for (const std::string& part : split_key(key)) {
        joined += (joined.empty() ? "" : "\\") + part;
    }
    return fold(joined);
}

void check_key(const std::string& key) {
    if (split_key(key).empty()) {
        throw RegistryError("Ungültiger Registrierungsschlüssel | schlüssel=" + key);
    }
}

Json::iterator find_key(Json& keys, const std::string& key) {
    const std::string wanted = key_identity(key);
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (key_identity(it.key()) == wanted) {
            return it;
        }
    }
    return keys.end();
}

Json::iterator find_value(Json& values, const std::string& name) {
    const std::string wanted = fold(name);
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (fold(it.key()) == wanted) {
            return it;
        }
    }
    return values.end();
}

// Adds the key and its missing parents, each as a key of its own; parts that
// exist already keep their spelling.
Json& ensure_key(Json& keys, const std::string& key) {
    std::string path;
    Json* entry = nullptr;
    for (const std::string& part : split_key(key)) {
        path = path.empty() ? part : path + "\\" + part;
        const auto it = find_key(keys, path);
        if (it == keys.end()) {
            entry = &(keys[path] = Json::object());
        } else {
            path = it.key();
            entry = &it.value();
        }
    }
    return *entry;
}

std::string to_hex(const RegBinary& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0f];
    }
    return hex;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::optional<RegBinary> from_hex(const std::string& hex) {
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    RegBinary bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = hex_digit(hex[i]);
        const int low = hex_digit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

Json encode(const RegValue& value) {
    switch (value.type()) {
    case RegType::Dword:
        return {{"type", "REG_DWORD"}, {"value", std::get<std::uint32_t>(value.data)}};
    case RegType::Sz:
        return {{"type", "REG_SZ"}, {"value", std::get<std::string>(value.data)}};
    case RegType::Binary:
        break;
    }
    return {{"type", "REG_BINARY"}, {"value", to_hex(std::get<RegBinary>(value.data))}};
}

// A value this program cannot read (unknown type, bad data) counts as absent but
// stays in the file untouched.
std::optional<RegValue> decode(const Json& entry) {
    const std::string& type = entry.at("type").get_ref<const std::string&>();
    const Json& value = entry.at("value");
    if (type == "REG_DWORD" && value.is_number_unsigned() &&
        value.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
        return RegValue::dword(value.get<std::uint32_t>());
    }
    if (type == "REG_SZ" && value.is_string()) {
        return RegValue::text(value.get<std::string>());
    }
    if (type == "REG_BINARY" && value.is_string()) {
        if (auto bytes = from_hex(value.get_ref<const std::string&>())) {
            return RegValue::binary(std::move(*bytes));
        }
    }
    return std::nullopt;
}

Json empty_document() {
    return {{"format", format_name}, {"version", format_version}, {"keys", Json::object()}};
}

// Why `doc` is not a hive this program can work with; empty when it is one.
constexpr int MAX_HIVE_DEPTH = 8;

std::string find_damage(const Json& doc) {
    if (!doc.is_object() || doc.value("format", Json()) != format_name) {
        return "unbekanntes Format";
    }
    if (doc.value("version", Json()) != format_version) {
        return "unbekannte Version";
    }
    const auto keys = doc.find("keys");
    if (keys == doc.end() || !keys->is_object()) {
        return "\"keys\" ist kein Objekt";
    }
    for (const auto& [key, values] : keys->items()) {
        if (!values.is_object()) {
            return "Schlüssel ist kein Objekt: " + key;
        }
        for (const auto& [name, entry] : values.items()) {
            if (!entry.is_object() || !entry.contains("value") || !entry.contains("type") ||
                !entry["type"].is_string()) {
                return "Wert ohne \"type\" und \"value\": " + key + "\\" + name;
            }
        }
    }
    return {};
}

class FileHive final : public RegistryHive {
public:
    FileHive(fs::path file, WarningSink warn)
        : file_(fs::absolute(file)), lock_file_(file_.string() + ".lock"), warn_(std::move(warn)) {
        remove_cut_off_saves();
    }

    void create_key(const std::string& key) override {
        check_key(key);
        // Settings that are only read must not need write access.
        if (key_exists(key)) {
            return;
        }
        modify([&](Json& keys) {
            const size_t before = keys.size();
            ensure_key(keys, key);
            return keys.size() != before;
        });
    }

    bool key_exists(const std::string& key) override {
        check_key(key);
        Json keys = snapshot();
        return find_key(keys, key) != keys.end();
    }

    std::optional<RegValue> read_value(const std::string& key, const std::string& name) override {
        check_key(key);
        Json keys = snapshot();
        const auto entry = find_key(keys, key);
        if (entry == keys.end()) {
            return std::nullopt;
        }
        const auto value = find_value(*entry, name);
        return value == entry->end() ? std::nullopt : decode(*value);
    }

    void write_values(const std::string& key, const std::vector<NamedValue>& values) override {
        check_key(key);
        modify([&](Json& keys) {
            Json& entry = ensure_key(keys, key);
            for (const auto& [name, value] : values) {
                const auto existing = find_value(entry, name);
                entry[existing == entry.end() ? name : existing.key()] = encode(value);
            }
            return true;
        });
    }

    void delete_value(const std::string& key, const std::string& name) override {
        check_key(key);
        modify([&](Json& keys) {
            const auto entry = find_key(keys, key);
            if (entry == keys.end()) {
                return false;
            }
            const auto value = find_value(*entry, name);
            if (value == entry->end()) {
                return false;
            }
            entry->erase(value);
            return true;
        });
    }

    std::vector<NamedValue> enumerate_values(const std::string& key) override {
        check_key(key);
        Json keys = snapshot();
        const auto entry = find_key(keys, key);
        std::vector<NamedValue> result;
        if (entry == keys.end()) {
            return result;
        }
        for (const auto& [name, stored] : entry->items()) {
            if (auto value = decode(stored)) {
                result.emplace_back(name, std::move(*value));
            }
        }
        return result;
    }

private:
    // Saves cut off by a crash or a kill leave their temp files behind. Every
    // save holds the exclusive lock, so under it none is under way. Without a
    // folder there is nothing to remove; a lock that cannot be had leaves them
    // to a later start, and the first read or write reports the lock.
    void remove_cut_off_saves() {
        std::error_code error;
        if (!fs::is_directory(file_.parent_path(), error)) {
            return;
        }
        try {
            const HiveLock lock(lock_file_, LOCK_EX);
            remove_stale_temp_files(file_);
        } catch (const RegistryError&) {
        }
    }

    // The keys as they are on disk now; another process may have changed them
    // since the last call.
    Json snapshot() {
        std::error_code error;
        if (!fs::is_directory(file_.parent_path(), error)) {
            return Json::object();
        }
        HiveLock lock(lock_file_, LOCK_SH);
        return load(lock)["keys"];
    }

    // Runs `change` on the keys under the exclusive lock, so that no other
    // process writes in between, and saves when it reports a change.
    template <typename Change>
    void modify(Change change) {
        const fs::path dir = file_.parent_path();
        std::error_code error;
        fs::create_directories(dir, error);
        if (error) {
            fail("Ordner der Registrierung kann nicht angelegt werden", dir, error.value());
        }
        HiveLock lock(lock_file_, LOCK_EX);
        Json doc = load(lock);
        if (!change(doc["keys"])) {
            return;
        }
        std::string text;
        try {
            text = doc.dump(2, ' ', false) + "\n";
        } catch (const Json::type_error& dump_error) {
            throw RegistryError("Registrierungsdaten sind kein gültiges UTF-8 | datei=" + path_to_utf8(file_) +
                                " | fehler=" + dump_error.what());
        }
        replace_file(file_, text);
    }

    Json load(HiveLock& lock) {
        const std::optional<std::string> text = read_file(file_);
        if (!text) {
            return empty_document();
        }
        Json doc;
        std::string damage;
        // A hive file is a few levels deep. Anything deeper is damage, and
        // copying or writing such a value would recurse without bound.
        bool too_deep = false;
        const Json::parser_callback_t bounded = [&too_deep](int depth, Json::parse_event_t event, Json&) {
            if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
                depth >= MAX_HIVE_DEPTH) {
                too_deep = true;
            }
            return !too_deep;
        };
        try {
            doc = Json::parse(*text, bounded);
            damage = too_deep ? std::string("zu tief verschachtelt") : find_damage(doc);
        } catch (const Json::exception& error) {
            // Not only parse errors: a number beyond a double is out of range.
            damage = error.what();
        }
        if (damage.empty()) {
            return doc;
        }
        // Only one process may put the file aside, and by the time this one
        // holds the lock alone another may have done so and written anew.
        if (!lock.exclusive()) {
            lock.make_exclusive();
            return load(lock);
        }
        const fs::path aside = file_.string() + ".corrupt";
        if (std::rename(file_.c_str(), aside.c_str()) != 0) {
            fail("Beschädigte Registrierungsdatei kann nicht beiseitegelegt werden", file_);
        }
        if (warn_) {
            warn_("Registrierungsdatei beschädigt, beiseitegelegt | datei=" + path_to_utf8(file_) +
                  " | fehler=" + damage);
        }
        return empty_document();
    }

    fs::path file_;
    fs::path lock_file_;
    WarningSink warn_;
};

}  // namespace

std::unique_ptr<RegistryHive> open_file_hive(std::filesystem::path file, WarningSink warn) {
    return std::make_unique<FileHive>(std::move(file), std::move(warn));
}

std::unique_ptr<RegistryHive> open_current_user_hive(WarningSink warn) {
    return open_file_hive(user_config_dir() / "TevloSoftware" / "registry.json", std::move(warn));
}

}  // namespace tevlo::platform
