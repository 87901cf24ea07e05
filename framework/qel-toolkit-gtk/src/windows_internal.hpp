#pragma once

#include "qel_toolkit_gtk/windows.hpp"

namespace qel_toolkit_gtk::shell::detail {

// Sizes a presented dialog from its record; nothing before it was presented.
void size_dialog(const ShellWindow& record);

}  // namespace qel_toolkit_gtk::shell::detail
