// The renderers the backend itself contributes. They live in a library of their own that every
// program linking the backend takes whole: nothing references these records by name, so a linker
// pulling only what is referenced from the backend's archive would drop them.

#include "qel_toolkit_gtk/controls.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"

QEL_RENDERER("qel-toolkit-gtk", qel_toolkit_gtk::controls::searchfield_renderer);
QEL_RENDERER("qel-toolkit-gtk", qel_toolkit_gtk::controls::combobox_renderer);
QEL_RENDERER("qel-toolkit-gtk", qel_toolkit_gtk::controls::stepper_renderer);
QEL_RENDERER("qel-toolkit-gtk", qel_toolkit_gtk::controls::date_renderer);
QEL_RENDERER("qel-toolkit-gtk", qel_toolkit_gtk::controls::time_renderer);
QEL_RENDERER("qel-toolkit-gtk", qel_toolkit_gtk::controls::colorpicker_renderer);
