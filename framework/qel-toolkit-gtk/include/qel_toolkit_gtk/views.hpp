#pragma once
// The end of a native view: the one place where a view's registry entries go.

#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"

namespace qel_toolkit_gtk {

// Releases the view's registry state (one forget broadcast that every widget map answers), destroys the windows it roots, detaches it from its
// parent and drops the backend's reference. Destroying a view twice changes nothing the second time.
void destroy_view(GtkToolkit& toolkit, ObjectRef view);

}  // namespace qel_toolkit_gtk
