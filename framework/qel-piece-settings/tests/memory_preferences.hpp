#pragma once
// A preference store and a navigation store held in memory, for tests that install settings state
// or keep navigation state without a file.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "qel_core/nav/nav.hpp"
#include "qel_part_preferences/typed.hpp"

namespace qel_piece_settings::test_support {

struct MemoryPreferences final : qel_part_preferences::PreferenceBackend {
    std::map<std::string, std::string, std::less<>> values;
    std::optional<std::string> get(std::string_view key) override { return stored(key); }
    bool set(std::string_view key, std::string_view value) override {
        values[std::string(key)] = std::string(value);
        return true;
    }
    bool remove(std::string_view key) override {
        auto found = values.find(key);
        if (found != values.end()) values.erase(found);
        return true;
    }
    // What the store holds for `key`, read without going through the backend interface.
    std::optional<std::string> stored(std::string_view key) const {
        auto found = values.find(key);
        if (found == values.end()) return std::nullopt;
        return found->second;
    }
};

// Keeps what the navigation saves, by key.
class MemoryNavStore final : public qel_core::nav::NavStore {
public:
    std::map<std::string, std::string> values;
    std::optional<std::string> load(const std::string& key) override {
        auto found = values.find(key);
        return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    void save(const std::string& key, const std::string& value) override { values[key] = value; }
};

}  // namespace qel_piece_settings::test_support
