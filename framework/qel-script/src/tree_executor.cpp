#include "qel_script/tree_executor.hpp"

#include <algorithm>

#include "qel/ascii.hpp"
#include "qel/log.hpp"
#include "qel_core/environment/urls.hpp"
#include "qel_core/input/events.hpp"
#include "qel_reactive/runtime.hpp"
#include "tree_steps.hpp"

namespace qel_script {

namespace proto = qel_script_protocol;

std::expected<std::optional<std::vector<std::uint8_t>>, std::string> CaptureHost::capture_window_png(qel_core::NodeId,
                                                                                                     std::uint32_t) {
    return std::unexpected(std::string("this host captures only the main window"));
}

TreeExecutor::TreeExecutor(std::shared_ptr<CaptureHost> capture) : capture_(std::move(capture)) {}

Response TreeExecutor::execute(proto::Step step, std::uint32_t request) {
    using namespace tree_steps;
    using proto::Op;
    using qel_core::EventKind;
    switch (step.op) {
        case Op::IdMounted:
            return id_mounted();
        case Op::WaitFor:
            return visible(step.as<proto::WaitFor>()->id);
        case Op::WaitIdle: {
            if (auto waiting = flush_and_check_settled()) return std::move(*waiting);
            return Response::success();
        }
        case Op::ScrollTo:
            return scroll_to(*step.as<proto::ScrollTo>());
        case Op::Tap:
            return tap(*step.as<proto::Tap>());
        case Op::Key:
            return key(*step.as<proto::Key>());
        case Op::Press:
            return press(*step.as<proto::Press>());
        case Op::LongPress: {
            const auto& s = *step.as<proto::LongPress>();
            return pointed(s.id, s.at, EventKind::LongPress);
        }
        case Op::DoubleTap: {
            const auto& s = *step.as<proto::DoubleTap>();
            return pointed(s.id, s.at, EventKind::DoubleTap);
        }
        case Op::Touches:
            return touches(*step.as<proto::Touches>());
        case Op::Pointer:
            return pointer(*step.as<proto::Pointer>());
        case Op::Drop:
            return drop(*step.as<proto::Drop>());
        case Op::Drag:
            return drag(*step.as<proto::Drag>());
        case Op::Hover:
            return hover(*step.as<proto::Hover>());
        case Op::Pan:
            return pan(*step.as<proto::Pan>());
        case Op::Pinch:
            return pinch(*step.as<proto::Pinch>());
        case Op::Rotate:
            return rotate(*step.as<proto::Rotate>());
        case Op::Submit:
            return sent(step.as<proto::Submit>()->id, NativeEvent::simple(EventKind::TextCommitted));
        case Op::Input:
            return input(*step.as<proto::Input>());
        case Op::SetValue:
            return set_value(*step.as<proto::SetValue>());
        case Op::Toggle:
            return toggle(*step.as<proto::Toggle>());
        case Op::Activate: {
            const auto& s = *step.as<proto::Activate>();
            return sent(s.id, NativeEvent{EventKind::IndexChosen, s.index});
        }
        case Op::Select:
            return select(*step.as<proto::Select>());
        case Op::Reorder:
            return reorder(*step.as<proto::Reorder>());
        case Op::Undo:
            return undo_redo(false);
        case Op::Redo:
            return undo_redo(true);
        case Op::Expand:
            return expand(*step.as<proto::Expand>());
        case Op::TreeMove:
            return tree_move(*step.as<proto::TreeMove>());
        case Op::DeleteRow:
            return delete_row(*step.as<proto::DeleteRow>());
        case Op::SwipeRow:
            return swipe_row(*step.as<proto::SwipeRow>());
        case Op::WebEval:
            return web_eval(*step.as<proto::WebEval>());
        case Op::ContextMenu:
            return context_menu(*step.as<proto::ContextMenu>());
        case Op::Menu:
            return menu(*step.as<proto::Menu>());
        case Op::Toolbar:
            return toolbar(*step.as<proto::Toolbar>());
        case Op::AssertVisible:
            return visible(step.as<proto::AssertVisible>()->id);
        case Op::AssertMissing:
            return missing(step.as<proto::AssertMissing>()->id);
        case Op::AssertHidden:
            return hidden(step.as<proto::AssertHidden>()->id);
        case Op::AssertText:
            return assert_text(*step.as<proto::AssertText>());
        case Op::AssertValue:
            return assert_value(*step.as<proto::AssertValue>());
        case Op::AssertFrame:
            return assert_frame(*step.as<proto::AssertFrame>());
        case Op::AssertDisplayed:
            return assert_displayed(*step.as<proto::AssertDisplayed>());
        case Op::SamplePixel:
            return sample_pixel(capture_.get(), *step.as<proto::SamplePixel>(), request);
        case Op::AssertOpenedUrl:
            return opened_url(*step.as<proto::AssertOpenedUrl>());
        case Op::AssertAnnounced:
            return announced(*step.as<proto::AssertAnnounced>());
        case Op::AssertNative:
            return assert_native(*step.as<proto::AssertNative>());
        case Op::AssertNoPlaceholders:
            return no_placeholders(*step.as<proto::AssertNoPlaceholders>());
        case Op::CloseWindow:
            return close_window(*step.as<proto::CloseWindow>());
        case Op::Screenshot:
            return screenshot(capture_.get(), *step.as<proto::Screenshot>(), request);
        case Op::DeepLink:
            return deep_link(*step.as<proto::DeepLink>());
        case Op::OpenUrl: {
            qel_core::urls::post_url(step.as<proto::OpenUrl>()->url);
            return Response::success();
        }
        case Op::Navigate: {
            const std::string& route = step.as<proto::Navigate>()->route;
            return navigate_to(route, "no route " + qel::quoted(route));
        }
        case Op::NavBack:
            return nav_back(*step.as<proto::NavBack>());
        case Op::AssertRoute:
            return assert_route(*step.as<proto::AssertRoute>());
        case Op::DialogMode:
            return dialog_mode(*step.as<proto::SetDialogMode>());
        case Op::AssertNotPresented:
            return assert_not_presented();
        case Op::AssertPresented:
            return assert_presented(*step.as<proto::AssertPresented>());
        case Op::Respond:
            return respond(*step.as<proto::Respond>());
        case Op::A11yAudit:
            return a11y_audit(*step.as<proto::A11yAudit>());
        case Op::Focus:
            return focus(*step.as<proto::Focus>());
        case Op::AssertFocused:
            return assert_focused(*step.as<proto::AssertFocused>());
        case Op::SizeClass:
            return size_class(*step.as<proto::SizeClass>());
        case Op::Resize:
            return resize(capture_.get(), *step.as<proto::Resize>(), request);
        default:
            return basic_.execute(std::move(step), request);
    }
}

std::uint32_t modifier_bits(const std::vector<std::string>& names, bool control_bit) {
    std::uint32_t bits = 0;
    for (const std::string& name : names) {
        std::string lower = qel::ascii_lower(name);
        if (lower == "shift") bits |= 1;
        if (lower == "ctrl" || lower == "cmd" || lower == "meta" || lower == "primary") bits |= 2;
        if (lower == "alt" || lower == "option") bits |= 4;
        if (control_bit && lower == "control") bits |= 8;
    }
    return bits;
}

std::expected<std::array<std::uint8_t, 3>, std::string> parse_colour(std::string_view text) {
    auto failure = [&] { return std::unexpected("sample_pixel: " + qel::quoted(text) + " is not #rrggbb"); };
    if (text.size() != 7 || text[0] != '#') return failure();
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::array<std::uint8_t, 3> colour{};
    for (std::size_t i = 0; i < 3; ++i) {
        const int high = digit(text[1 + i * 2]);
        const int low = digit(text[2 + i * 2]);
        if (high < 0 || low < 0) return failure();
        colour[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return colour;
}

}  // namespace qel_script
