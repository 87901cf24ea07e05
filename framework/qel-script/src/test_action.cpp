#include "qel_script/test_action.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace qel_script::conformance {

namespace {

namespace proto = qel_script_protocol;
using proto::Json;

template <class>
inline constexpr bool kUnhandledAction = false;

Json action_number(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }
Json action_number(const OptNum& value) { return value ? action_number(*value) : Json(nullptr); }
Json action_point(const Point& point) { return Json::array({action_number(point.x), action_number(point.y)}); }
template <class T>
Json or_null(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// The object of one action: "op" and the action's keys.
Json action_object(std::string_view op, std::initializer_list<std::pair<const char*, Json>> members) {
    Json object = Json::object();
    object["op"] = op;
    for (const auto& [name, value] : members) object[name] = value;
    return object;
}

}  // namespace

Json step_object(const TestAction& action) {
    using namespace action;
    return std::visit(
        [](const auto& a) -> Json {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, Tap>) {
                return action_object("tap", {{"id", a.id}});
            } else if constexpr (std::is_same_v<A, Input>) {
                return action_object("input", {{"id", a.id}, {"text", a.text}});
            } else if constexpr (std::is_same_v<A, Toggle>) {
                return action_object("toggle", {{"id", a.id}, {"value", a.value}});
            } else if constexpr (std::is_same_v<A, SetValue>) {
                return action_object("set_value", {{"id", a.id}, {"value", action_number(a.value)}});
            } else if constexpr (std::is_same_v<A, Select>) {
                return action_object("select", {{"id", a.id}, {"index", a.index}});
            } else if constexpr (std::is_same_v<A, Focus>) {
                return action_object("focus", {{"id", a.id}});
            } else if constexpr (std::is_same_v<A, Submit>) {
                return action_object("submit", {{"id", a.id}});
            } else if constexpr (std::is_same_v<A, Navigate>) {
                return action_object("navigate", {{"route", a.route}});
            } else if constexpr (std::is_same_v<A, WaitIdle>) {
                return action_object("wait_idle", {});
            } else if constexpr (std::is_same_v<A, Pause>) {
                return action_object("pause", {{"secs", action_number(a.secs)}});
            } else if constexpr (std::is_same_v<A, Shot>) {
                return action_object("screenshot", {{"name", a.name}, {"in_process", true}});
            } else if constexpr (std::is_same_v<A, AssertText>) {
                return action_object("assert_text", {{"id", a.id}, {"text", a.text}});
            } else if constexpr (std::is_same_v<A, AssertVisible>) {
                return action_object("assert_visible", {{"id", a.id}});
            } else if constexpr (std::is_same_v<A, AssertMissing>) {
                return action_object("assert_missing", {{"id", a.id}});
            } else if constexpr (std::is_same_v<A, AssertHidden>) {
                return action_object("assert_hidden", {{"id", a.id}});
            } else if constexpr (std::is_same_v<A, Hover>) {
                return action_object("hover", {{"id", a.id}, {"at", a.at ? action_point(*a.at) : Json(nullptr)}});
            } else if constexpr (std::is_same_v<A, HoverLeave>) {
                return action_object("hover", {{"id", a.id}, {"leave", true}});
            } else if constexpr (std::is_same_v<A, Pan>) {
                return action_object("pan", {{"id", a.id}, {"by", action_point(a.by)}});
            } else if constexpr (std::is_same_v<A, Pinch>) {
                return action_object("pinch", {{"id", a.id}, {"scale", action_number(a.scale)}});
            } else if constexpr (std::is_same_v<A, Rotate>) {
                return action_object("rotate", {{"id", a.id}, {"rotation", action_number(a.rotation)}});
            } else if constexpr (std::is_same_v<A, Drag>) {
                return action_object("drag",
                                     {{"id", a.id}, {"from", action_point(a.from)}, {"to", action_point(a.to)}});
            } else if constexpr (std::is_same_v<A, TapAt>) {
                return action_object("tap", {{"id", a.id}, {"at", action_point(a.at)}});
            } else if constexpr (std::is_same_v<A, Key>) {
                return action_object("key", {{"id", or_null(a.id)}, {"key", a.key}});
            } else if constexpr (std::is_same_v<A, KeyPhase>) {
                return action_object("key", {{"id", or_null(a.id)}, {"key", a.key}, {"phase", a.phase}});
            } else if constexpr (std::is_same_v<A, Press>) {
                return action_object("press", {{"id", a.id}, {"release", !a.hold}});
            } else if constexpr (std::is_same_v<A, LongPress>) {
                return action_object("long_press", {{"id", a.id}});
            } else if constexpr (std::is_same_v<A, DoubleTap>) {
                return action_object("double_tap", {{"id", a.id}});
            } else if constexpr (std::is_same_v<A, Touches>) {
                Json points = Json::array();
                for (const Point& point : a.points) points.push_back(action_point(point));
                return action_object("touches", {{"id", a.id}, {"points", points}, {"phase", a.phase}});
            } else if constexpr (std::is_same_v<A, DragWithVelocity>) {
                return action_object("drag", {{"id", a.id},
                                              {"from", action_point(a.from)},
                                              {"to", action_point(a.to)},
                                              {"velocity", action_point(a.velocity)}});
            } else if constexpr (std::is_same_v<A, Pointer>) {
                return action_object("pointer", {{"kind", a.kind}});
            } else if constexpr (std::is_same_v<A, DropText>) {
                return action_object("drop", {{"id", a.id}, {"text", a.text}, {"phase", a.phase}});
            } else if constexpr (std::is_same_v<A, DropFiles>) {
                return action_object("drop", {{"id", a.id}, {"files", a.files}});
            } else if constexpr (std::is_same_v<A, AssertAnnounced>) {
                return action_object("assert_announced", {{"text", a.text}});
            } else if constexpr (std::is_same_v<A, AssertValueNumber>) {
                return action_object("assert_value", {{"id", a.id}, {"value", action_number(a.value)}});
            } else if constexpr (std::is_same_v<A, AssertValueBool>) {
                return action_object("assert_value", {{"id", a.id}, {"value", a.value}});
            } else if constexpr (std::is_same_v<A, AssertFocused>) {
                return action_object("assert_focused", {{"id", a.id}, {"focused", a.focused}});
            } else if constexpr (std::is_same_v<A, AssertRoute>) {
                return action_object("assert_route", {{"route", a.route}});
            } else if constexpr (std::is_same_v<A, A11yAudit>) {
                return action_object("a11y_audit", {{"id", or_null(a.id)}});
            } else if constexpr (std::is_same_v<A, AssertNative>) {
                return action_object("assert_native", {{"id", a.id},
                                                       {"text", or_null(a.text)},
                                                       {"number", action_number(a.number)},
                                                       {"checked", or_null(a.checked)},
                                                       {"enabled", or_null(a.enabled)},
                                                       {"visible", or_null(a.visible)}});
            } else if constexpr (std::is_same_v<A, AssertFrame>) {
                return action_object("assert_frame", {{"id", a.id},
                                                      {"width", action_number(a.width)},
                                                      {"height", action_number(a.height)},
                                                      {"x", action_number(a.x)},
                                                      {"y", action_number(a.y)},
                                                      {"relative_to", or_null(a.relative_to)},
                                                      {"tolerance", action_number(a.tolerance)}});
            } else if constexpr (std::is_same_v<A, AssertDisplayed>) {
                const OptNum tx = a.translation ? OptNum(a.translation->first) : std::nullopt;
                const OptNum ty = a.translation ? OptNum(a.translation->second) : std::nullopt;
                const Json background =
                    a.background ? Json(hex_color((*a.background)[0], (*a.background)[1], (*a.background)[2]))
                                 : Json(nullptr);
                return action_object("assert_displayed", {{"id", a.id},
                                                          {"opacity", action_number(a.opacity)},
                                                          {"tx", action_number(tx)},
                                                          {"ty", action_number(ty)},
                                                          {"width", action_number(a.width)},
                                                          {"height", action_number(a.height)},
                                                          {"background", background},
                                                          {"tolerance", action_number(a.tolerance)}});
            } else if constexpr (std::is_same_v<A, SamplePixel>) {
                return action_object(
                    "sample_pixel",
                    {{"id", a.id}, {"x", action_number(a.x)}, {"y", action_number(a.y)}, {"color", a.colour}});
            } else if constexpr (std::is_same_v<A, AssertOpenedUrl>) {
                return action_object("assert_opened_url", {{"url", a.url}});
            } else if constexpr (std::is_same_v<A, Activate>) {
                return action_object("activate", {{"id", a.id}, {"index", a.index}});
            } else if constexpr (std::is_same_v<A, Reorder>) {
                return action_object("reorder", {{"id", a.id}, {"from", a.from}, {"to", a.to}});
            } else if constexpr (std::is_same_v<A, DeleteRow>) {
                return action_object("delete_row", {{"id", a.id}, {"row", a.row}});
            } else if constexpr (std::is_same_v<A, SwipeRow>) {
                return action_object(
                    "swipe_row",
                    {{"id", a.id}, {"row", a.row}, {"action", a.action}, {"edge", a.leading ? "leading" : "trailing"}});
            } else if constexpr (std::is_same_v<A, ScrollTo>) {
                if (a.edge.empty()) return action_object("scroll_to", {{"id", a.id}});
                return action_object("scroll_to", {{"id", a.id}, {"edge", a.edge}});
            } else if constexpr (std::is_same_v<A, Expand>) {
                return action_object("expand", {{"id", a.id}, {"row", a.row}, {"expanded", a.expanded}});
            } else if constexpr (std::is_same_v<A, NavBack>) {
                return action_object("nav_back", {});
            } else if constexpr (std::is_same_v<A, TreeMove>) {
                return action_object(
                    "tree_move",
                    {{"id", a.id}, {"row", a.row}, {"parent", or_null(a.parent)}, {"index", or_null(a.index)}});
            } else if constexpr (std::is_same_v<A, ContextMenu>) {
                return action_object("context_menu", {{"id", a.id}, {"item", a.item}});
            } else if constexpr (std::is_same_v<A, Menu>) {
                return action_object("menu", {{"id", a.id}});
            } else if constexpr (std::is_same_v<A, Toolbar>) {
                return action_object("toolbar", {{"item", a.item}});
            } else if constexpr (std::is_same_v<A, ToolbarSet>) {
                return action_object("toolbar", {{"item", a.item}, {"on", a.on}});
            } else if constexpr (std::is_same_v<A, DialogMode>) {
                return action_object("dialog_mode", {{"mode", a.scripted ? "scripted" : "native"}});
            } else if constexpr (std::is_same_v<A, AssertPresented>) {
                return action_object("assert_presented", {{"title", or_null(a.title)}});
            } else if constexpr (std::is_same_v<A, Respond>) {
                if (a.button) return action_object("respond", {{"button", *a.button}});
                return action_object("respond", {{"dismiss", true}});
            } else if constexpr (std::is_same_v<A, RespondText>) {
                return action_object("respond", {{"text", a.text}});
            } else {
                static_assert(kUnhandledAction<A>, "every action has a step object");
            }
        },
        action);
}

std::expected<qel_script_protocol::Step, std::string> to_step(const TestAction& action) {
    std::expected<proto::Step, std::string> step = proto::deserialize_content(step_object(action));
    if (!step) return std::unexpected(describe(action) + ": " + step.error());
    return step;
}

std::string describe(const TestAction& action) {
    using namespace action;
    return std::visit(
        [](const auto& a) -> std::string {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, Tap> || std::is_same_v<A, TapAt>) {
                return "tap " + a.id;
            } else if constexpr (std::is_same_v<A, Input>) {
                return "input " + a.id;
            } else if constexpr (std::is_same_v<A, Toggle>) {
                return "toggle " + a.id;
            } else if constexpr (std::is_same_v<A, SetValue>) {
                return "set_value " + a.id;
            } else if constexpr (std::is_same_v<A, Select>) {
                return "select " + a.id;
            } else if constexpr (std::is_same_v<A, Focus>) {
                return "focus " + a.id;
            } else if constexpr (std::is_same_v<A, Submit>) {
                return "submit " + a.id;
            } else if constexpr (std::is_same_v<A, Navigate>) {
                return "navigate " + a.route;
            } else if constexpr (std::is_same_v<A, WaitIdle>) {
                return "wait_idle";
            } else if constexpr (std::is_same_v<A, Pause>) {
                return "pause";
            } else if constexpr (std::is_same_v<A, Shot>) {
                return "shot " + a.name;
            } else if constexpr (std::is_same_v<A, AssertText>) {
                return "assert_text " + a.id;
            } else if constexpr (std::is_same_v<A, AssertVisible>) {
                return "assert_visible " + a.id;
            } else if constexpr (std::is_same_v<A, AssertMissing>) {
                return "assert_missing " + a.id;
            } else if constexpr (std::is_same_v<A, AssertHidden>) {
                return "assert_hidden " + a.id;
            } else if constexpr (std::is_same_v<A, Hover> || std::is_same_v<A, HoverLeave>) {
                return "hover " + a.id;
            } else if constexpr (std::is_same_v<A, Pan>) {
                return "pan " + a.id;
            } else if constexpr (std::is_same_v<A, Pinch>) {
                return "pinch " + a.id;
            } else if constexpr (std::is_same_v<A, Rotate>) {
                return "rotate " + a.id;
            } else if constexpr (std::is_same_v<A, Drag> || std::is_same_v<A, DragWithVelocity>) {
                return "drag " + a.id;
            } else if constexpr (std::is_same_v<A, Key> || std::is_same_v<A, KeyPhase>) {
                return "key " + a.key;
            } else if constexpr (std::is_same_v<A, Press>) {
                return "press " + a.id;
            } else if constexpr (std::is_same_v<A, LongPress>) {
                return "long_press " + a.id;
            } else if constexpr (std::is_same_v<A, DoubleTap>) {
                return "double_tap " + a.id;
            } else if constexpr (std::is_same_v<A, Touches>) {
                return "touches " + a.id;
            } else if constexpr (std::is_same_v<A, Pointer>) {
                return "pointer " + a.kind;
            } else if constexpr (std::is_same_v<A, DropText> || std::is_same_v<A, DropFiles>) {
                return "drop " + a.id;
            } else if constexpr (std::is_same_v<A, AssertAnnounced>) {
                return "assert_announced " + a.text;
            } else if constexpr (std::is_same_v<A, AssertValueNumber> || std::is_same_v<A, AssertValueBool>) {
                return "assert_value " + a.id;
            } else if constexpr (std::is_same_v<A, AssertFocused>) {
                return "assert_focused " + a.id;
            } else if constexpr (std::is_same_v<A, AssertRoute>) {
                return "assert_route " + a.route;
            } else if constexpr (std::is_same_v<A, A11yAudit>) {
                return "a11y_audit";
            } else if constexpr (std::is_same_v<A, AssertNative>) {
                return "assert_native " + a.id;
            } else if constexpr (std::is_same_v<A, AssertFrame>) {
                return "assert_frame " + a.id;
            } else if constexpr (std::is_same_v<A, AssertDisplayed>) {
                return "assert_displayed " + a.id;
            } else if constexpr (std::is_same_v<A, SamplePixel>) {
                return "sample_pixel " + a.id;
            } else if constexpr (std::is_same_v<A, AssertOpenedUrl>) {
                return "assert_opened_url " + a.url;
            } else if constexpr (std::is_same_v<A, Activate>) {
                return "activate " + a.id;
            } else if constexpr (std::is_same_v<A, Reorder>) {
                return "reorder " + a.id;
            } else if constexpr (std::is_same_v<A, DeleteRow>) {
                return "delete_row " + a.id;
            } else if constexpr (std::is_same_v<A, SwipeRow>) {
                return "swipe_row " + a.id;
            } else if constexpr (std::is_same_v<A, ScrollTo>) {
                return "scroll_to " + a.id;
            } else if constexpr (std::is_same_v<A, Expand>) {
                return "expand " + a.id + " " + a.row;
            } else if constexpr (std::is_same_v<A, NavBack>) {
                return "nav_back";
            } else if constexpr (std::is_same_v<A, TreeMove>) {
                return "tree_move " + a.id + " " + a.row;
            } else if constexpr (std::is_same_v<A, ContextMenu>) {
                return "context_menu " + a.id + " " + a.item;
            } else if constexpr (std::is_same_v<A, Menu>) {
                return "menu " + a.id;
            } else if constexpr (std::is_same_v<A, Toolbar> || std::is_same_v<A, ToolbarSet>) {
                return "toolbar " + a.item;
            } else if constexpr (std::is_same_v<A, DialogMode>) {
                return "dialog_mode";
            } else if constexpr (std::is_same_v<A, AssertPresented>) {
                return "assert_presented";
            } else if constexpr (std::is_same_v<A, Respond> || std::is_same_v<A, RespondText>) {
                return "respond";
            } else {
                static_assert(kUnhandledAction<A>, "every action has a description");
            }
        },
        action);
}

std::string hex_color(double red, double green, double blue) {
    auto channel = [](double value) {
        if (std::isnan(value)) value = 0;
        return static_cast<unsigned>(std::round(std::clamp(value, 0.0, 1.0) * 255));
    };
    return fmt::format("#{:02x}{:02x}{:02x}", channel(red), channel(green), channel(blue));
}

}  // namespace qel_script::conformance
