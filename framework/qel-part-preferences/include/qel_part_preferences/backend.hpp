#pragma once
// A string key-value store behind the typed preferences.

#include <optional>
#include <string>
#include <string_view>

namespace qel_part_preferences {

class PreferenceBackend {
public:
    virtual ~PreferenceBackend() = default;
    virtual std::optional<std::string> get(std::string_view key) = 0;
    // True when the value was stored.
    virtual bool set(std::string_view key, std::string_view value) = 0;
    virtual bool remove(std::string_view key) = 0;
};

}  // namespace qel_part_preferences
