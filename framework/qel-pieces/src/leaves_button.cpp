// Button and progress leaves.
#include <algorithm>
#include <cmath>

#include "qel_core/tree/mount.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_reactive/reactive.hpp"

namespace qel_pieces::leaves {

namespace {

Icon current_icon(const std::variant<Icon, IconFunction>& icon) {
    if (const IconFunction* function = std::get_if<IconFunction>(&icon)) return (**function)();
    return std::get<Icon>(icon);
}

// A NaN fraction shows as empty rather than reaching the renderer.
double fraction(double value) { return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0); }

}  // namespace

NodeId mount_button(Button piece, const NodeId& parent) {
    ButtonProps props;
    props.title = text_get_untracked(piece.title);
    props.icon = qel_reactive::untrack([&] { return current_icon(piece.icon); });
    props.look = piece.style;
    if (piece.tint) props.look = ButtonStyle::tinted(piece.tint->get_untracked());
    props.icon_only = piece.icon_only;
    props.enabled = piece.enabled.get_untracked();
    props.selected = piece.selected.get_untracked();
    bool has_icon = props.icon.present() || std::holds_alternative<IconFunction>(piece.icon);
    std::string title = props.title;
    Icon icon = props.icon;

    NodeId node = qel_core::tree::mount_element(parent, "qel.button", qel_core::AnyValue(std::move(props)), {});

    bind_source(piece.selected, node, false, [](bool on) { return ButtonUpdate{ButtonUpdate::Selected{on}}; });
    if (piece.tint) {
        bind_source(*piece.tint, node, false,
                    [](const Color& colour) { return ButtonUpdate{ButtonUpdate::Tint{colour}}; });
    }
    bind_source(piece.enabled, node, false, [](bool on) { return ButtonUpdate{ButtonUpdate::Enabled{on}}; });

    if (piece.action) {
        // The enabled state is read at the press itself, so a press that arrives before the
        // native view learnt of a change is still refused.
        attach_handler(node, [action = piece.action, enabled = piece.enabled](const qel_core::NativeEvent& event) {
            if (event.kind != qel_core::EventKind::ButtonPressed) return;
            if (enabled.get()) (*action)();
        });
    }

    if (!has_icon) {
        sources::bind_text(std::move(piece.title), node, true, [](std::string text) {
            return qel_core::AnyValue(ButtonUpdate{ButtonUpdate::Title{std::move(text)}});
        });
    } else {
        struct Last {
            std::string title;
            Icon icon;
        };
        auto last = std::make_shared<Last>(Last{std::move(title), std::move(icon)});
        auto title_text = std::make_shared<Text>(std::move(piece.title));
        auto icon_source = std::make_shared<std::variant<Icon, IconFunction>>(std::move(piece.icon));
        bool icon_only = piece.icon_only;
        qel_reactive::create_render_effect([node, last, title_text, icon_source, icon_only] {
            std::string now_title = text_get(*title_text);
            Icon now_icon = current_icon(*icon_source);
            if (now_title == last->title && now_icon == last->icon) return;
            last->title = now_title;
            last->icon = now_icon;
            qel_reactive::untrack([&] {
                send_update(node,
                            qel_core::AnyValue(ButtonUpdate{
                                ButtonUpdate::TitleAndIcon{std::move(now_title), std::move(now_icon), icon_only}}),
                            true);
            });
        });
    }
    return node;
}

NodeId mount_progress(Progress piece, const NodeId& parent) {
    ProgressProps props;
    if (piece.value) {
        props.has_value = 1;
        props.value = fraction(piece.value->get_untracked());
    }
    props.spinning = piece.spinning.get_untracked();
    props.large = piece.large;
    NodeId node = qel_core::tree::mount_element(parent, "qel.progress", qel_core::AnyValue(props), {});
    if (!piece.value) {
        bind_source(piece.spinning, node, false, [](bool on) { return ProgressUpdate{ProgressUpdate::Spinning{on}}; });
    } else if (const Source<double>::Function* function = piece.value->function()) {
        auto clamped =
            std::make_shared<const std::function<double()>>([function = *function] { return fraction((*function)()); });
        apply_on_change<double>(node, clamped, props.value, false,
                                [](double value) { return ProgressUpdate{ProgressUpdate::Value{value}}; });
    }
    return node;
}

}  // namespace qel_pieces::leaves
