// Applying styles to widgets: surface rules in per-view providers, button tints, role colours, the
// process-wide sheets and the re-style pass after an appearance change.

#include <adwaita.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "qel/gobject_ref.hpp"
#include "qel_core/environment/ambient.hpp"
#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/label_style.hpp"
#include "qel_toolkit_gtk/list_item.hpp"
#include "qel_toolkit_gtk/state.hpp"
#include "qel_toolkit_gtk/structure.hpp"
#include "qel_toolkit_gtk/style.hpp"
#include "qel_toolkit_gtk/updates.hpp"
#include "qel_toolkit_gtk/widgets.hpp"
#include "style_tables.hpp"

namespace qel_toolkit_gtk {

namespace {

bool named_role_colors() { return uses_named_role_colors(adw_get_major_version(), adw_get_minor_version()); }

void load_css(GtkCssProvider* provider, const std::string& css) {
    gtk_css_provider_load_from_data(provider, css.data(), static_cast<gssize>(css.size()));
}

std::string view_css(GtkWidget* view, const ViewDecoration& decoration, double width, double height, bool custom) {
    // A QelFixed draws its border and its conic fill itself, over and under its children.
    ViewDecoration css_part = decoration;
    if (custom && css_part.fill && css_part.fill->tag == Paint::Tag::Conic) css_part.fill.reset();
    return surface_rule(widget_key(view), surface_declarations(css_part, width, height, !custom, named_role_colors()));
}

void hand_to_custom_container(GtkWidget* view, const ViewDecoration& decoration) {
    std::optional<FixedBorder> border;
    if (decoration.border && decoration.border->width > 0)
        border = FixedBorder{decoration.border->color, decoration.border->width, decoration.radii};
    (void)set_fixed_border(view, std::move(border));
    std::optional<FixedBackground> background;
    if (decoration.fill && decoration.fill->tag == Paint::Tag::Conic)
        background =
            FixedBackground{std::get<qel_draw::canvas::ConicGradient>(decoration.fill->payload), decoration.radii};
    (void)set_fixed_background(view, std::move(background));
}

void set_overflow_for(GtkWidget* view, const ViewDecoration& decoration) {
    const bool rounded = std::any_of(decoration.radii.begin(), decoration.radii.end(), [](double r) { return r > 0; });
    const bool clips = decoration.clip || (!decoration.shadow && rounded);
    // A container clips to its rounded shape itself (see set_fixed_rounded_clip); a square clip
    // costs GTK nothing and stays a hidden overflow.
    if (clips && rounded && set_fixed_rounded_clip(view, decoration.radii)) return;
    (void)set_fixed_rounded_clip(view, std::nullopt);
    if (clips) {
        gtk_widget_set_overflow(view, GTK_OVERFLOW_HIDDEN);
    } else if (decoration.shadow) {
        gtk_widget_set_overflow(view, GTK_OVERFLOW_VISIBLE);
    }
}

Rgba themed_text_colour() {
    const bool dark = adw_style_manager_get_dark(adw_style_manager_get_default()) != FALSE;
    const double level = dark ? 1.0 : 26.0 / 255.0;
    return Rgba{level, level, level, 1};
}

}  // namespace

StyleTables& style_tables() { return PerThread<StyleTables>::get(); }

bool add_display_css(std::string_view css) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return false;
    ObjectRef provider = ObjectRef::adopt(gtk_css_provider_new());
    load_css(provider.as<GtkCssProvider>(), std::string(css));
    gtk_style_context_add_provider_for_display(display, provider.as<GtkStyleProvider>(),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    return true;
}

void apply_decoration(GtkWidget* view, const ViewDecoration& decoration) {
    const bool custom = is_qel_fixed(view);
    auto stored = std::make_shared<const ViewDecoration>(decoration);
    ToolkitState& state = toolkit_state();
    // An existing entry keeps its provider and size; only the rule changes.
    std::optional<std::pair<ObjectRef, std::pair<double, double>>> existing =
        state.surface_styles.with(view, [&](SurfaceStyle& entry) {
            entry.decoration = stored;
            entry.custom_container = custom;
            return std::make_pair(entry.provider, std::make_pair(entry.width, entry.height));
        });
    ObjectRef provider;
    double width = 0;
    double height = 0;
    if (existing) {
        provider = existing->first;
        std::tie(width, height) = existing->second;
    } else {
        provider = ObjectRef::adopt(gtk_css_provider_new());
        width = gtk_widget_get_width(view);
        height = gtk_widget_get_height(view);
        gtk_widget_add_css_class(view, ("qel-surface-" + std::to_string(widget_key(view))).c_str());
        if (GdkDisplay* display = gdk_display_get_default()) {
            gtk_style_context_add_provider_for_display(display, provider.as<GtkStyleProvider>(),
                                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        }
        SurfaceStyle entry;
        entry.provider = provider;
        entry.width = width;
        entry.height = height;
        entry.view.set(view);
        entry.custom_container = custom;
        entry.decoration = stored;
        (void)state.surface_styles.insert(view, std::move(entry));
    }
    const std::string css = view_css(view, decoration, width, height, custom);
    (void)state.surface_styles.with(view, [&](SurfaceStyle& entry) { entry.css = css; });
    load_css(provider.as<GtkCssProvider>(), css);
    if (custom) hand_to_custom_container(view, decoration);
    set_overflow_for(view, decoration);
}

void apply_fill_only(GtkWidget* view, std::optional<Paint> fill, double radius, bool clip) {
    ViewDecoration decoration;
    decoration.fill = std::move(fill);
    decoration.radii.fill(std::fmax(radius, 0.0));
    decoration.clip = clip;
    apply_decoration(view, decoration);
}

std::optional<ViewDecoration> view_decoration(GtkWidget* view) {
    std::optional<SurfaceStyle> entry = toolkit_state().surface_styles.get(view);
    if (!entry || !entry->decoration) return std::nullopt;
    return *entry->decoration;
}

void set_view_fill(GtkWidget* view, const std::optional<Paint>& fill) {
    std::optional<ViewDecoration> current = view_decoration(view);
    if (current && same_fill(current->fill, fill)) return;
    ViewDecoration next = current.value_or(ViewDecoration{});
    next.fill = fill;
    apply_decoration(view, next);
}

void refresh_size_dependent_css(GtkWidget* view, double width, double height) {
    ToolkitState& state = toolkit_state();
    std::optional<std::pair<ObjectRef, std::string>> changed =
        state.surface_styles
            .with(view,
                  [&](SurfaceStyle& entry) {
                      std::optional<std::pair<ObjectRef, std::string>> answer;
                      if (!entry.decoration || !entry.decoration->fill ||
                          entry.decoration->fill->tag != Paint::Tag::Linear)
                          return answer;
                      if (entry.width == width && entry.height == height) return answer;
                      entry.width = width;
                      entry.height = height;
                      std::string css = view_css(view, *entry.decoration, width, height, entry.custom_container);
                      if (entry.css == css) return answer;
                      entry.css = css;
                      answer.emplace(entry.provider, std::move(css));
                      return answer;
                  })
            .value_or(std::nullopt);
    if (changed) load_css(changed->first.as<GtkCssProvider>(), changed->second);
}

void install_tint_css(std::string_view key, const Color& tint, std::string_view css_class) {
    StyleTables& tables = style_tables();
    if (tables.tint_keys.borrow()->contains(std::string(key))) return;
    const std::string text_key = hex_key(qel_spec::contrasting_text_color(tint.resolve()));
    if (!add_display_css(tint_css(css_class, key, text_key))) return;
    tables.tint_keys.borrow_mut()->insert(std::string(key));
}

Rgba apply_button_style(GtkWidget* button, const qel_pieces::leaves::ButtonStyle& style) {
    using Kind = qel_pieces::leaves::ButtonStyle::Kind;
    qel::GStrvHandle classes(gtk_widget_get_css_classes(button));
    for (char** name = classes.get(); name != nullptr && *name != nullptr; ++name) {
        if (std::string_view(*name).starts_with("qel-tint-")) gtk_widget_remove_css_class(button, *name);
    }
    gtk_widget_remove_css_class(button, "suggested-action");
    gtk_widget_remove_css_class(button, "flat");

    Rgba text = themed_text_colour();
    switch (style.kind) {
        case Kind::Suggested:
            gtk_widget_add_css_class(button, "suggested-action");
            text = Rgba{1, 1, 1, 1};
            break;
        case Kind::Tinted: {
            const Rgba tint = style.tint.resolve();
            const std::string key = hex_key(tint);
            const std::string css_class = "qel-tint-" + key;
            install_tint_css(key, style.tint, css_class);
            gtk_widget_add_css_class(button, css_class.c_str());
            text = qel_spec::contrasting_text_color(tint);
            break;
        }
        case Kind::Flat:
            gtk_widget_add_css_class(button, "flat");
            break;
        default:
            break;
    }
    StyleTables& tables = style_tables();
    (void)tables.button_text_colors.insert(button, text);
    const bool known = tables.button_styles.with(button, [&](ButtonStyleEntry& entry) { entry.style = style; });
    if (!known) {
        ButtonStyleEntry entry;
        entry.button.set(button);
        entry.style = style;
        (void)tables.button_styles.insert(button, std::move(entry));
    }
    return text;
}

Rgba fallback_role_color(std::uint8_t role, bool dark) {
    // libadwaita's default palette.
    static constexpr std::array<Rgba, 16> kLight = {{
        {0.208, 0.518, 0.894, 1},
        {0, 0, 0, 0.8},
        {0, 0, 0, 0.44},
        {0.98, 0.98, 0.98, 1},
        {1, 1, 1, 1},
        {0, 0, 0, 0.28},
        {0, 0, 0, 0.4},
        {0.11, 0.443, 0.847, 1},
        {0, 0, 0, 0.12},
        {0, 0, 0, 0.08},
        {0.98, 0.98, 0.98, 1},
        {1, 1, 1, 1},
        {0.208, 0.518, 0.894, 0.3},
        {0.753, 0.11, 0.157, 1},
        {0.106, 0.522, 0.282, 1},
        {0.612, 0.431, 0.012, 1},
    }};
    static constexpr std::array<Rgba, 16> kDark = {{
        {0.208, 0.518, 0.894, 1},
        {1, 1, 1, 1},
        {1, 1, 1, 0.55},
        {0.141, 0.141, 0.141, 1},
        {0.118, 0.118, 0.118, 1},
        {1, 1, 1, 0.35},
        {1, 1, 1, 0.5},
        {0.471, 0.682, 0.929, 1},
        {1, 1, 1, 0.15},
        {1, 1, 1, 0.1},
        {0.141, 0.141, 0.141, 1},
        {0.22, 0.22, 0.22, 1},
        {0.208, 0.518, 0.894, 0.3},
        {1, 0.482, 0.388, 1},
        {0.561, 0.941, 0.643, 1},
        {0.973, 0.894, 0.361, 1},
    }};
    return (dark ? kDark : kLight)[role % 16];
}

void install_theme_css() {
    StyleTables& tables = style_tables();
    if (tables.theme_css_installed) return;
    std::string css;
    const bool named = named_role_colors();
    for (std::uint8_t role = 0; role < 16; ++role) {
        css += ".qel-role-" + std::to_string(role) +
               " { color: " + role_css(static_cast<qel_spec::ThemeRole>(role), named) + "; }\n";
    }
    tables.theme_css_installed = add_display_css(css);
}

namespace {

// The role colours GTK answered, for the theme state they were read in: each answer styles a label
// of its own, and a change of appearance asks for all sixteen again, once on every change it hears of.
struct RoleColours {
    std::optional<std::pair<bool, bool>> state;
    std::array<std::optional<Rgba>, 16> colours;
};

RoleColours& role_colours() {
    thread_local RoleColours colours;
    return colours;
}

Rgba resolve_role_color(std::uint8_t role) {
    install_theme_css();
    ObjectRef label = ObjectRef::retain(gtk_label_new(nullptr));
    gtk_widget_add_css_class(label.as<GtkWidget>(), ("qel-role-" + std::to_string(role)).c_str());
    GdkRGBA colour{};
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_style_context_get_color(gtk_widget_get_style_context(label.as<GtkWidget>()), &colour);
    G_GNUC_END_IGNORE_DEPRECATIONS
    auto unit = [](float value) { return std::clamp(static_cast<double>(value), 0.0, 1.0); };
    return Rgba{unit(colour.red), unit(colour.green), unit(colour.blue), unit(colour.alpha)};
}

}  // namespace

Rgba role_color(std::uint8_t role) {
    AdwStyleManager* style = adw_style_manager_get_default();
    if (gdk_display_get_default() == nullptr)
        return fallback_role_color(role, adw_style_manager_get_dark(style) != FALSE);
    RoleColours& known = role_colours();
    const std::pair<bool, bool> state{adw_style_manager_get_dark(style) != FALSE,
                                      adw_style_manager_get_high_contrast(style) != FALSE};
    if (known.state != state) known = RoleColours{state, {}};
    std::optional<Rgba>& colour = known.colours[role % 16];
    if (!colour) colour = resolve_role_color(role % 16);
    return *colour;
}

void forget_role_colors() { role_colours() = RoleColours{}; }

void install_focus_css() {
    StyleTables& tables = style_tables();
    if (tables.focus_css_installed) return;
    tables.focus_css_installed = add_display_css(
        ".qel-focusable:focus-visible { outline: 2px solid alpha(@accent_color, 0.5); outline-offset: -2px; }");
}

void refresh_appearance_styles() {
    qel_core::refresh_appearance();

    std::vector<std::pair<ObjectRef, ViewDecoration>> surfaces;
    toolkit_state().surface_styles.for_each([&](std::uint64_t, const SurfaceStyle& entry) {
        if (!entry.decoration || !decoration_is_theme_dependent(*entry.decoration)) return;
        if (ObjectRef live = entry.view.lock()) surfaces.emplace_back(std::move(live), *entry.decoration);
    });
    for (const auto& [view, decoration] : surfaces) apply_decoration(view.as<GtkWidget>(), decoration);

    std::vector<std::pair<ObjectRef, LabelState>> labels;
    toolkit_state().label_styles.for_each([&](std::uint64_t, const std::shared_ptr<LabelState>& state) {
        if (!state || !label_is_theme_dependent(*state)) return;
        if (ObjectRef live = state->widget.lock()) labels.emplace_back(std::move(live), *state);
    });
    for (const auto& [label, state] : labels) apply_label_state(label.as<GtkWidget>(), state);

    // Tinted pictures hold pixels recoloured at load time, so they are loaded again.
    std::vector<std::pair<ObjectRef, ImageState>> images;
    toolkit_state().image_tints.for_each([&](std::uint64_t, const std::shared_ptr<ImageState>& state) {
        if (!state || !image_is_theme_dependent(*state)) return;
        if (ObjectRef live = state->picture.lock()) images.emplace_back(std::move(live), *state);
    });
    for (const auto& [picture, state] : images) load_picture(picture.as<GtkWidget>(), state);
    refresh_list_item_icons();
    refresh_nav_menu_icons();

    std::vector<std::pair<ObjectRef, qel_pieces::leaves::ButtonStyle>> buttons;
    style_tables().button_styles.for_each([&](std::uint64_t, const ButtonStyleEntry& entry) {
        using Kind = qel_pieces::leaves::ButtonStyle::Kind;
        const bool themed_tint = entry.style.kind == Kind::Tinted && !entry.style.tint.is_literal();
        const bool follows_appearance = entry.style.kind != Kind::Tinted && entry.has_icon;
        if (!themed_tint && !follows_appearance) return;
        if (ObjectRef live = entry.button.lock()) buttons.emplace_back(std::move(live), entry.style);
    });
    for (const auto& [button, style] : buttons) (void)apply_button_style(button.as<GtkWidget>(), style);
}

bool restyle_pending() { return style_tables().restyle_pending; }

void schedule_restyle() {
    StyleTables& tables = style_tables();
    if (tables.restyle_pending) return;
    tables.restyle_pending = true;
    (void)add_idle(G_PRIORITY_DEFAULT_IDLE, [] {
        style_tables().restyle_pending = false;
        refresh_appearance_styles();
    });
}

}  // namespace qel_toolkit_gtk
