#include <cstdlib>
#include <cstring>
#include <optional>

#include "qel_spec/color.hpp"

namespace qel_spec {

namespace {

struct Entry {
    unsigned char red, green, blue;
    double alpha;
};

// Indexed by ThemeRole.
constexpr Entry kLight[qel_pieces::canvas::kThemeRoleCount] = {
    {10, 102, 255, 1},  {29, 29, 31, 1},    {110, 110, 115, 1}, {255, 255, 255, 1},
    {243, 242, 247, 1}, {60, 60, 67, 0.3},  {60, 60, 67, 0.3},  {0, 102, 204, 1},
    {60, 60, 67, 0.29}, {120, 120, 128, 0.2}, {242, 242, 247, 1}, {255, 255, 255, 1},
    {10, 102, 255, 0.25}, {255, 59, 48, 1}, {52, 199, 89, 1},   {255, 149, 0, 1},
};
constexpr Entry kDark[qel_pieces::canvas::kThemeRoleCount] = {
    {63, 131, 255, 1},  {245, 245, 247, 1}, {152, 152, 157, 1}, {30, 30, 32, 1},
    {44, 44, 46, 1},    {235, 235, 245, 0.3}, {235, 235, 245, 0.3}, {77, 163, 255, 1},
    {84, 84, 88, 0.6},  {120, 120, 128, 0.36}, {22, 22, 24, 1}, {58, 58, 60, 1},
    {63, 131, 255, 0.35}, {255, 69, 58, 1}, {48, 209, 88, 1},   {255, 159, 10, 1},
};

thread_local std::optional<Theme> t_installed;

}  // namespace

Theme builtin_theme(bool dark) {
    const Entry* table = dark ? kDark : kLight;
    Theme theme;
    theme.dark = dark;
    for (std::size_t i = 0; i < qel_pieces::canvas::kThemeRoleCount; ++i) {
        theme.roles[i] = Rgba{table[i].red / 255.0, table[i].green / 255.0, table[i].blue / 255.0, table[i].alpha};
    }
    return theme;
}

Theme current_theme() {
    if (t_installed) return *t_installed;
    const char* choice = std::getenv("QEL_THEME");
    return builtin_theme(choice != nullptr && std::strcmp(choice, "dark") == 0);
}

void set_theme_palette(const Theme& theme) { t_installed = theme; }

}  // namespace qel_spec
