// Context menus. One provider serves both ways a menu reaches the user: the native popup, which
// calls it through the tree's context-menu handler, and the in-tree menu, which calls it when a
// request event reaches the child and shows the items as ordinary pieces in a cover. Each call
// converts the entries under a fresh owner and disposes the previous one, so only the commands of
// the menu computed last can run.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qel_core/environment/ambient.hpp"
#include "qel_core/layout/decorators.hpp"
#include "qel_core/menu/menu.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/containers.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_pieces/menus.hpp"
#include "qel_pieces/modifiers.hpp"
#include "qel_pieces/nav.hpp"
#include "qel_pieces/structure.hpp"
#include "qel_reactive/signal.hpp"

namespace qel_pieces::menus {

namespace tree = qel_core::tree;
namespace layout = qel_core::layout;
namespace menu = qel_core::menu;

using Presented = qel_reactive::Signal<std::optional<std::string>>;

namespace {

constexpr double kIndentStep = 12.0;
constexpr double kRowPadding = 5.0;
constexpr double kDividerPadding = 4.0;
constexpr double kInactiveOpacity = 0.45;
constexpr double kHeaderOpacity = 0.55;
constexpr double kPanelPadding = 5.0;
constexpr double kPanelRadius = 8.0;

const canvas::Rgba kTransparent{0, 0, 0, 0};
const canvas::Rgba kPanelLight{0.97, 0.97, 0.97, 1};
const canvas::Rgba kPanelDark{0.22, 0.22, 0.24, 1};

// Backdrop first, over the whole overlay; the panel second, at the anchor but kept inside the
// overlay when the overlay has a real size. The anchor is in the covering layer's own coordinates,
// so the panel is placed without mirroring.
class MenuOverlayLayout final : public layout::Layout {
public:
    MenuOverlayLayout(double anchor_x, double anchor_y) : anchor_x_(anchor_x), anchor_y_(anchor_y) {}

    layout::Size measure(layout::LayoutHost&, const std::vector<NodeId>&, layout::SizeProposal proposal) override {
        return {proposal.width.value_or(0), proposal.height.value_or(0)};
    }

    void place(layout::LayoutHost& host, const std::vector<NodeId>& children, layout::Rect bounds) override {
        const double width = bounds.width;
        const double height = bounds.height;
        if (!children.empty()) {
            host.measure_child(children[0], {width, height});
            host.place_child_unmirrored(children[0], {0, 0, width, height});
        }
        if (children.size() < 2) return;
        layout::Size panel = host.measure_child(children[1], {kMenuWidth, std::nullopt});
        double x = anchor_x_;
        double y = anchor_y_;
        if (width > 1 && height > 1) {
            x = std::max(0.0, std::min(anchor_x_, width - panel.width));
            y = std::max(0.0, std::min(anchor_y_, height - panel.height));
        }
        host.place_child_unmirrored(children[1], {x, y, panel.width, panel.height});
    }

private:
    double anchor_x_;
    double anchor_y_;
};

// The row's label inside its padding, framed to the menu's width.
ChildBuilder row_content(std::string text, double indent) {
    return [text = std::move(text), indent](const NodeId& parent) mutable {
        ChildBuilder label = [text = std::move(text)](const NodeId& padded) mutable {
            return leaves::mount_label(leaves::Label(Text(std::move(text))), padded);
        };
        ChildBuilder padded = [label = std::move(label), indent](const NodeId& framed) mutable {
            return decorators::padding({layout::EdgeInsets{kRowPadding, indent, kRowPadding, indent}, std::move(label)},
                                       framed);
        };
        return decorators::frame({std::optional<double>(kMenuWidth), std::optional<double>(), std::move(padded)},
                                 parent);
    };
}

NodeId dimmed(ChildBuilder content, double opacity, const NodeId& parent) {
    WrappedPiece piece;
    piece.inner = make_piece(std::move(content));
    piece = decorators::opacity(std::move(piece), opacity);
    return build_with_modifiers(std::move(piece), parent);
}

struct RowBuilder {
    NodeId stack;
    Presented presented;
    std::uint64_t counter = 0;

    void item_row(const menu::MenuAction& item, double indent) {
        ChildBuilder content = row_content(row_label(item), indent);
        NodeId row;
        if (item.enabled && item.command != 0) {
            row = decorators::background({canvas::Paint(kTransparent), std::move(content)}, stack);
            enable_tap(row);
            attach_handler(row, [presented = presented, command = item.command](const qel_core::NativeEvent& event) {
                if (event.kind != qel_core::EventKind::Tap) return;
                // Dismiss first, so a command that presents something of its own finds the menu gone.
                presented.set(std::nullopt);
                menu::activate_item(command);
            });
        } else {
            row = dimmed(std::move(content), kInactiveOpacity, stack);
        }
        std::string id =
            item.element_id ? *item.element_id : std::string(kMenuItemFamily) + ":" + std::to_string(counter);
        tree::set_element_id(row, std::move(id));
        ++counter;
    }

    void rows(const std::vector<MenuItem>& items, double indent) {
        for (const MenuItem& entry : items) {
            if (const menu::MenuAction* item = entry.action()) {
                item_row(*item, indent);
            } else if (const menu::MenuSubmenu* submenu = entry.submenu()) {
                dimmed(row_content(submenu->title, indent), kHeaderOpacity, stack);
                rows(submenu->items, indent + kIndentStep);
            } else {
                decorators::padding(
                    {layout::EdgeInsets{kDividerPadding, 0, kDividerPadding, 0}, ChildBuilder([](const NodeId& parent) {
                         return leaves::mount_divider(leaves::Divider{}, parent);
                     })},
                    stack);
            }
        }
    }
};

decorators::Surface panel_surface() {
    decorators::Surface surface;
    surface.radius = decorators::CornerRadius{decorators::CornerRadius::Kind::Absolute, kPanelRadius};
    surface.background = canvas::Paint(qel_core::is_dark() ? kPanelDark : kPanelLight);
    return surface;
}

decorators::ContainerProps transparent_container() {
    decorators::ContainerProps props;
    props.background = canvas::Paint(kTransparent);
    return props;
}

}  // namespace

std::string row_label(const menu::MenuAction& item) {
    switch (item.check_state) {
        case menu::CheckState::On:
            return "\u2713\u2002" + item.label;
        case menu::CheckState::Off:
            return "\u2002\u2002" + item.label;
        default:
            return item.label;
    }
}

MenuState make_menu_state() {
    return std::make_shared<qel::BorrowCell<MenuStateData>>("qel-pieces: context menu state already borrowed");
}

ProviderWrapper::ProviderWrapper(MenuProvider provider)
    : provider(std::move(provider)),
      owner_cell(std::make_shared<qel::BorrowCell<std::optional<qel_reactive::OwnerKey>>>(
          "qel-pieces: context menu owner already borrowed")) {}

void ProviderWrapper::release() const {
    std::optional<qel_reactive::OwnerKey> old = std::exchange(*owner_cell->borrow_mut(), std::nullopt);
    if (old) qel_reactive::dispose_owner(*old);
}

std::vector<MenuItem> ProviderWrapper::operator()(double x, double y) const {
    release();
    qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
    std::vector<MenuItem> items = qel_reactive::with_owner(owner, [&] {
        if (!provider) return std::vector<MenuItem>{};
        return convert_entries_owned((*provider)(x, y));
    });
    // A provider that called the wrapper again from inside left that call's owner in the cell; only
    // the menu of this call stays usable.
    std::optional<qel_reactive::OwnerKey> replaced = std::exchange(*owner_cell->borrow_mut(), owner);
    if (replaced) qel_reactive::dispose_owner(*replaced);
    return items;
}

NodeId context_menu(ChildBuilder child, MenuProvider provider, const NodeId& parent) {
    NodeId node = child(parent);
    auto wrapper = std::make_shared<const ProviderWrapper>(std::move(provider));
    qel_reactive::on_cleanup(qel_reactive::current_owner(), [wrapper] { wrapper->release(); });
    tree::set_context_menu_handler(node, std::make_shared<const std::function<std::vector<MenuItem>(double, double)>>(
                                             [wrapper](double x, double y) { return (*wrapper)(x, y); }));
    mount_menu_region(parent, node, wrapper);
    return node;
}

NodeId mount_menu_region(const NodeId& parent, const NodeId& child, SharedProviderWrapper wrapper) {
    qel_reactive::Signal<bool> opened{false};
    Presented presented{std::nullopt};
    MenuState state = make_menu_state();

    attach_handler(child, [wrapper = std::move(wrapper), state, opened, presented](const qel_core::NativeEvent& event) {
        if (event.kind != qel_core::EventKind::ContextMenuRequested) return;
        const auto* request = event.as<qel_core::event::ContextRequest>();
        if (request == nullptr) return;
        std::vector<MenuItem> items = (*wrapper)(request->x, request->y);
        if (items.empty()) return;
        {
            auto held = state->borrow_mut();
            held->items = std::move(items);
            held->anchor_x = request->anchor_x;
            held->anchor_y = request->anchor_y;
        }
        opened.set(true);
        // A menu still on screen shows rows whose commands the provider call above just disposed:
        // close it at once so that the cover builds the new menu instead of keeping the old rows.
        if (presented.get_untracked() == std::optional<std::string>(kPresentedMenu)) {
            presented.set(std::nullopt);
            qel_reactive::flush_now();
        }
        presented.set(std::string(kPresentedMenu));
    });

    structure::ConditionalRegion region;
    region.condition = structure::shared_fn([opened] { return opened.get(); });
    region.then_branch = structure::shared_fn([state, presented]() -> ChildBuilder {
        return [state, presented](const NodeId& anchor) {
            nav::Cover<std::string> cover;
            cover.item = presented;
            cover.background = std::make_shared<const std::function<void(nav::BackgroundFill&, const std::string&)>>(
                [](nav::BackgroundFill& fill, const std::string&) {
                    fill = nav::BackgroundFill{nav::BackgroundFill::Tag::Solid, 0, 0, 0, 0};
                });
            cover.content = std::make_shared<const std::function<ChildBuilder(const std::string&)>>(
                [state, presented](const std::string&) { return menu_overlay(state, presented); });
            return nav::cover(std::move(cover), anchor);
        };
    });
    return structure::mount_dynamic(std::move(region), parent);
}

ChildBuilder menu_overlay(MenuState state, Presented presented) {
    return [state = std::move(state), presented](const NodeId& parent) {
        std::vector<MenuItem> items;
        double anchor_x = 0;
        double anchor_y = 0;
        {
            auto held = state->borrow_mut();
            items = clone_items(held->items);
            anchor_x = held->anchor_x;
            anchor_y = held->anchor_y;
        }

        NodeId overlay =
            tree::mount_layout_node(parent, std::make_shared<MenuOverlayLayout>(anchor_x, anchor_y), {}, true);

        NodeId backdrop =
            tree::mount_element_with_layout(overlay, "qel.container", qel_core::AnyValue(transparent_container()),
                                            std::make_shared<layout::FillLayout>(), {}, false);
        enable_tap(backdrop);
        attach_handler(backdrop, [presented](const qel_core::NativeEvent& event) {
            if (event.kind == qel_core::EventKind::Tap) presented.set(std::nullopt);
        });

        ChildBuilder stack = [items = std::move(items), presented](const NodeId& padded) {
            NodeId node = tree::mount_element_with_layout(
                padded, "qel.container", qel_core::AnyValue(decorators::ContainerProps{}),
                containers::stack_layout(containers::StackOptions{}), {}, false);
            RowBuilder builder{node, presented};
            builder.rows(items, kIndentStep);
            return node;
        };
        ChildBuilder panel = [stack = std::move(stack)](const NodeId& surface) mutable {
            return decorators::padding({layout::EdgeInsets{kPanelPadding, 0, kPanelPadding, 0}, std::move(stack)},
                                       surface);
        };
        decorators::surface({Source<decorators::Surface>::from_fn(panel_surface), false, std::move(panel)}, overlay);
        return overlay;
    };
}

}  // namespace qel_pieces::menus
