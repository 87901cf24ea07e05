// The element ids of the settings surface, so that the automation layer knows which package owns
// them. Keyed ids name a family whose members carry a key after a colon ("pref:qel.locale").

#include "qel_core/tree/element_id.hpp"

namespace qel_piece_settings {

#define QEL_SETTINGS_ID(id) QEL_DECLARE_ELEMENT_ID("qel-piece-settings", "0.7.15", id, false)
#define QEL_SETTINGS_KEYED_ID(id) QEL_DECLARE_ELEMENT_ID("qel-piece-settings", "0.7.15", id, true)

QEL_SETTINGS_ID("settings_root");
QEL_SETTINGS_ID("settings_stack");
QEL_SETTINGS_ID("settings_done");
QEL_SETTINGS_ID("settings_about");
QEL_SETTINGS_ID("language_picker");
// Declared for automation that looks for it; the theme is a preference without a picker of its own.
QEL_SETTINGS_ID("theme_picker");
QEL_SETTINGS_ID("about_page");
QEL_SETTINGS_ID("about_name");
QEL_SETTINGS_ID("about_version");
QEL_SETTINGS_ID("about_tagline");
QEL_SETTINGS_ID("about_privacy");
QEL_SETTINGS_ID("about_copyright");
QEL_SETTINGS_ID("about_done");
QEL_SETTINGS_ID("prefs_nav");
QEL_SETTINGS_ID("nav_menu");
QEL_SETTINGS_ID("nav_reorder_list");
QEL_SETTINGS_ID("nav_sections");

QEL_SETTINGS_KEYED_ID("pref");
QEL_SETTINGS_KEYED_ID("pref_value");
QEL_SETTINGS_KEYED_ID("pref_decrement");
QEL_SETTINGS_KEYED_ID("pref_increment");
QEL_SETTINGS_KEYED_ID("prefs_group");
QEL_SETTINGS_KEYED_ID("about_link");

#undef QEL_SETTINGS_KEYED_ID
#undef QEL_SETTINGS_ID

}  // namespace qel_piece_settings
