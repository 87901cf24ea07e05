#pragma once
// The picker: one choice among options, kept in the app's selection signal.

#include "qel_pieces/inputs.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qel_pieces::inputs {

using PickerOptions = std::vector<std::pair<std::uint64_t, Text>>;

// How the renderer shows the options: a drop-down list, a row of linked toggle buttons, or (as for
// any value past the named ones) a column of check buttons.
enum class PickerStyle : std::uint8_t { DropDown = 0, Linked = 1, Checks = 2 };

struct Picker {
    std::string title;
    Source<PickerOptions> options;
    qel_reactive::Signal<std::optional<std::uint64_t>> selection;
    Source<bool> enabled{true};
    PickerStyle style = PickerStyle::DropDown;
};

struct PickerProps {
    std::string title;
    std::vector<std::string> labels;
    std::int64_t selected = 0;
    PickerStyle style = PickerStyle::DropDown;
    bool enabled = true;
};

struct PickerUpdate {
    struct Labels {
        std::vector<std::string> labels;
    };
    struct Selected {
        std::int64_t index = 0;
    };
    struct Enabled {
        bool enabled = true;
    };
    std::variant<Labels, Selected, Enabled> change;
};

NodeId mount_picker(Picker piece, const NodeId& parent);

}  // namespace qel_pieces::inputs
