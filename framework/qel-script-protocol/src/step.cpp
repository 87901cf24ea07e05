#include "qel_script_protocol/step.hpp"

#include <array>
#include <cmath>

#include "qel/panic.hpp"
#include "step_fields.hpp"

namespace qel_script_protocol {

namespace {

struct OpNames {
    std::string_view op;
    std::string_view type;
};

constexpr std::array<OpNames, kOpCount> kOpNames{{
    {"id_catalog", "IdCatalog"},
    {"id_mounted", "IdMounted"},
    {"wait_for", "WaitFor"},
    {"wait_idle", "WaitIdle"},
    {"memory_usage", "MemoryUsage"},
    {"memory_watch", "MemoryWatch"},
    {"scroll_to", "ScrollTo"},
    {"tap", "Tap"},
    {"key", "Key"},
    {"press", "Press"},
    {"long_press", "LongPress"},
    {"double_tap", "DoubleTap"},
    {"touches", "Touches"},
    {"pointer", "Pointer"},
    {"drop", "Drop"},
    {"drag", "Drag"},
    {"hover", "Hover"},
    {"pan", "Pan"},
    {"pinch", "Pinch"},
    {"rotate", "Rotate"},
    {"submit", "Submit"},
    {"input", "Input"},
    {"set_value", "SetValue"},
    {"toggle", "Toggle"},
    {"activate", "Activate"},
    {"select", "Select"},
    {"reorder", "Reorder"},
    {"undo", "Undo"},
    {"redo", "Redo"},
    {"expand", "Expand"},
    {"tree_move", "TreeMove"},
    {"delete_row", "DeleteRow"},
    {"swipe_row", "SwipeRow"},
    {"web_eval", "WebEval"},
    {"context_menu", "ContextMenu"},
    {"menu", "Menu"},
    {"toolbar", "Toolbar"},
    {"assert_visible", "AssertVisible"},
    {"assert_missing", "AssertMissing"},
    {"assert_hidden", "AssertHidden"},
    {"assert_text", "AssertText"},
    {"assert_value", "AssertValue"},
    {"assert_frame", "AssertFrame"},
    {"assert_displayed", "AssertDisplayed"},
    {"sample_pixel", "SamplePixel"},
    {"assert_opened_url", "AssertOpenedUrl"},
    {"assert_announced", "AssertAnnounced"},
    {"assert_native", "AssertNative"},
    {"assert_no_placeholders", "AssertNoPlaceholders"},
    {"close_window", "CloseWindow"},
    {"screenshot", "Screenshot"},
    {"pause", "Pause"},
    {"deep_link", "DeepLink"},
    {"open_url", "OpenUrl"},
    {"navigate", "Navigate"},
    {"nav_back", "NavBack"},
    {"assert_route", "AssertRoute"},
    {"dialog_mode", "DialogMode"},
    {"assert_not_presented", "AssertNotPresented"},
    {"assert_presented", "AssertPresented"},
    {"respond", "Respond"},
    {"a11y_audit", "A11yAudit"},
    {"tests", "Tests"},
    {"run_tests", "RunTests"},
    {"focus", "Focus"},
    {"assert_focused", "AssertFocused"},
    {"expect_exit", "ExpectExit"},
    {"size_class", "SizeClass"},
    {"resize", "Resize"},
}};

}  // namespace

std::string_view op_name(Op op) { return kOpNames[static_cast<std::size_t>(op)].op; }

std::string_view op_type_name(Op op) { return kOpNames[static_cast<std::size_t>(op)].type; }

std::optional<Op> op_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kOpCount; ++i) {
        if (kOpNames[i].op == name) return static_cast<Op>(i);
    }
    return std::nullopt;
}

bool is_unit(Op op) {
    switch (op) {
        case Op::IdCatalog:
        case Op::IdMounted:
        case Op::WaitIdle:
        case Op::Undo:
        case Op::Redo:
        case Op::AssertNotPresented:
        case Op::Tests:
            return true;
        default:
            return false;
    }
}

Step Step::unit(Op op) {
    if (!is_unit(op)) throw qel::Panic(std::string("step ") + std::string(op_name(op)) + " carries fields");
    return Step{op, std::monostate{}};
}

Json Step::to_json() const {
    Json object = Json::object();
    object["op"] = std::string(op_name(op));
    std::visit(
        [&](const auto& record) {
            using R = std::decay_t<decltype(record)>;
            if constexpr (!std::is_same_v<R, std::monostate>) detail::write_fields(record, object);
        },
        fields);
    return object;
}

}  // namespace qel_script_protocol
