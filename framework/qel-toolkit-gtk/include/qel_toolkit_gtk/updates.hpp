#pragma once
// View updates per kind: after an element was built, every later change of one of its properties
// reaches its widget here. Each step changes only what the update names, skips a change the widget
// already shows, and runs the backend's own changes of widgets it listens to with that kind's
// updating flag raised, so they never come back as the user's input.

#include "qel_pieces/image.hpp"
#include "qel_core/tree/any_value.hpp"
#include "qel_spec/animation.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"
#include "qel_toolkit_gtk/view_records.hpp"

#include <gtk/gtk.h>

#include <optional>
#include <string_view>

namespace qel_toolkit_gtk {

// Dispatches on the exact kind name, then on the update's type; a kind that is not built here
// goes to its renderer's update. A wrong update type or widget type changes nothing.
void update_view(GtkToolkit& toolkit, GtkWidget* view, std::string_view kind, const qel_core::AnyValue& update,
                 std::optional<qel_spec::Animation> animation = std::nullopt);

// Sets a picture's content from the record's source, recoloured by its tint (or, when it follows
// the appearance, white in the dark style and dark grey in the light one).
void load_picture(GtkWidget* picture, const ImageState& state);

// Whether the picture's colours change with the appearance: it is a template image tinted with a
// role or a light/dark pair, or it follows the appearance.
bool image_is_theme_dependent(const ImageState& state);

// Raised while an update sets a switch.
const UpdatingFlag& toggle_update_flag();

}  // namespace qel_toolkit_gtk
