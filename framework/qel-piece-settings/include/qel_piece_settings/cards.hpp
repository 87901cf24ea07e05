#pragma once
// Small building blocks of the settings surface's pages: section cards (rows in a rounded card
// with an optional caption above and below), the text pages of the About page (acknowledgements
// and licences, each behind a navigation row) and the Done buttons of the settings and About
// windows.

#include "qel_pieces/leaves.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_piece_settings/model.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qel_piece_settings {

struct SectionCard {
    // A list of rows (stacked 10 apart) or one piece.
    std::variant<std::vector<BoxedPiece>, BoxedPiece> content;
    std::optional<Text> header;
    std::optional<Text> footer;

    // Builds the card under the parent and answers the outermost node: the card itself, or the
    // stack of header caption, card and footer caption when there is a caption.
    static qel_core::NodeId build(SectionCard card, const qel_core::NodeId& parent);
};
BoxedPiece section_card(SectionCard card);

// A button carrying an element id and a label that follows the locale; it does nothing until it is
// given a press action.
struct LabelledButton {
    std::string element_id;
    qel_pieces::leaves::Button button;
};
LabelledButton labelled_button(std::string element_id, qel_localization_ui::LocalizedText label);
// Pressing closes the window with the id "qel.preferences" (resp. "qel.about"), and no other; a
// window already gone is nothing to close.
LabelledButton close_settings_window_on_press(LabelledButton button);
LabelledButton close_about_window_on_press(LabelledButton button);
BoxedPiece labelled_button_piece(LabelledButton button);
// The press action behind both: closes the open window with that id, if any.
Action close_window_action(std::string window_id);

// Navigation rows opening a page that shows the whole text, scrolling vertically. Each opening
// builds a new page from the row's own copy of the text. The licences are shown in a monospaced
// face, since licence texts are laid out in fixed columns.
SettingsRow licences_row(qel_localization_ui::LocalizedText title, std::string text);
SettingsRow acknowledgements_row(qel_localization_ui::LocalizedText title, std::string text);
BoxedPiece text_page(std::string text, bool monospace);

}  // namespace qel_piece_settings
