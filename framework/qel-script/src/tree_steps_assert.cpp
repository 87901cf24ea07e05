#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <set>
#include <string_view>

#include <fmt/format.h>

#include "qel/log.hpp"
#include "qel_core/diagnostics/conformance.hpp"
#include "qel_core/input/gesture_kind.hpp"
#include "qel_core/tree/functions.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_script_protocol/json.hpp"
#include "qel_spec/hooks.hpp"
#include "tree_steps.hpp"

namespace qel_script::tree_steps {

// How many focus attempts the toolkit may leave unconfirmed before the step stops waiting for it.
constexpr std::uint32_t kFocusWaits = 10;

std::atomic<std::uint32_t>& focus_waits() {
    static std::atomic<std::uint32_t> waits{0};
    return waits;
}

// ---- presence, text and values ----------------------------------------------------------------

// The ids a lookup finds now: those of the live elements, each once, in the tree's order. Ids that
// were set once on elements since removed, and menu entries, which no lookup finds, are left out.
Response id_mounted() {
    Json ids = Json::array();
    std::set<std::string> listed;
    for (NodeId node : qel_core::tree::all_elements()) {
        std::optional<std::string> id = qel_core::tree::element_id(node);
        if (id && listed.insert(*id).second) ids.push_back(std::move(*id));
    }
    Response reply = Response::success();
    reply.data = std::move(ids);
    return reply;
}

Response visible(const std::string& id) {
    auto node = require_shown(id);
    if (!node) return node.error();
    return Response::success();
}

Response missing(const std::string& id) {
    if (!qel_core::tree::find_by_id(id)) return Response::success();
    return retry("element " + qel::quoted(id) + " is present");
}

Response hidden(const std::string& id) {
    std::optional<NodeId> node = qel_core::tree::find_by_id(id);
    if (!node) return Response::success();
    std::optional<qel_core::tree::Rect> frame = qel_core::tree::element_frame(*node);
    bool is_hidden = !frame || !(frame->width > 0) || !(frame->height > 0);
    if (!is_hidden) {
        std::optional<qel_core::tree::NativeSnapshot> native = qel_core::tree::native_snapshot(*node);
        is_hidden = native && !native->visible;
    }
    if (!is_hidden) {
        std::optional<qel_core::tree::ScreenPresence> presence = qel_core::tree::screen_presence(*node);
        is_hidden = presence && (!presence->shown || !presence->inside);
    }
    if (is_hidden) return Response::success();
    return retry("element " + qel::quoted(id) + " is shown");
}

Response assert_text(const proto::AssertText& step) {
    auto probe = probe_element(step.id);
    if (!probe) return probe.error();
    const std::string actual = without_marks(probe->text);
    const std::string expected =
        without_marks(step.key ? localized_text(*step.key, step.args) : step.text.value_or(""));
    if (actual == expected) return Response::success();
    return retry(qel::quoted(step.id) + ": expected " + qel::quoted(expected) + ", found " + qel::quoted(actual));
}

Response assert_value(const proto::AssertValue& step) {
    auto probe = probe_element(step.id);
    if (!probe) return probe.error();
    bool matches = false;
    if (step.value.is_string()) {
        // A labelled element is read by its value: the label names it, the value is what it shows.
        const std::string wanted = without_marks(step.value.get<std::string>());
        matches = without_marks(probe->value_text.value_or(probe->text)) == wanted;
    } else if (step.value.is_number()) {
        matches = std::fabs(step.value.get<double>() - probe->value) < 0.5;
    } else if (step.value.is_boolean()) {
        matches = step.value.get<bool>() == probe->flag;
    }
    if (matches) return Response::success();
    return retry(fmt::format("{}: expected {}, probe text={} value={} flag={}", qel::quoted(step.id),
                             proto::compact_text(step.value), qel::quoted(probe->text), plain_number(probe->value),
                             bool_text(probe->flag)));
}

Response opened_url(const proto::AssertOpenedUrl& step) {
    std::vector<std::string> opened = qel_core::conformance::opened_urls();
    if (std::find(opened.begin(), opened.end(), step.url) != opened.end()) return Response::success();
    return retry(qel::quoted(step.url) + " was not opened (opened: " + quoted_list(opened) + ")");
}

Response announced(const proto::AssertAnnounced& step) {
    std::vector<std::string> made = qel_core::conformance::announcements();
    const std::string wanted = without_marks(step.text);
    for (const std::string& each : made) {
        if (without_marks(each) == wanted) return Response::success();
    }
    return retry(qel::quoted(step.text) + " was not announced (announced: " + quoted_list(made) + ")");
}

Response no_placeholders(const proto::AssertNoPlaceholders& step) {
    std::vector<std::string> kinds = qel_spec::placeholder_kinds();
    std::erase_if(kinds, [&](const std::string& kind) {
        return std::find(step.allow.begin(), step.allow.end(), kind) != step.allow.end();
    });
    if (kinds.empty()) return Response::success();
    std::string listed;
    for (std::size_t i = 0; i < kinds.size(); ++i) listed += (i > 0 ? ", " : "") + kinds[i];
    return retry("rendered a placeholder for " + listed +
                 " — no renderer on this backend. Enable the piece's feature for this toolkit, or add the kind to "
                 "`allow:` if the gap is intended.");
}

// ---- focus ------------------------------------------------------------------------------------

Response focus(const proto::Focus& step) {
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    const bool wanted = step.focused.value_or(true);
    qel_core::tree::focus_element(*node, wanted);
    qel_reactive::flush();
    auto probe = probe_element(step.id);
    if (!probe) return probe.error();
    if (probe->focused == wanted) {
        focus_waits() = 0;
        return Response::success();
    }
    // A toolkit that never confirms focus is not waited for forever.
    if (focus_waits().fetch_add(1) >= kFocusWaits) {
        focus_waits() = 0;
        return Response::success();
    }
    return retry(qel::quoted(step.id) + ": waiting for the toolkit to report focused=" + bool_text(wanted));
}

Response assert_focused(const proto::AssertFocused& step) {
    const bool wanted = step.focused.value_or(true);
    auto probe = probe_element(step.id);
    if (!probe) return probe.error();
    if (probe->focused == wanted) return Response::success();
    return retry(qel::quoted(step.id) + ": expected focused=" + bool_text(wanted) +
                 ", found focused=" + bool_text(probe->focused));
}

// ---- geometry and native state ----------------------------------------------------------------

// The element's layout frame moved into its window's coordinates: a frame is laid out relative to
// the nearest ancestor with a view of its own, so the frames of those ancestors add up. Compared
// with the native frame, which is in window coordinates, a nested element's place can then match.
static std::optional<qel_core::tree::Rect> frame_in_window(NodeId node) {
    std::optional<qel_core::tree::Rect> frame = qel_core::tree::element_frame(node);
    if (!frame) return std::nullopt;
    NodeId at = node;
    for (int depth = 0; depth < 4096; ++depth) {
        std::optional<NodeId> up = qel_core::tree::parent_of(at);
        if (!up || *up == at) break;
        at = *up;
        if (!qel_core::tree::native_view(at)) continue;
        if (std::optional<qel_core::tree::Rect> host = qel_core::tree::element_frame(at)) {
            frame->x += host->x;
            frame->y += host->y;
        }
    }
    return frame;
}

// A passing frame check also says where the element stands on its window's surface, so that a
// driver outside the program can point the display server's own pointer at it. The place comes from
// the nearest view at or above the element, which the toolkit laid out where it shows (a scrolled
// list's rows included), and the element's layout offset inside that view.
static Response frame_reply(NodeId node, const qel_core::tree::Rect& frame,
                            const std::optional<qel_core::tree::ScreenPresence>& presence) {
    std::optional<qel_core::tree::ViewBounds> host;
    double offset_x = 0;
    double offset_y = 0;
    NodeId at = node;
    for (int depth = 0; depth < 4096; ++depth) {
        host = qel_core::tree::view_bounds(at);
        if (host && host->content_on_surface) {
            if (std::optional<qel_core::tree::Rect> outer = frame_in_window(at)) {
                offset_x = frame.x - outer->x;
                offset_y = frame.y - outer->y;
            }
            break;
        }
        host.reset();
        std::optional<NodeId> up = qel_core::tree::parent_of(at);
        if (!up || *up == at) break;
        at = *up;
    }
    Response reply = Response::success();
    Json where{{"x", frame.x}, {"y", frame.y}, {"width", frame.width}, {"height", frame.height}};
    // Whether a place read now is one to point at: the element shows, its layout has reached the
    // screen (a grid still being laid out shows its tiles where they were), and what a press at the
    // pointer would reach is this element.
    if (presence) {
        where["on_screen"] = presence->shown && presence->inside;
        where["placed"] = presence->placed;
    }
    if (host) {
        where["surface_x"] = host->rect.x + offset_x + host->content_on_surface->x;
        where["surface_y"] = host->rect.y + offset_y + host->content_on_surface->y;
        where["content_y"] = host->content_on_surface->y;
        // A view still sliding in shows away from its frame by its translation (and its ancestors').
        if (host->translation) {
            where["translation_x"] = host->translation->x;
            where["translation_y"] = host->translation->y;
        }
        if (host->surface_size) {
            where["surface_width"] = host->surface_size->x;
            where["surface_height"] = host->surface_size->y;
        }
        if (presence && presence->pointer) {
            const double left = where["surface_x"].get<double>();
            const double top = where["surface_y"].get<double>();
            const qel_core::tree::Point& at = *presence->pointer;
            const bool within = at.x >= left && at.x < left + frame.width && at.y >= top && at.y < top + frame.height;
            where["pointer_over"] = within && presence->pointer_hits;
        }
    }
    reply.data = std::move(where);
    return reply;
}

Response assert_frame(const proto::AssertFrame& step) {
    const double tolerance = step.tolerance.value_or(1.0);
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    std::optional<qel_core::tree::Rect> frame = frame_in_window(*node);
    if (!frame) return retry(qel::quoted(step.id) + " has no frame");
    // The frame of an element that is not shown (its page replaced, its window not up) is where it
    // would be, and no frame of what is on the screen. One scrolled out of sight passes: its place
    // is what scrolls it back.
    const std::optional<qel_core::tree::ScreenPresence> presence = qel_core::tree::screen_presence(*node);
    if (presence && !presence->shown) return retry(qel::quoted(step.id) + " is not on the screen");
    // The native frame is the view's place in its window, as the toolkit laid it out.
    std::optional<qel_core::tree::ViewBounds> native = qel_core::tree::view_bounds(*node);
    double origin_x = 0;
    double origin_y = 0;
    double native_x = 0;
    double native_y = 0;
    if (step.relative_to) {
        auto other = resolve_element(*step.relative_to);
        if (!other) return other.error();
        std::optional<qel_core::tree::Rect> other_frame = frame_in_window(*other);
        if (!other_frame) return retry(qel::quoted(*step.relative_to) + " has no frame");
        origin_x = other_frame->x;
        origin_y = other_frame->y;
        if (std::optional<qel_core::tree::ViewBounds> other_native = qel_core::tree::view_bounds(*other)) {
            native_x = other_native->rect.x;
            native_y = other_native->rect.y;
        } else {
            native.reset();
        }
    }
    std::vector<std::string> mismatches;
    auto compare = [&](const char* label, const qel_core::tree::Rect& rect, double ox, double oy) {
        const std::pair<const char*, std::pair<std::optional<double>, double>> checks[] = {
            {"width", {step.width, rect.width}},
            {"height", {step.height, rect.height}},
            {"x", {step.x, rect.x - ox}},
            {"y", {step.y, rect.y - oy}},
        };
        for (const auto& [field, pair] : checks) {
            const auto& [expected, actual] = pair;
            if (expected && std::fabs(actual - *expected) > tolerance) {
                mismatches.push_back(fmt::format("{} {} {:.1f} ≠ {}", label, field, actual, plain_number(*expected)));
            }
        }
    };
    compare("Qel", *frame, origin_x, origin_y);
    if (native) compare("native", native->rect, native_x, native_y);
    if (!mismatches.empty()) {
        std::string joined;
        for (std::size_t i = 0; i < mismatches.size(); ++i) joined += (i > 0 ? "; " : "") + mismatches[i];
        return retry(qel::quoted(step.id) + ": " + joined);
    }
    Response reply = frame_reply(*node, *frame, presence);
    // Without a view of its own the element's frame was compared on one side only.
    if (!native) reply.data->operator[]("unread") = Json::array({"frame"});
    return reply;
}

namespace {

// The roles by the names a check gives them, in the order of the roles.
constexpr std::array<std::string_view, 13> kRoleNames = {"none",     "button", "switch", "slider", "textbox",
                                                         "heading",  "image",  "meter",  "group",  "tree",
                                                         "treeitem", "tab",    "tablist"};

std::optional<qel_spec::AccessibleRole> role_named(std::string_view name) {
    for (std::size_t i = 0; i < kRoleNames.size(); ++i) {
        const std::string_view known = kRoleNames[i];
        if (name.size() == known.size() && std::equal(name.begin(), name.end(), known.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            })) {
            return static_cast<qel_spec::AccessibleRole>(i);
        }
    }
    return std::nullopt;
}

std::string role_name(qel_spec::AccessibleRole role) {
    const auto index = static_cast<std::size_t>(role);
    return std::string(index < kRoleNames.size() ? kRoleNames[index] : kRoleNames[0]);
}

}  // namespace

Response assert_displayed(const proto::AssertDisplayed& step) {
    std::optional<std::array<std::uint8_t, 3>> background;
    if (step.background) {
        auto parsed = parse_colour(*step.background);
        if (!parsed) return refuse("assert_displayed: " + qel::quoted(*step.background) + " is not #rrggbb");
        background = *parsed;
    }
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    qel_reactive::flush();
    // What the tree applied to the view and its ancestors: opacity, translation, background, and
    // the part of its frame that the clips around it leave on screen.
    std::optional<qel_core::tree::ViewBounds> shown = qel_core::tree::view_bounds(*node);
    if (shown) {
        auto cut = [&](const qel_core::tree::Rect& clip) {
            qel_core::tree::Rect& rect = shown->rect;
            const double left = std::fmax(rect.x, clip.x);
            const double top = std::fmax(rect.y, clip.y);
            const double width = std::fmin(rect.x + rect.width, clip.x + clip.width) - left;
            const double height = std::fmin(rect.y + rect.height, clip.y + clip.height) - top;
            // Where the two do not meet, nothing of the element shows, in either direction.
            const bool meets = width > 0 && height > 0;
            rect = {left, top, meets ? width : 0.0, meets ? height : 0.0};
        };
        if (shown->clip) cut(*shown->clip);
        // The window is the last clip: what lies past its edges is not displayed, however tall the
        // content laid out inside it is.
        if (shown->content_on_surface && shown->surface_size) {
            cut(qel_core::tree::Rect{-shown->content_on_surface->x, -shown->content_on_surface->y,
                                     shown->surface_size->x, shown->surface_size->y});
        }
    }
    const std::optional<qel_core::tree::Point> translation = shown ? shown->translation : std::nullopt;
    const std::optional<qel_spec::Rgba> fill = shown ? shown->background : std::nullopt;
    const double opacity_tolerance = step.tolerance.value_or(0.05);
    const double size_tolerance = step.tolerance.value_or(1.0);
    std::vector<std::string> mismatches;
    std::vector<std::string> unread;
    auto check = [&](const char* label, bool present, const std::optional<double>& expected, double actual,
                     double tolerance) {
        if (!expected) return;
        if (!present) {
            if (std::find(unread.begin(), unread.end(), label) == unread.end()) unread.emplace_back(label);
            return;
        }
        if (std::fabs(actual - *expected) > tolerance) {
            mismatches.push_back(fmt::format("displayed {} {:.3f} ≠ expected {:.3f} ±{}", label, actual, *expected,
                                             plain_number(tolerance)));
        }
    };
    check("opacity", shown.has_value(), step.opacity, shown ? shown->opacity : 0, opacity_tolerance);
    check("translation", translation.has_value(), step.tx, translation ? translation->x : 0, size_tolerance);
    check("translation", translation.has_value(), step.ty, translation ? translation->y : 0, size_tolerance);
    check("frame", shown.has_value(), step.width, shown ? shown->rect.width : 0, size_tolerance);
    check("frame", shown.has_value(), step.height, shown ? shown->rect.height : 0, size_tolerance);
    if (background) {
        const std::array<double, 3> displayed =
            fill ? std::array<double, 3>{fill->red, fill->green, fill->blue} : std::array<double, 3>{};
        for (std::size_t i = 0; i < 3; ++i) {
            check("background", fill.has_value(), (*background)[i] / 255.0, displayed[i], opacity_tolerance);
        }
    }
    // What the view does not report was never compared: the step fails, saying so.
    for (const std::string& label : unread) mismatches.push_back("displayed " + label + " cannot be read");
    if (!mismatches.empty()) {
        std::string joined;
        for (std::size_t i = 0; i < mismatches.size(); ++i) joined += (i > 0 ? "; " : "") + mismatches[i];
        return refuse(qel::quoted(step.id) + ": " + joined);
    }
    return Response::success();
}

Response assert_native(const proto::AssertNative& step) {
    std::optional<qel_spec::AccessibleRole> role;
    if (step.role) {
        role = role_named(*step.role);
        if (!role) return refuse("assert_native: " + qel::quoted(*step.role) + " is no role");
    }
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    // The widget itself, not the framework's record of what it was asked to show.
    std::optional<qel_core::tree::NativeSnapshot> native = qel_core::tree::control_snapshot(*node);
    if (step.enabled) {
        auto probe = probe_element(step.id);
        if (!probe) return probe.error();
        if (probe->enabled != *step.enabled) {
            return retry(qel::quoted(step.id) + ": Qel has enabled=" + bool_text(probe->enabled) + ", expected " +
                         bool_text(*step.enabled));
        }
    }
    std::vector<std::string> mismatches;
    std::vector<std::string> unread;
    auto check = [&](const char* name, const std::optional<std::string>& actual,
                     const std::optional<std::string>& expected, bool matched) {
        if (!expected) return;
        if (!actual) {
            unread.emplace_back(name);
        } else if (!matched) {
            mismatches.push_back(fmt::format("native {} {} ≠ expected {}", name, *actual, *expected));
        }
    };
    auto flag = [](const std::optional<bool>& value) -> std::optional<std::string> {
        return value ? std::optional<std::string>(bool_text(*value)) : std::nullopt;
    };
    const std::optional<std::string> text = native ? native->text : std::nullopt;
    check("text", text ? std::optional(qel::quoted(*text)) : std::nullopt,
          step.text ? std::optional(qel::quoted(*step.text)) : std::nullopt,
          text && step.text && without_marks(*text) == without_marks(*step.text));
    const std::optional<double> number = native ? native->number : std::nullopt;
    check("number", number ? std::optional(plain_number(*number)) : std::nullopt,
          step.number ? std::optional(plain_number(*step.number)) : std::nullopt,
          number && step.number && std::fabs(*number - *step.number) <= std::max(std::fabs(*step.number), 1.0) * 0.001);
    const std::optional<bool> checked = native ? native->on : std::nullopt;
    check("checked", flag(checked), flag(step.checked), checked == step.checked);
    const std::optional<bool> enabled = native ? std::optional(native->enabled) : std::nullopt;
    check("enabled", flag(enabled), flag(step.enabled), enabled == step.enabled);
    // Visible is what a person sees, read where the element is drawn, wrapper or not: its view shows
    // in a shown window and some of it lies inside the window and every view around it that clips,
    // so a row scrolled out of its list is not visible, as a page another replaced is not. Only an
    // element no view draws cannot be read.
    std::optional<bool> shown;
    if (std::optional<qel_core::tree::ScreenPresence> presence = qel_core::tree::screen_presence(*node)) {
        shown = presence->shown && presence->inside;
    }
    check("visible", flag(shown), flag(step.visible), shown == step.visible);
    if (role) {
        const std::optional<qel_spec::AccessibleRole> exposed = native ? native->role : std::nullopt;
        check("role", exposed ? std::optional(role_name(*exposed)) : std::nullopt, role_name(*role), exposed == role);
    }
    // A field the widget does not report was never compared: the step says so instead of passing
    // (a role with accessibility switched off, a state of an element without a control).
    for (const std::string& name : unread) mismatches.push_back("native " + name + " cannot be read");
    if (!mismatches.empty()) {
        std::string joined;
        for (std::size_t i = 0; i < mismatches.size(); ++i) joined += (i > 0 ? "; " : "") + mismatches[i];
        Response reply = retry(qel::quoted(step.id) + ": " + joined);
        // Which fields went unread, for a caller that checks what it can and reports the rest.
        if (!unread.empty()) reply.data = Json{{"unread", Json(unread)}};
        return reply;
    }
    return Response::success();
}

// ---- accessibility ----------------------------------------------------------------------------

// The kinds a user operates directly; any element that takes taps itself counts as well.
bool interactive_kind(const std::optional<std::string>& kind) {
    static constexpr std::string_view kKinds[] = {
        "qel.button",           "qel.toggle",           "qel.slider",
        "qel.text_field",       "qel.text_area",        "qel.picker",
        "qel.piece.stepper",    "qel.piece.combobox",   "qel.piece.searchfield",
        "qel.piece.datepicker", "qel.piece.timepicker", "qel.piece.colorpicker"};
    return kind && std::find(std::begin(kKinds), std::end(kKinds), *kind) != std::end(kKinds);
}

// How the audit writes a role: by name, a heading with its level.
std::string role_text(qel_spec::AccessibleRole role, std::uint8_t level) {
    static constexpr std::array<std::string_view, 13> kNames = {"None",     "Button", "Toggle", "Slider", "TextInput",
                                                                "Heading",  "Image",  "Meter",  "Group",  "Tree",
                                                                "TreeItem", "Tab",    "TabList"};
    const auto index = static_cast<std::size_t>(role);
    if (index >= kNames.size()) return "None";
    if (role == qel_spec::AccessibleRole::Heading) return fmt::format("Heading({})", level);
    return std::string(kNames[index]);
}

// Whether the view's own value reads as the declared one: as the same number, else the same text.
bool same_value(const std::string& exposed, const std::string& declared) {
    auto number = [](const std::string& text) -> std::optional<double> {
        double value = 0;
        const char* end = text.data() + text.size();
        auto [stop, failure] = std::from_chars(text.data(), end, value);
        if (text.empty() || failure != std::errc() || stop != end) return std::nullopt;
        return value;
    };
    const std::optional<double> a = number(exposed);
    const std::optional<double> b = number(without_marks(declared));
    return a && b ? *a == *b : exposed == declared;
}

// What the native layer exposes must be what the element tree declared: each shown element's
// identifier always, and its role, label, value and hint where the framework gave one. The label is
// the name read out, which carries the value after it unless the view shows a value of its own;
// the hint is the description.
void compare_exposed(const qel_core::tree::AccessibilityProbe& probe, std::vector<std::string>& mismatches) {
    using qel_spec::AccessibleRole;
    const std::string& id = probe.element_id;
    const qel_core::tree::AccessibleFacts& declared = probe.declared;
    const qel_core::tree::AccessibleFacts& native = probe.native;
    // An element without an id (named by its kind and label) has none to compare.
    if (declared.identifier && native.identifier != id) {
        mismatches.push_back(
            fmt::format("{}: native identifier {} ≠ {}", id, optional_text(native.identifier), qel::quoted(id)));
    }
    if (probe.missing) {
        mismatches.push_back(id + ": not on the accessibility bus");
        return;
    }
    // Two headings are the same role whatever their levels. A view that kept its generic role where
    // the element asked for one tells assistive technology nothing of what the element is.
    if (declared.role != AccessibleRole::None && declared.role != native.role) {
        mismatches.push_back(fmt::format("{}: role {} ≠ expected {}", id, role_text(native.role, native.level),
                                         role_text(declared.role, declared.level)));
    }
    // A screen reader presses a button through the actions it offers.
    if (declared.role == AccessibleRole::Button && native.role == AccessibleRole::Button && native.actions &&
        *native.actions == 0) {
        mismatches.push_back(id + ": a button that offers assistive technology no action to press it");
    }
    // Assistive technology is given the texts without the direction isolation marks of drawn text:
    // one that still carries them has them read out.
    for (const auto& [what, text] : {std::pair{"label", &native.label}, std::pair{"hint", &native.hint}}) {
        if (*text && without_marks(**text) != **text) {
            mismatches.push_back(
                fmt::format("{}: {} {} carries direction isolation marks", id, what, optional_text(*text)));
        }
    }
    const bool value_in_name = declared.value && !native.own_value;
    auto unmarked = [](const std::optional<std::string>& text) {
        return text ? std::optional<std::string>(without_marks(*text)) : std::nullopt;
    };
    const std::optional<std::string> name =
        unmarked(value_in_name ? qel_spec::accessible_name(declared.label, declared.value) : declared.label);
    if (name && native.label != name) {
        // A name that lost the value after its label is the value missing.
        if (value_in_name && declared.label && native.label == unmarked(declared.label)) {
            mismatches.push_back(fmt::format("{}: value None ≠ expected {} (read after the label {})", id,
                                             qel::quoted(*declared.value), qel::quoted(*declared.label)));
        } else {
            mismatches.push_back(
                fmt::format("{}: label {} ≠ expected {}", id, optional_text(native.label), qel::quoted(*name)));
        }
    }
    if (declared.value && native.own_value && !(native.value && same_value(*native.value, *declared.value))) {
        mismatches.push_back(
            fmt::format("{}: value {} ≠ expected {}", id, optional_text(native.value), qel::quoted(*declared.value)));
    }
    if (declared.hint && native.hint != unmarked(declared.hint)) {
        mismatches.push_back(
            fmt::format("{}: hint {} ≠ expected {}", id, optional_text(native.hint), qel::quoted(*declared.hint)));
    }
}

// Every shown interactive element with an element id must carry an accessible name: its
// accessibility label, else the text its control shows.
void check_accessible_names(const std::optional<std::string>& only, std::vector<std::string>& findings) {
    for (NodeId node : qel_core::tree::all_elements()) {
        std::optional<std::string> id = qel_core::tree::element_id(node);
        if (!id || (only && *id != *only)) continue;
        // Only elements with a native view reach assistive technology.
        std::optional<qel_core::tree::NativeSnapshot> native = qel_core::tree::native_snapshot(node);
        if (!native) continue;
        if (!native->visible || qel_core::tree::visibility(node) == qel_core::tree::Visibility::Hidden) continue;
        const bool taps = qel_core::tree::gesture_target(node, qel_core::gesture::GestureKind::Tap) == node;
        if (!taps && !interactive_kind(qel_core::tree::kind_of(node))) continue;
        std::optional<qel_core::tree::AccessibilitySnapshot> declared = qel_core::tree::accessibility_snapshot(node);
        const bool labelled = declared && declared->label && !declared->label->empty();
        const bool shows_text = native->text && !native->text->empty();
        if (!labelled && !shows_text) findings.push_back(*id + ": no accessible name");
    }
}

Response a11y_audit(const proto::A11yAudit& step) {
    qel_reactive::flush();
    std::vector<qel_core::tree::AccessibilityProbe> probes = qel_core::tree::accessibility_probes();
    if (step.id) {
        std::erase_if(probes, [&](const auto& probe) { return probe.element_id != *step.id; });
        if (probes.empty()) return retry("a11y_audit: no element " + qel::quoted(*step.id));
    }
    // The accessibility bus is being read: what it shows comes in while the main loop runs.
    if (std::ranges::any_of(probes, &qel_core::tree::AccessibilityProbe::reading)) {
        return retry_fast("a11y_audit: reading what the accessibility bus shows");
    }
    std::vector<std::string> findings;
    for (const qel_core::tree::AccessibilityProbe& probe : probes) {
        // What cannot be read back, or is not shown, tells assistive technology nothing.
        if (!probe.available || probe.visibility == qel_core::tree::Visibility::Hidden) continue;
        compare_exposed(probe, findings);
    }
    check_accessible_names(step.id, findings);
    if (findings.empty()) return Response::success();
    std::string joined;
    for (std::size_t i = 0; i < findings.size(); ++i) joined += (i > 0 ? "; " : "") + findings[i];
    return refuse("a11y_audit: " + joined);
}

}  // namespace qel_script::tree_steps
