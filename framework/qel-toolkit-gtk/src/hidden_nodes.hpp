#pragma once
// What a frame's nodes paint over: nodes that a later one hides behind opaque pixels are left out
// before GTK renders them. GTK's renderers paint every node they are handed, in order, and where
// the window is painted whole every frame (an X server without a compositor, through software GL)
// a page hidden under another, or a background hidden under an opaque picture, costs each frame
// as much as what shows.

#include <gtk/gtk.h>

#include <vector>

namespace qel_toolkit_gtk {

// Notes that every pixel of `texture` is opaque (a canvas's frame painted all opaque).
void mark_opaque_texture(GdkTexture* texture);

// Leaves out of `nodes` (drawn in order, each reference owned) those a later one covers opaque
// over the whole units their bounds touch (by a colour without transparency or a texture noted
// opaque, or by such nodes of one container between them, met through containers, moves by whole
// units and square clips), and does the same
// within the containers of the rest, through moves by whole units and square clips; the nodes
// dropped are let go. Only for nodes whose units are whole device pixels: a node that covers only
// part of a pixel at its edge would let an earlier one show through there.
void drop_hidden_nodes(std::vector<GskRenderNode*>& nodes);

}  // namespace qel_toolkit_gtk
