#pragma once
// The canvas display list under the pieces' canvas names. The values are defined by the draw model
// (qel_draw/draw.hpp), below the core, so that the core and the backend read them without the
// pieces; the canvas piece and its callers name them here.

#include "qel_draw/draw.hpp"

namespace qel_pieces::canvas {

using qel_draw::canvas::same_number;

using qel_draw::canvas::Color;
using qel_draw::canvas::FontWeight;
using qel_draw::canvas::kThemeRoleCount;
using qel_draw::canvas::Rgba;
using qel_draw::canvas::Theme;
using qel_draw::canvas::ThemeRole;

using qel_draw::canvas::ConicGradient;
using qel_draw::canvas::GradientStop;
using qel_draw::canvas::LinearGradient;
using qel_draw::canvas::Paint;
using qel_draw::canvas::RadialGradient;

using qel_draw::canvas::Path;
using qel_draw::canvas::PathEl;
using qel_draw::canvas::Point;
using qel_draw::canvas::Rect;
using qel_draw::canvas::Shape;

using qel_draw::canvas::CanvasTextStyle;
using qel_draw::canvas::FillRule;
using qel_draw::canvas::HorizontalTextAlignment;
using qel_draw::canvas::LineCap;
using qel_draw::canvas::LineJoin;
using qel_draw::canvas::StrokeStyle;
using qel_draw::canvas::VerticalTextAlignment;

using qel_draw::canvas::BeginLayer;
using qel_draw::canvas::Blend;
using qel_draw::canvas::BlendMode;
using qel_draw::canvas::Clip;
using qel_draw::canvas::DrawCommand;
using qel_draw::canvas::DrawCommands;
using qel_draw::canvas::DrawImage;
using qel_draw::canvas::DrawText;
using qel_draw::canvas::EndLayer;
using qel_draw::canvas::Fill;
using qel_draw::canvas::LayerMotion;
using qel_draw::canvas::Repeat;
using qel_draw::canvas::RepeatBox;
using qel_draw::canvas::Restore;
using qel_draw::canvas::Save;
using qel_draw::canvas::Shadow;
using qel_draw::canvas::Stroke;
using qel_draw::canvas::Transform;

}  // namespace qel_pieces::canvas
