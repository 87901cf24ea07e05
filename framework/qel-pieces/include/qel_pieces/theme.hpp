#pragma once
// The calling thread's theme palette under the pieces' canvas names; defined by the draw model
// (qel_draw/theme.hpp).

#include "qel_draw/theme.hpp"
#include "qel_pieces/draw.hpp"

namespace qel_pieces::canvas {

using qel_draw::canvas::builtin_theme;
using qel_draw::canvas::current_theme;
using qel_draw::canvas::set_theme_palette;

}  // namespace qel_pieces::canvas
