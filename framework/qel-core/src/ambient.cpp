#include "qel_core/environment/ambient.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "qel/panic.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_reactive/reactive.hpp"

namespace qel_core {

namespace {

AmbientState& ambient() { return tree::TreeState::get().ambient; }

// Creates a value under a fresh root owner so that no component's disposal takes it along.
template <class Make>
auto create_lazily(Make&& make) {
    AmbientState& state = ambient();
    if (state.creating) qel::panic("qel: ambient value created while it is being created");
    state.creating = true;
    struct Clear {
        AmbientState& state;
        ~Clear() { state.creating = false; }
    } clear{state};
    return qel_reactive::with_owner(qel_reactive::create_root_owner(), std::forward<Make>(make));
}

Theme theme_from_tree(tree::NativeTree& tree) {
    Theme theme;
    for (std::size_t role = 0; role < kThemeRoleCount; ++role) {
        theme.roles[role] = tree.role_color(static_cast<ThemeRole>(role));
    }
    theme.dark = tree.is_dark();
    return theme;
}

bool env_is_one(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

std::optional<Theme> system_theme() {
    return tree::try_call([](tree::NativeTree& tree) { return theme_from_tree(tree); });
}

Theme theme() {
    AmbientState& state = ambient();
    if (!state.theme_signal) {
        Theme initial = system_theme().value_or(qel_spec::current_theme());
        state.theme_signal = create_lazily([&] { return qel_reactive::Signal<Theme>(initial); });
    }
    return state.theme_signal->get();
}

bool is_dark() {
    AmbientState& state = ambient();
    if (!state.dark_signal) {
        bool dark = tree::call([](tree::NativeTree& tree) { return tree.is_dark(); });
        state.dark_signal = create_lazily([&] { return qel_reactive::Signal<bool>(dark); });
    }
    return state.dark_signal->get();
}

void apply_color_scheme(ColorScheme scheme) {
    tree::call([&](tree::NativeTree& tree) { tree.set_color_scheme(scheme); });
    refresh_appearance();
}

void refresh_appearance() {
    std::optional<std::pair<bool, Theme>> answer = tree::try_call([](tree::NativeTree& tree) {
        bool dark = tree.is_dark();
        return std::pair<bool, Theme>(dark, theme_from_tree(tree));
    });
    if (!answer) return;
    AmbientState& state = ambient();
    if (state.dark_signal) {
        state.dark_signal->set(answer->first);
    } else {
        bool dark = answer->first;
        state.dark_signal = create_lazily([&] { return qel_reactive::Signal<bool>(dark); });
    }
    qel_spec::set_theme_palette(answer->second);
    if (state.theme_signal) {
        state.theme_signal->set(answer->second);
    } else {
        // The theme just read is the one a first reader would read again, colour by colour.
        Theme theme = answer->second;
        state.theme_signal = create_lazily([&] { return qel_reactive::Signal<Theme>(theme); });
    }
}

bool motion_override() {
    static const bool value = env_is_one("QEL_TEST_FAST") || env_is_one("QEL_REDUCE_MOTION");
    return value;
}

bool reduce_motion() {
    AmbientState& state = ambient();
    if (!state.reduce_motion_signal) {
        bool initial = motion_override() || state.system_reduce_motion;
        state.reduce_motion_signal = create_lazily([&] { return qel_reactive::Signal<bool>(initial); });
    }
    return state.reduce_motion_signal->get();
}

bool reduce_motion_now() { return motion_override() || ambient().system_reduce_motion; }

void refresh_reduce_motion() {
    std::optional<bool> answer = tree::try_call([](tree::NativeTree& tree) { return tree.animations_disabled(); });
    if (!answer) return;
    AmbientState& state = ambient();
    state.system_reduce_motion = *answer;
    if (state.reduce_motion_signal) state.reduce_motion_signal->set(motion_override() || *answer);
}

double display_scale() {
    AmbientState& state = ambient();
    if (!state.display_scale_signal) {
        const double initial = state.system_display_scale;
        state.display_scale_signal = create_lazily([&] { return qel_reactive::Signal<double>(initial); });
    }
    return state.display_scale_signal->get();
}

void set_display_scale(double scale) {
    AmbientState& state = ambient();
    state.system_display_scale = std::isfinite(scale) && scale >= 1 ? scale : 1.0;
    if (state.display_scale_signal && state.display_scale_signal->get_untracked() != state.system_display_scale) {
        state.display_scale_signal->set(state.system_display_scale);
    }
}

double text_scale(const TextStyle& style) {
    if (!tree::has_tree()) return 1.0;
    AmbientState& state = ambient();
    if (!state.text_scale_trigger) {
        state.text_scale_trigger = create_lazily([] { return qel_reactive::create_trigger(); });
    }
    state.text_scale_trigger->track();
    std::optional<double> factor =
        tree::try_call([&](tree::NativeTree& tree) { return tree.text_scale_factor(style); });
    return factor.value_or(1.0);
}

void text_scale_changed() {
    AmbientState& state = ambient();
    if (state.text_scale_trigger) state.text_scale_trigger->notify();
    tree::call([](tree::NativeTree& tree) {
        tree.mark_all_needs_layout();
        tree.run_layout();
    });
}

bool locale_is_rtl(std::string_view locale) {
    std::size_t end = locale.find_first_of("_-");
    std::string_view language = locale.substr(0, end);
    if (language.size() != 2) return false;
    std::string lower;
    for (char c : language) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    static constexpr const char* kRtl[] = {"ar", "he", "iw", "fa", "ur", "ps", "sd", "ug", "yi", "dv", "ku"};
    for (const char* code : kRtl) {
        if (lower == code) return true;
    }
    return false;
}

bool layout_is_rtl() {
    AmbientState& state = ambient();
    if (state.layout_rtl) return *state.layout_rtl;
    const char* value = std::getenv("QEL_LOCALE");
    bool rtl = value != nullptr && locale_is_rtl(value);
    state.layout_rtl = rtl;
    return rtl;
}

void set_layout_rtl(bool rtl) { ambient().layout_rtl = rtl; }

void layout_direction_changed() {
    (void)tree::try_call([](tree::NativeTree& tree) {
        tree.mark_all_needs_layout();
        tree.run_layout();
        return true;
    });
}

}  // namespace qel_core
