// Settings rows mounted as elements of their own, and their layout.

#include "qel_piece_settings/row.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "qel_core/diagnostics/logging.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_piece_settings/content.hpp"
#include "qel_piece_settings/panel.hpp"
#include "qel_piece_settings/state.hpp"
#include "qel_pieces/sources.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_reactive/signal.hpp"

namespace qel_piece_settings {

using qel_core::NodeId;
using qel_core::layout::Size;

namespace {

SuffixReserveHook g_suffix_reserve = nullptr;

// max that ignores an operand that is not a number.
double number_max(double a, double b) { return std::fmax(a, b); }

void send_row_message(NodeId node, RowMessage message) {
    qel_pieces::send_update(node, qel_core::AnyValue(std::move(message)), true);
}

// Sends every later value of a live row text.
void follow_row_text(NodeId node, const Text& text, RowMessage::Kind kind) {
    if (!text.is_dynamic()) return;
    auto last = std::make_shared<std::string>(qel_pieces::text_get_untracked(text));
    qel_reactive::Effect([node, text, kind, last] {
        std::string now = qel_pieces::text_get(text);
        if (now == *last) return;
        *last = now;
        qel_reactive::untrack([&] { send_row_message(node, RowMessage{kind, 1, std::move(now)}); });
    });
}

}  // namespace

void set_suffix_reserve_hook(SuffixReserveHook hook) { g_suffix_reserve = hook; }

Size RowLayout::control_size(qel_core::layout::LayoutHost& host, NodeId control, std::optional<double> width) {
    if (!control_width_) return host.measure_child(control, {});
    double offered = *control_width_;
    if (width) {
        Size own = host.measure_self({});
        offered = number_max(*width - own.width - 24, *control_width_);
    }
    return host.measure_child(control, {offered, std::nullopt});
}

Size RowLayout::measure(qel_core::layout::LayoutHost& host, const std::vector<NodeId>& children,
                        qel_core::layout::SizeProposal proposal) {
    double c = 0;
    double h = 12;
    if (!children.empty()) {
        Size control = control_size(host, children.front(), proposal.width);
        c = control.width;
        h = control.height + 12;
    }
    qel_core::layout::SizeProposal own_proposal;
    if (proposal.width) own_proposal.width = number_max(*proposal.width - c - 12, 0);
    Size own = host.measure_self(own_proposal);
    double width = proposal.width ? *proposal.width : own.width + c + 24;
    return {width, number_max(own.height, h)};
}

void RowLayout::place(qel_core::layout::LayoutHost& host, const std::vector<NodeId>& children,
                      qel_core::layout::Rect bounds) {
    if (children.empty()) return;
    Size control = control_size(host, children.front(), bounds.width);
    if (g_suffix_reserve != nullptr) g_suffix_reserve(row_key_, control.width + 12);
    host.place_child(children.front(),
                     {number_max(bounds.width - 12 - control.width, 0),
                      number_max((bounds.height - control.height) * 0.5, 0), control.width, control.height});
}

namespace {

// The switch, drop-down or slider a row's control is, through the wrappers around it, if it is one.
std::optional<NodeId> named_control_in(NodeId node) {
    static constexpr std::string_view kNamed[] = {"qel.toggle", "qel.picker", "qel.slider"};
    for (int depth = 0; depth < 8; ++depth) {
        std::optional<std::string> kind = qel_core::tree::kind_of(node);
        if (kind && std::find(std::begin(kNamed), std::end(kNamed), *kind) != std::end(kNamed)) return node;
        if (qel_core::tree::child_count(node) != 1) return std::nullopt;
        std::optional<NodeId> child = qel_core::tree::first_child(node);
        if (!child) return std::nullopt;
        node = *child;
    }
    return std::nullopt;
}

// Such a control shows no words of its own: a screen reader names it by its row's title, which
// follows the language.
void name_by_title(NodeId control, const Text& title) {
    std::optional<NodeId> named = named_control_in(control);
    if (!named) return;
    qel_reactive::create_render_effect([named = *named, title] {
        qel_core::Accessibility record;
        record.label = qel_pieces::text_get(title);
        qel_reactive::untrack([&] { qel_core::tree::set_accessibility(named, record); });
    });
}

}  // namespace

NodeId mount_row_piece(RowPiece piece, const NodeId& parent) {
    std::uint64_t key = next_settings_id();
    piece.props.row_key = key;
    NodeId node =
        qel_core::tree::mount_element_with_layout(parent, kRowKind, qel_core::AnyValue(piece.props),
                                                  std::make_shared<RowLayout>(piece.control_width, key), {}, false);
    if (piece.control) name_by_title(qel_pieces::build(std::move(piece.control), node), piece.title);
    follow_row_text(node, piece.title, RowMessage::Kind::Title);
    if (piece.subtitle) follow_row_text(node, *piece.subtitle, RowMessage::Kind::Subtitle);
    if (piece.enabled) {
        auto seen = std::make_shared<bool>(false);
        qel_reactive::Effect([node, value = *piece.enabled, seen] {
            bool now = value.get();
            if (!*seen) {
                *seen = true;
                return;
            }
            qel_reactive::untrack([&] { send_row_message(node, RowMessage{RowMessage::Kind::Sensitive, now, {}}); });
        });
    }
    if (piece.activation) {
        Action activation = piece.activation;
        qel_pieces::enable_tap(node);
        qel_pieces::attach_handler(node, [activation](const qel_core::NativeEvent& event) {
            std::optional<CustomEvent> custom = custom_event_of(event);
            if (event.kind == qel_core::EventKind::Tap || (custom && custom->name == kActivateEvent)) (*activation)();
        });
    }
    return node;
}

std::optional<BoxedPiece> window_row(const std::shared_ptr<SettingsState>& state, const SettingsRow& row) {
    RowPiece piece;
    piece.enabled = row.enabled;
    piece.title = row.title;
    piece.subtitle = row.subtitle;
    piece.props.title = qel_pieces::text_get_untracked(row.title);
    piece.props.subtitle = row.subtitle ? qel_pieces::text_get_untracked(*row.subtitle) : std::string();
    piece.props.sensitive = enabled_now(row.enabled);
    const std::optional<BoolValue>& enabled = row.enabled;
    // Rows whose control shows the title (Action, Link) show only their subtitle as a caption.
    auto as_caption = [&piece, &row] {
        piece.props.title = qel_pieces::text_get_untracked(*row.subtitle);
        piece.props.subtitle.clear();
        piece.props.caption_only = true;
        piece.title = *row.subtitle;
        piece.subtitle.reset();
    };
    switch (row.kind()) {
        case RowKind::Toggle: {
            const auto& toggle = std::get<kind::Toggle>(row.payload);
            piece.control = keyed_row_wrap(row.element_id, toggle_control(toggle, enabled));
            piece.props.activatable = true;
            piece.activation =
                std::make_shared<const std::function<void()>>([toggle, enabled] { toggle_flip(toggle, enabled); });
            break;
        }
        case RowKind::Choice:
            piece.control =
                keyed_row_wrap(row.element_id, choice_control(std::get<kind::Choice>(row.payload), enabled));
            break;
        case RowKind::Slider:
            piece.control = slider_control(std::get<kind::Slider>(row.payload), enabled, row.element_id,
                                           ControlWidth::at_least(140));
            piece.control_width = 160;
            break;
        case RowKind::Stepper:
            piece.control = stepper_control(std::get<kind::Stepper>(row.payload), enabled, row.element_id);
            break;
        case RowKind::TextField:
            piece.control = text_field_control(std::get<kind::TextField>(row.payload), enabled, row.element_id,
                                               ControlWidth::at_least(160));
            piece.control_width = 160;
            break;
        case RowKind::Action:
            if (row.subtitle) {
                piece.control = row_piece(state, row.clone().subtitle_text(Text()));
                as_caption();
            } else {
                piece.control = row_piece(state, row);
            }
            break;
        case RowKind::Link: {
            if (row.subtitle) {
                SettingsRow plain = row.clone();
                plain.subtitle.reset();
                piece.control = row_piece(state, plain);
                as_caption();
                break;
            }
            std::string address = std::get<kind::Link>(row.payload).address;
            piece.props.suffix_icon = "adw-external-link-symbolic";
            piece.props.activatable = true;
            piece.activation = std::make_shared<const std::function<void()>>([address, enabled] {
                if (enabled_now(enabled)) open_link(address);
            });
            break;
        }
        case RowKind::Navigation: {
            PieceBuilder page = std::get<kind::Navigation>(row.payload).page;
            Text title = row.title;
            piece.props.suffix_icon = "go-next-symbolic";
            piece.props.activatable = true;
            piece.activation = std::make_shared<const std::function<void()>>(
                [state, title, page] { open_group_page(state, qel_pieces::text_get_untracked(title), page); });
            break;
        }
        case RowKind::Value:
            piece.control = keyed_row_wrap(row.element_id, value_control(std::get<kind::Value>(row.payload)));
            break;
        case RowKind::CaptionOnly:
        case RowKind::Slot:
            return std::nullopt;
    }
    std::optional<std::string> row_id;
    if (!piece.control && row.element_id) row_id = std::string(row.element_id->text());
    BoxedPiece built = qel_pieces::make_piece([piece = std::move(piece), row_id](const NodeId& parent) mutable {
        NodeId node = mount_row_piece(std::move(piece), parent);
        if (row_id) qel_core::tree::set_element_id(node, *row_id);
        return node;
    });
    return built;
}

BoxedPiece settings_row_piece(const std::shared_ptr<SettingsState>& state, const SettingsRow& row) {
    if (row.image.present()) return image_row_piece(state, row);
    std::optional<std::string> toolkit = qel_core::toolkit_name();
    if (toolkit && *toolkit == "gtk") {
        if (std::optional<BoxedPiece> native = window_row(state, row)) return std::move(*native);
    }
    return row_piece(state, row);
}

}  // namespace qel_piece_settings
