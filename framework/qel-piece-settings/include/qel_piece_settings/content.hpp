#pragma once
// The pieces of the settings surface: the content of the preferences window (the panel in native
// mode, a navigation of pages in the own window), the group and About pages, the portable row piece
// of every row kind and the controls the rows share, and the row actions (confirmation, links,
// copying, stepping).

#include "qel_piece_settings/control_width.hpp"
#include "qel_piece_settings/model.hpp"

#include <memory>
#include <optional>
#include <string>

namespace qel_piece_settings {

class SettingsState;

// Native mode: the panel of every visible group; an empty piece when none is visible.
BoxedPiece settings_nav(const std::shared_ptr<SettingsState>& state);
// Own window: About, the groups and their rows; later pages follow the state's path.
BoxedPiece settings_root(const std::shared_ptr<SettingsState>& state, bool with_done);
BoxedPiece detail_page(const std::shared_ptr<SettingsState>& state, const std::optional<std::string>& entry);
// A group's page: its sections and content in a vertical scroll area, padded 20 in a settings scroll
// area when shown inline beside a list, padded 16 on a page of a navigation stack.
BoxedPiece group_page(const std::shared_ptr<SettingsState>& state, const SettingsGroup& group, bool inline_page);
std::optional<BoxedPiece> section_piece(const std::shared_ptr<SettingsState>& state, const SettingsSection& section);
BoxedPiece about_page(const std::shared_ptr<SettingsState>& state);
// The title of a path entry: "About" for none, the page name, a visible group's title, else itself.
std::string about_link_title(const std::optional<std::string>& entry);
BoxedPiece empty_piece();

// The portable row piece of every kind.
BoxedPiece row_piece(const std::shared_ptr<SettingsState>& state, const SettingsRow& row);
// A row with its own picture at the leading edge; a Link row opens its address on a tap anywhere.
BoxedPiece image_row_piece(const std::shared_ptr<SettingsState>& state, const SettingsRow& row);
BoxedPiece group_nav_row(const std::shared_ptr<SettingsState>& state, const SettingsGroup& group);

// Controls shared by the portable rows and the panel's slots.
BoxedPiece toggle_control(const kind::Toggle& toggle, const std::optional<BoolValue>& enabled);
BoxedPiece choice_control(const kind::Choice& choice, const std::optional<BoolValue>& enabled);
BoxedPiece slider_control(const kind::Slider& slider, const std::optional<BoolValue>& enabled,
                          const std::optional<ElementId>& id, ControlWidth width);
BoxedPiece stepper_control(const kind::Stepper& stepper, const std::optional<BoolValue>& enabled,
                           const std::optional<ElementId>& id);
BoxedPiece text_field_control(const kind::TextField& field, const std::optional<BoolValue>& enabled,
                              const std::optional<ElementId>& id, ControlWidth width);
BoxedPiece value_control(const kind::Value& value);
BoxedPiece label_from_text(Text text);
// A piece with an element id given to the element it builds (the piece itself without one).
BoxedPiece keyed_row_wrap(const std::optional<ElementId>& id, BoxedPiece piece);

// The value a stepper label shows: truncated toward zero, saturating, NaN as 0.
std::string stepper_text(double value);
double step_down(double value, double step, double minimum);
double step_up(double value, double step, double maximum);

// Runs the action at once, or asks first when there is a confirmation text; the alert runs the
// action only when the user confirms. Answers the presentation's task id, or 0 when nothing waits.
std::uint64_t confirm_action(const std::string& title, const std::optional<std::string>& confirmation,
                             const std::optional<std::string>& detail, const Action& action);
// Opens an https or http address with the platform; anything else is logged and ignored.
bool open_link(const std::string& address);
// Puts the text on the clipboard.
void copy_value(const Text& text);
// Flips a toggle unless its row is disabled.
void toggle_flip(const kind::Toggle& toggle, const std::optional<BoolValue>& enabled);

}  // namespace qel_piece_settings
