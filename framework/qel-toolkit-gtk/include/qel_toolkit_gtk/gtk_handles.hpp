#pragma once
// Owning handles for the GTK values the backend gets "transfer full" that are not GObjects
// (selection sets, events held across a call, transforms, render nodes). Kept apart from
// `object_ref.hpp` so that only the files that use them pull in the GTK headers.

#include "qel/c_handle.hpp"

#include <gtk/gtk.h>

namespace qel_toolkit_gtk {

using BitsetHandle = qel::CHandle<GtkBitset, &gtk_bitset_unref>;
using EventHandle = qel::CHandle<GdkEvent, &gdk_event_unref>;
using TransformHandle = qel::CHandle<GskTransform, &gsk_transform_unref>;
using RenderNodeHandle = qel::CHandle<GskRenderNode, &gsk_render_node_unref>;

}  // namespace qel_toolkit_gtk
