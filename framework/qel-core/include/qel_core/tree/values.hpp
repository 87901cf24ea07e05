#pragma once
// The resource layer's value records the core exchanges with the tree, under the names the core
// uses: colours and the theme built from the tree's role colours, text styles and metrics, and the
// accessibility record of an element.

#include "qel_spec/markup.hpp"
#include "qel_draw/color.hpp"
#include "qel_spec/app.hpp"
#include "qel_spec/color.hpp"

#include <cstdint>

namespace qel_core {

using qel_draw::canvas::kThemeRoleCount;
using qel_draw::canvas::ThemeRole;
using qel_spec::Accessibility;
using qel_spec::Rgba;
using qel_spec::TextMetrics;
using qel_spec::TextStyle;
using qel_spec::Theme;

// The application's colour scheme: forced light or dark, or following the desktop.
enum class ColorScheme : std::uint8_t { Light = 0, Dark = 1, System = 2 };

}  // namespace qel_core
