#pragma once
// The picker: one choice among options, kept in the app's selection signal.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qel_pieces/inputs.hpp"

namespace qel_pieces::inputs {

using PickerOptions = std::vector<std::pair<std::uint64_t, Text>>;

struct Picker {
    std::string title;
    Source<PickerOptions> options;
    qel_reactive::Signal<std::optional<std::uint64_t>> selection;
    Source<bool> enabled{true};
    std::uint8_t style = 0;
};

struct PickerProps {
    std::string title;
    std::vector<std::string> labels;
    std::int64_t selected = 0;
    std::uint8_t style = 0;
    std::uint8_t enabled = 1;
};

struct PickerUpdate {
    struct Labels {
        std::vector<std::string> labels;
    };
    struct Selected {
        std::int64_t index = 0;
    };
    struct Enabled {
        std::uint8_t enabled = 1;
    };
    std::variant<Labels, Selected, Enabled> change;
};

NodeId mount_picker(Picker piece, const NodeId& parent);

}  // namespace qel_pieces::inputs
