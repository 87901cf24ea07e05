#include "qel_piece_settings/nav_gate.hpp"

#include <algorithm>

#include "qel_core/layout/decorators.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_piece_settings/content.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/containers.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/nav.hpp"
#include "qel_pieces/structure.hpp"
#include "qel_reactive/runtime.hpp"
#include "sidebar_menu_records.hpp"

namespace qel_pieces::nav {

namespace {

LayoutSizeClasses gate_size_classes(const SizeClassSource& classes) {
    return classes ? (*classes)() : LayoutSizeClasses{};
}

BoxedPiece gate_empty_piece() { return qel_piece_settings::empty_piece(); }

BoxedPiece gate_destination_piece(NavModel& model, const std::string& id) {
    PageBuilder builder = page_for(model, id);
    return builder ? (*builder)() : gate_empty_piece();
}

BoxedPiece gate_content_piece(const GatePageBuilder& gate_page) {
    return gate_page ? (*gate_page)() : gate_empty_piece();
}

// The title a fixed row gives its destination; none for a generated row or an unknown id.
std::optional<Text> gate_page_title_of(const NavModel& model, const std::string& id) {
    for (const NavEntry& entry : model.entries) {
        if (const auto* item = std::get_if<NavItem>(&entry); item && item->id == id) return item->title;
    }
    return std::nullopt;
}

// A child builder run inside the toolbar scope captured when the frame was built, so a branch the
// region builds later still puts its items where the frame's would go.
ChildBuilder in_captured_frame(std::shared_ptr<const qel_core::toolbar::ScopeFrame> captured,
                               std::function<BoxedPiece()> content) {
    return ChildBuilder([captured = std::move(captured), content = std::move(content)](const NodeId& parent) {
        return qel_core::toolbar::with_frame(*captured, [&] { return qel_pieces::build(content(), parent); });
    });
}

PresentedPage presented_destination(const GatedPageRecord& record) {
    auto model = record.model;
    std::string id = record.id;
    return PresentedPage{
        record.title, record.fixed_title ? record.fixed_title : record.live_title, *record.gate,
        std::make_shared<const std::function<BoxedPiece()>>([model, id] { return gate_destination_piece(*model, id); }),
        page_flag_of(*model, id)};
}

// Inline: the gate content fills the page, and the destination's page is presented over it in the
// sidebar's own navigation.
BoxedPiece regular_gated_page(GatedPageRecord record) {
    return make_piece([record = std::move(record)](const NodeId& parent) mutable {
        const NodeId node = qel_pieces::build(gate_content_piece(record.gate_page), parent);
        if (record.gate) register_presented_page(presented_destination(record), record.scope);
        return node;
    });
}

// Compact: a navigation element of its own with one page holding the gate content and the
// frame's toolbar items; the destination's page is presented over it there.
BoxedPiece compact_gated_page(GatedPageRecord record) {
    return make_piece([record = std::move(record)](const NodeId& parent) mutable {
        const NodeId nav = qel_core::tree::mount_element(parent, "qel.nav", qel_core::AnyValue(nav_stack_props()), {});
        NavScope own{nav, make_page_sizes(), std::make_shared<std::vector<std::function<void(std::uint8_t)>>>(),
                     std::make_shared<bool>(false), std::make_shared<std::uint64_t>(0)};
        const NodeId page = mount_nav_page(nav, NavPageProps{record.title, false, NavColumn::Content}, own.sizes);
        build_in_nav_scope(own, gate_content_piece(record.gate_page), page);
        if (!record.frame_captures.empty()) toolbar::mount_toolbar(page, std::exchange(record.frame_captures, {}));
        qel_pieces::attach_handler(nav, [back = own.back_handlers](const qel_core::NativeEvent& event) {
            if (event.kind != qel_core::EventKind::BackRequested || back->empty()) return;
            std::function<void(std::uint8_t)> handler = back->back();
            handler(nav_back_flag(event));
        });
        if (record.gate) register_presented_page(presented_destination(record), own);
        return nav;
    });
}

// Which axes a piece fills in its stack, taking the room its siblings leave.
enum class Fill : std::uint8_t { Height, Both };

ChildBuilder filling(Fill fill, ChildBuilder child) {
    return ChildBuilder([fill, child = std::move(child)](const NodeId& parent) mutable {
        qel_core::layout::LayoutHints hints;
        hints.weight = 1.0;
        hints.fill_width = fill == Fill::Both;
        hints.fill_height = true;
        const NodeId node = qel_core::tree::mount_layout_node(
            parent, std::make_shared<qel_core::layout::ExpandLayout>(hints.fill_width, hints.fill_height), {}, false,
            hints);
        child(node);
        return node;
    });
}

// The gate content as wide as the sidebar and as tall as the row, then the page taking the rest.
BoxedPiece gate_beside_destination(const DestinationFrame& frame, const std::string& id) {
    decorators::FrameDecorator gate{std::optional<double>(frame.sidebar_width), std::optional<double>(std::nullopt),
                                    ChildBuilder(gate_content_piece(frame.gate_page))};
    ChildBuilder gate_child =
        filling(Fill::Height, ChildBuilder([gate = std::move(gate)](const NodeId& parent) mutable {
                    return decorators::frame(std::move(gate), parent);
                }));
    ChildBuilder page_child = filling(Fill::Both, ChildBuilder(gate_destination_piece(*frame.model, id)));
    containers::StackOptions options;
    options.spacing = 0;
    options.alignment = qel_core::layout::CrossAlignment::Center;
    options.axis = containers::Axis::Horizontal;
    return make_piece(
        [row = filling(Fill::Both,
                       ChildBuilder([stack = containers::stack(options, std::move(gate_child), std::move(page_child))](
                                        const NodeId& parent) mutable { return std::move(stack).build(parent); }))](
            const NodeId& parent) mutable { return row(parent); });
}

BoxedPiece gated_destination_page(const DestinationFrame& frame, const std::string& id) {
    if (!frame.gate) return gate_destination_piece(*frame.model, id);
    GatedPageRecord record;
    record.id = id;
    record.live_title = gate_page_title_of(*frame.model, id);
    if (record.live_title) {
        record.title = text_get_untracked(*record.live_title);
    } else if (auto at = std::ranges::find(frame.ids, id); at != frame.ids.end()) {
        const auto index = static_cast<std::size_t>(at - frame.ids.begin());
        record.title = index < frame.titles.size() ? frame.titles[index] : id;
    } else {
        record.title = id;
    }
    record.frame_captures = frame.frame_captures;
    record.fixed_title = frame.fixed_title;
    record.gate = frame.gate;
    record.gate_page = frame.gate_page;
    record.model = frame.model;
    record.scope = frame.scope;
    return gated_page_region(std::move(record), frame.mode, frame.size_classes);
}

}  // namespace

bool gate_beside_page(NavMode mode, LayoutSizeClasses classes) {
    if (mode == NavMode::SideBySide) return true;
    if (mode == NavMode::Single) return false;
    return classes.horizontal != SizeClass::None && classes.vertical != SizeClass::Compact;
}

bool gated_page_compact(NavMode mode, LayoutSizeClasses classes) {
    if (!nav_mode_stacked(mode)) return false;
    return classes.horizontal == SizeClass::None || classes.vertical == SizeClass::Compact;
}

BoxedPiece gated_page_region(GatedPageRecord record, qel_reactive::Signal<NavMode> mode, SizeClassSource size_classes) {
    auto shared = std::make_shared<const GatedPageRecord>(std::move(record));
    structure::ConditionalRegion region;
    region.condition = std::make_shared<const std::function<bool()>>(
        [mode, size_classes] { return gated_page_compact(mode.get(), gate_size_classes(size_classes)); });
    region.then_branch = std::make_shared<const std::function<ChildBuilder()>>(
        [shared] { return ChildBuilder(compact_gated_page(*shared)); });
    region.else_branch = std::make_shared<const std::function<ChildBuilder()>>(
        [shared] { return ChildBuilder(regular_gated_page(*shared)); });
    return make_piece([region = std::move(region)](const NodeId& parent) mutable {
        return structure::mount_dynamic(std::move(region), parent);
    });
}

BoxedPiece destination_frame(const std::shared_ptr<const DestinationFrame>& frame, const std::string& id) {
    if (frame->gate_predicate && !(*frame->gate_predicate)(id)) return gate_destination_piece(*frame->model, id);
    return make_piece([frame, id](const NodeId& parent) {
        auto captured = std::make_shared<const qel_core::toolbar::ScopeFrame>(qel_core::toolbar::capture_frame());
        structure::ConditionalRegion region;
        region.condition = std::make_shared<const std::function<bool()>>(
            [frame] { return gate_beside_page(frame->mode.get(), gate_size_classes(frame->size_classes)); });
        region.then_branch = std::make_shared<const std::function<ChildBuilder()>>([frame, id, captured] {
            return in_captured_frame(captured, [frame, id] { return gate_beside_destination(*frame, id); });
        });
        region.else_branch = std::make_shared<const std::function<ChildBuilder()>>([frame, id, captured] {
            return in_captured_frame(captured, [frame, id] { return gated_destination_page(*frame, id); });
        });
        return structure::mount_dynamic(std::move(region), parent);
    });
}

bool gate_page_visible(bool passes, NavMode mode, std::optional<bool> gate) {
    if (!passes) return false;
    return mode == NavMode::SideBySide || !gate || !*gate;
}

NodeId mount_gate_page(const NavScope& scope, const std::string& title, GatePageBuilder gate_page,
                       qel_reactive::Signal<bool> passes, qel_reactive::Signal<NavMode> mode,
                       std::optional<qel_reactive::Signal<bool>> gate) {
    const NodeId page = mount_nav_page(scope.nav, NavPageProps{title, false, NavColumn::Middle}, scope.sizes);
    structure::ConditionalRegion region;
    region.condition = std::make_shared<const std::function<bool()>>([passes, mode, gate] {
        return gate_page_visible(passes.get(), mode.get(), gate ? std::optional<bool>(gate->get()) : std::nullopt);
    });
    region.then_branch = std::make_shared<const std::function<ChildBuilder()>>(
        [gate_page = std::move(gate_page)] { return ChildBuilder(gate_content_piece(gate_page)); });
    build_in_nav_scope(scope, make_piece([region = std::move(region)](const NodeId& parent) mutable {
                           return structure::mount_dynamic(std::move(region), parent);
                       }),
                       page);
    return page;
}

}  // namespace qel_pieces::nav
