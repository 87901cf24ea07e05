// Section cards, the About text pages and the Done buttons.

#include "qel_piece_settings/cards.hpp"

#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/windows/windows.hpp"
#include "qel_pieces/container_props.hpp"
#include "qel_pieces/containers.hpp"
#include "qel_pieces/containers_layout.hpp"
#include "qel_pieces/containers_scroll.hpp"
#include "qel_pieces/decorators.hpp"

namespace qel_piece_settings {

namespace leaves = qel_pieces::leaves;
namespace containers = qel_pieces::containers;
using qel_core::NodeId;

namespace {

constexpr double kCardRadius = 10;
constexpr double kCardPadding = 14;
constexpr double kCardRowSpacing = 10;
constexpr double kCaptionSpacing = 6;
constexpr double kFooterInset = 12;
constexpr double kTextPagePadding = 16;

NodeId mount_card_container(const NodeId& parent, qel_pieces::decorators::ContainerProps props,
                            qel_core::layout::LayoutHandle layout, const qel_spec::Accessibility& accessibility) {
    return qel_core::tree::mount_element_with_layout(parent, "qel.container", qel_core::AnyValue(std::move(props)),
                                                     std::move(layout), accessibility, false);
}

qel_core::layout::LayoutHandle vertical_stack(double spacing) {
    containers::StackOptions options;
    options.spacing = spacing;
    options.axis = containers::Axis::Vertical;
    options.alignment = containers::CrossAlignment::Start;
    return containers::stack_layout(options);
}

NodeId padded(qel_core::layout::EdgeInsets insets, qel_pieces::ChildBuilder child, const NodeId& parent) {
    return qel_pieces::decorators::padding(qel_pieces::decorators::PaddingDecorator{insets, std::move(child)}, parent);
}

NodeId card_caption(const Text& text, bool footer, const NodeId& parent) {
    leaves::Label label(text);
    label.style.font = qel_spec::TextStyleKind::Caption;
    // The footer reads as a note on the card above it: dimmed and inset like the rows' text.
    label.dim = footer;
    if (!footer) return leaves::mount_label(std::move(label), parent);
    return padded(
        {0, kFooterInset, 0, kFooterInset},
        [label = std::move(label)](const NodeId& at) mutable { return leaves::mount_label(std::move(label), at); },
        parent);
}

NodeId build_card_only(SectionCard& card, const NodeId& parent) {
    qel_pieces::decorators::ContainerProps props;
    props.reserved = qel_draw::decorators::ContainerStyle::Card;
    props.corner_radius = kCardRadius;
    props.clip = true;
    qel_spec::Accessibility accessibility;
    // The card groups its rows for assistive tools.
    accessibility.flags[0] = 1;
    NodeId container =
        mount_card_container(parent, props, std::make_shared<qel_pieces::FullWidthLayout>(), accessibility);
    qel_pieces::ChildBuilder child;
    if (auto* rows = std::get_if<std::vector<BoxedPiece>>(&card.content)) {
        child = [rows = std::move(*rows)](const NodeId& at) mutable {
            NodeId stack = mount_card_container(at, {}, vertical_stack(kCardRowSpacing), {});
            for (BoxedPiece& row : rows) {
                if (row) qel_pieces::build(std::move(row), stack);
            }
            return stack;
        };
    } else {
        child = qel_pieces::ChildBuilder(std::move(std::get<BoxedPiece>(card.content)));
    }
    padded({kCardPadding, kCardPadding, kCardPadding, kCardPadding}, std::move(child), container);
    return container;
}

}  // namespace

NodeId SectionCard::build(SectionCard card, const NodeId& parent) {
    if (!card.header && !card.footer) return build_card_only(card, parent);
    NodeId outer = mount_card_container(parent, {}, vertical_stack(kCaptionSpacing), {});
    if (card.header) card_caption(*card.header, false, outer);
    build_card_only(card, outer);
    if (card.footer) card_caption(*card.footer, true, outer);
    return outer;
}

BoxedPiece section_card(SectionCard card) {
    return qel_pieces::make_piece(
        [card = std::move(card)](const NodeId& parent) mutable { return SectionCard::build(std::move(card), parent); });
}

LabelledButton labelled_button(std::string element_id, qel_localization_ui::LocalizedText label) {
    return {std::move(element_id), leaves::Button(qel_pieces::text_from_localized(std::move(label)))};
}

Action close_window_action(std::string window_id) {
    return std::make_shared<const std::function<void()>>([window_id = std::move(window_id)] {
        if (std::optional<NodeId> window = qel_core::windows::window_by_id(window_id)) {
            qel_core::windows::request_close(*window);
        }
    });
}

namespace {

LabelledButton closing(LabelledButton labelled, std::string window_id) {
    labelled.button.action = close_window_action(std::move(window_id));
    return labelled;
}

}  // namespace

LabelledButton close_settings_window_on_press(LabelledButton button) {
    return closing(std::move(button), "qel.preferences");
}

LabelledButton close_about_window_on_press(LabelledButton button) { return closing(std::move(button), "qel.about"); }

BoxedPiece labelled_button_piece(LabelledButton labelled) {
    return qel_pieces::make_piece([labelled = std::move(labelled)](const NodeId& parent) mutable {
        NodeId node = leaves::mount_button(std::move(labelled.button), parent);
        qel_core::tree::set_element_id(qel_core::tree::paired_element(node), labelled.element_id);
        return node;
    });
}

BoxedPiece text_page(std::string text, bool monospace) {
    return qel_pieces::make_piece([text = std::move(text), monospace](const NodeId& parent) {
        containers::ScrollOptions options;
        options.axis = containers::Axis::Vertical;
        options.content = [text, monospace](const NodeId& at) {
            leaves::Label label{Text(std::string(text))};
            label.style.monospace = monospace;
            return padded(
                {kTextPagePadding, kTextPagePadding, kTextPagePadding, kTextPagePadding},
                [label = std::move(label)](const NodeId& inner) mutable {
                    return leaves::mount_label(std::move(label), inner);
                },
                at);
        };
        return containers::scroll(std::move(options), parent);
    });
}

namespace {

SettingsRow text_page_row(qel_localization_ui::LocalizedText title, std::string text, bool monospace) {
    auto owned = std::make_shared<const std::string>(std::move(text));
    PieceBuilder page = std::make_shared<const std::function<BoxedPiece()>>(
        [owned, monospace] { return text_page(*owned, monospace); });
    return navigation(qel_pieces::text_from_localized(std::move(title)), std::move(page));
}

}  // namespace

SettingsRow licences_row(qel_localization_ui::LocalizedText title, std::string text) {
    return text_page_row(std::move(title), std::move(text), true);
}

SettingsRow acknowledgements_row(qel_localization_ui::LocalizedText title, std::string text) {
    return text_page_row(std::move(title), std::move(text), false);
}

}  // namespace qel_piece_settings
