// The settings surface's pieces, portable rows, shared controls and row actions.

#include "qel_piece_settings/content.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "qel/log.hpp"
#include "qel_piece_settings/control_width.hpp"
#include "qel/saturating.hpp"
#include "qel_core/tasks/future.hpp"
#include "qel_core/tasks/local_tasks.hpp"
#include "qel_core/tree/functions.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/dialogs.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_part_preferences/clipboard.hpp"
#include "qel_piece_settings/nav_stack.hpp"
#include "qel_piece_settings/panel.hpp"
#include "qel_piece_settings/row.hpp"
#include "qel_piece_settings/sidebar.hpp"
#include "qel_piece_settings/state.hpp"
#include "qel_piece_settings/tweaks.hpp"
#include "qel_piece_settings/cards.hpp"
#include "qel_piece_settings/layouts.hpp"
#include "qel_pieces/containers.hpp"
#include "qel_pieces/containers_layout.hpp"
#include "qel_pieces/containers_scroll.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/image.hpp"
#include "qel_pieces/inputs.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_pieces/picker.hpp"
#include "qel_pieces/toolbar.hpp"
#include "qel_spec/symbols.hpp"

namespace qel_piece_settings {

namespace leaves = qel_pieces::leaves;
namespace containers = qel_pieces::containers;
using qel_core::NodeId;
using qel_pieces::Source;

namespace {

constexpr const char* kContentLogTarget = "qel_piece_settings";
// Around the body of the About page and of a group page shown inline.
constexpr double kPagePadding = 20;
// Around the body of a group page pushed on a navigation stack.
constexpr double kStackedPagePadding = 16;

// A container of a list of pieces, stacked along the axis.
BoxedPiece settings_stack(double spacing, containers::Axis axis, std::vector<BoxedPiece> children) {
    return qel_pieces::make_piece([spacing, axis, children = std::move(children)](const NodeId& parent) mutable {
        containers::StackOptions options;
        options.spacing = spacing;
        options.axis = axis;
        NodeId element = qel_core::tree::mount_element_with_layout(
            parent, "qel.container", qel_core::AnyValue(qel_pieces::decorators::ContainerProps{}),
            containers::stack_layout(options), {}, false);
        for (BoxedPiece& child : children) {
            if (child) qel_pieces::build(std::move(child), element);
        }
        return element;
    });
}

BoxedPiece hstack(double spacing, std::vector<BoxedPiece> children) {
    return settings_stack(spacing, containers::Axis::Horizontal, std::move(children));
}

BoxedPiece vstack(double spacing, std::vector<BoxedPiece> children) {
    return settings_stack(spacing, containers::Axis::Vertical, std::move(children));
}

template <class... Pieces>
std::vector<BoxedPiece> pieces(Pieces&&... items) {
    std::vector<BoxedPiece> list;
    (list.push_back(std::forward<Pieces>(items)), ...);
    return list;
}

Source<bool> enabled_source(const std::optional<BoolValue>& enabled) {
    if (!enabled) return Source<bool>(true);
    if (!enabled->is_dynamic()) return Source<bool>(enabled->get_untracked());
    return Source<bool>::from_fn([value = *enabled] { return value.get(); });
}

// Gives the built element its id; keeps the piece as it is without one.
BoxedPiece with_id(BoxedPiece piece, std::optional<std::string> id) {
    if (!id) return piece;
    return qel_pieces::make_piece([piece = std::move(piece), id = std::move(*id)](const NodeId& parent) mutable {
        NodeId node = qel_pieces::build(std::move(piece), parent);
        qel_core::tree::set_element_id(qel_core::tree::paired_element(node), id);
        return node;
    });
}

std::optional<std::string> keyed(std::string_view family, const std::optional<ElementId>& id) {
    if (!id) return std::nullopt;
    return keyed_id(family, id->text());
}

std::optional<std::string> id_text(const std::optional<ElementId>& id) {
    if (!id) return std::nullopt;
    return std::string(id->text());
}

BoxedPiece tappable(BoxedPiece piece, std::function<void()> on_tap) {
    return qel_pieces::make_piece([piece = std::move(piece), on_tap = std::move(on_tap)](const NodeId& parent) mutable {
        NodeId node = qel_pieces::build(std::move(piece), parent);
        qel_pieces::enable_tap(node);
        qel_pieces::attach_handler(node, [on_tap](const qel_core::NativeEvent& event) {
            if (event.kind == qel_core::EventKind::Tap) on_tap();
        });
        return node;
    });
}

BoxedPiece caption_label(Text text) {
    leaves::Label label(std::move(text));
    label.dim = true;
    return qel_pieces::make_piece([label = std::move(label)](const NodeId& parent) mutable {
        return leaves::mount_label(std::move(label), parent);
    });
}

BoxedPiece row_text_column(const SettingsRow& row) {
    if (!row.subtitle) return label_from_text(row.title);
    return vstack(2, pieces(label_from_text(row.title), caption_label(*row.subtitle)));
}

BoxedPiece row_with_control(BoxedPiece text_column, BoxedPiece control) {
    // The text takes the room the control leaves, up to a readable line length.
    return hstack(12, pieces(expanding_width(std::move(text_column), 0, 360), std::move(control)));
}

BoxedPiece button_piece(leaves::Button button) {
    return qel_pieces::make_piece([button = std::move(button)](const NodeId& parent) mutable {
        return leaves::mount_button(std::move(button), parent);
    });
}

BoxedPiece action_button(const SettingsRow& row, const kind::Action& action) {
    leaves::Button button(row.title);
    std::optional<BoolValue> enabled = row.enabled;
    std::optional<BoolValue> busy = action.busy;
    button.enabled =
        Source<bool>::from_fn([enabled, busy] { return (!enabled || enabled->get()) && (!busy || !busy->get()); });
    Text title = row.title;
    std::optional<Text> confirmation = action.confirmation;
    std::optional<Text> detail = action.confirmation_detail;
    Action closure = action.action;
    button.action = std::make_shared<const std::function<void()>>([title, confirmation, detail, closure] {
        std::optional<std::string> asked;
        std::optional<std::string> more;
        if (confirmation) asked = qel_pieces::text_get_untracked(*confirmation);
        if (detail) more = qel_pieces::text_get_untracked(*detail);
        confirm_action(qel_pieces::text_get_untracked(title), asked, more, closure);
    });
    BoxedPiece piece = gtk::destructive_tweak(button_piece(std::move(button)), action.destructive);
    if (!busy) return piece;
    leaves::Progress progress;
    progress.spinning = Source<bool>::from_fn([busy] { return busy->get(); });
    BoxedPiece spinner = qel_pieces::make_piece([progress = std::move(progress)](const NodeId& parent) mutable {
        return leaves::mount_progress(std::move(progress), parent);
    });
    return hstack(8, pieces(std::move(spinner), std::move(piece)));
}

BoxedPiece link_label(const SettingsRow& row, const std::string& address) {
    leaves::Label label(row.title);
    // Only web addresses become a link target; the address may come from downloaded data.
    std::string lowered = address.substr(0, std::min<std::size_t>(address.size(), 8));
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lowered.starts_with("https://") || lowered.starts_with("http://")) {
        label.link = address;
    } else {
        QEL_LOG_WARN(kContentLogTarget,
                     "qel-piece-settings: a link row's address is not a web address; it is not "
                     "offered as a link");
    }
    return qel_pieces::make_piece([label = std::move(label)](const NodeId& parent) mutable {
        return leaves::mount_label(std::move(label), parent);
    });
}

// A picture at a square size with rounded corners.
BoxedPiece framed_picture(qel_pieces::image::ImagePiece picture, double size, double radius) {
    return qel_pieces::make_piece([picture = std::move(picture), size, radius](const NodeId& parent) {
        qel_pieces::decorators::ContainerProps props;
        props.corner_radius = radius;
        props.clip = true;
        NodeId rounded =
            qel_core::tree::mount_element_with_layout(parent, "qel.container", qel_core::AnyValue(props),
                                                      std::make_shared<qel_pieces::FullWidthLayout>(), {}, false);
        qel_pieces::decorators::frame(
            qel_pieces::decorators::FrameDecorator{
                std::optional<double>(size), std::optional<double>(size),
                [picture](const NodeId& at) { return qel_pieces::image::mount_image(picture, at); }},
            rounded);
        return rounded;
    });
}

// An icon by name at a square size with rounded corners.
BoxedPiece about_icon(const std::string& name, double size, double radius) {
    qel_pieces::image::ImagePiece image;
    image.source = name;
    return framed_picture(std::move(image), size, radius);
}

// A framed empty square, so the texts beside it stay aligned when there is nothing to show.
BoxedPiece blank_square(double size) {
    return qel_pieces::make_piece([size](const NodeId& parent) {
        return qel_pieces::decorators::frame(
            qel_pieces::decorators::FrameDecorator{std::optional<double>(size), std::optional<double>(size),
                                                   qel_pieces::ChildBuilder(empty_piece())},
            parent);
    });
}

// A row's or group's own picture, by name or as the bytes of an image file: 40 by 40 with rounded
// corners.
BoxedPiece row_image(const ImageSource& image) {
    constexpr double kImageSize = 40;
    constexpr double kImageRadius = 9;
    if (const auto* name = std::get_if<std::string>(&image.value)) return about_icon(*name, kImageSize, kImageRadius);
    if (const auto* bytes = std::get_if<qel_pieces::image::EncodedImage>(&image.value); bytes && *bytes) {
        qel_pieces::image::ImagePiece picture;
        picture.encoded = *bytes;
        return framed_picture(std::move(picture), kImageSize, kImageRadius);
    }
    return blank_square(kImageSize);
}

// A built-in symbol drawn from its own vector document, in the colour icons take from the
// appearance. None for a symbol without a document.
std::optional<BoxedPiece> symbol_icon(std::uint8_t symbol, double size) {
    std::optional<std::string> document = qel_spec::symbol_svg(symbol);
    if (!document) return std::nullopt;
    qel_pieces::image::ImagePiece picture;
    picture.encoded = std::make_shared<const std::vector<std::uint8_t>>(document->begin(), document->end());
    picture.flags[2] = 1;
    return framed_picture(std::move(picture), size, 0);
}

// The leading visual of a group row: its picture, else its symbol or named icon, else an empty
// square.
BoxedPiece group_leading_visual(const SettingsGroup& group) {
    constexpr double kIconSize = 24;
    if (group.image.present()) return row_image(group.image);
    if (const auto* name = std::get_if<std::string>(&group.icon.value)) return about_icon(*name, kIconSize, 0);
    if (const auto* symbol = std::get_if<std::uint8_t>(&group.icon.value)) {
        if (std::optional<BoxedPiece> icon = symbol_icon(*symbol, kIconSize)) return std::move(*icon);
    }
    return blank_square(kIconSize);
}

qel_core::present::Future<> confirm_then(qel_localization_ui::dialogs::Confirm confirm, Action action) {
    qel_core::present::Future<bool> asked = std::move(confirm).into_task();
    bool yes = co_await std::move(asked);
    if (yes && action) (*action)();
}

// A page in the framework's vertical scroll piece, padded the same on every side.
BoxedPiece framework_scroll_page(BoxedPiece body, double padding) {
    return qel_pieces::make_piece([body = std::move(body), padding](const NodeId& parent) mutable {
        containers::ScrollOptions options;
        options.axis = containers::Axis::Vertical;
        options.content = [body = std::move(body), padding](const NodeId& at) mutable {
            return qel_pieces::decorators::padding(
                qel_pieces::decorators::PaddingDecorator{
                    qel_core::layout::EdgeInsets{padding, padding, padding, padding},
                    qel_pieces::ChildBuilder(std::move(body))},
                at);
        };
        return containers::scroll(std::move(options), parent);
    });
}

}  // namespace

BoxedPiece empty_piece() {
    return qel_pieces::make_piece([](const NodeId& parent) {
        return qel_core::tree::mount_element(parent, "qel.container",
                                             qel_core::AnyValue(qel_pieces::decorators::ContainerProps{}), {});
    });
}

BoxedPiece label_from_text(Text text) {
    return qel_pieces::make_piece([text = std::move(text)](const NodeId& parent) mutable {
        return leaves::mount_label(leaves::Label(std::move(text)), parent);
    });
}

BoxedPiece keyed_row_wrap(const std::optional<ElementId>& id, BoxedPiece piece) {
    return with_id(std::move(piece), id_text(id));
}

std::string stepper_text(double value) { return std::to_string(qel::saturating_cast<std::int64_t>(std::trunc(value))); }

// fmax and fmin take the other operand when one is not a number: a stepper whose value went NaN
// steps back onto its bound instead of staying NaN.
double step_down(double value, double step, double minimum) { return std::fmax(value - step, minimum); }

double step_up(double value, double step, double maximum) { return std::fmin(value + step, maximum); }

BoxedPiece toggle_control(const kind::Toggle& toggle, const std::optional<BoolValue>& enabled) {
    leaves::Toggle piece{toggle.value, enabled_source(enabled)};
    return qel_pieces::make_piece([piece = std::move(piece)](const NodeId& parent) mutable {
        return leaves::mount_toggle(std::move(piece), parent);
    });
}

BoxedPiece choice_control(const kind::Choice& choice, const std::optional<BoolValue>& enabled) {
    std::vector<Text> labels = choice.labels;
    qel_reactive::Signal<std::uint64_t> selected = choice.selected;
    Source<bool> on = enabled_source(enabled);
    const qel_pieces::inputs::PickerStyle style =
        choice.inline_choice ? qel_pieces::inputs::PickerStyle::Linked : qel_pieces::inputs::PickerStyle::DropDown;
    return qel_pieces::make_piece([labels, selected, on, style](const NodeId& parent) {
        // The picker keeps an optional choice; the row keeps a plain index. Each follows the other.
        qel_reactive::Signal<std::optional<std::uint64_t>> chosen(
            std::optional<std::uint64_t>(selected.get_untracked()));
        qel_reactive::Effect([selected, chosen] {
            std::uint64_t index = selected.get();
            qel_reactive::untrack([&] {
                if (chosen.get() != std::optional<std::uint64_t>(index)) chosen.set(index);
            });
        });
        qel_reactive::Effect([selected, chosen] {
            std::optional<std::uint64_t> index = chosen.get();
            qel_reactive::untrack([&] {
                if (index && selected.get() != *index) selected.set(*index);
            });
        });
        qel_pieces::inputs::Picker picker;
        picker.options = Source<qel_pieces::inputs::PickerOptions>::from_fn([labels] {
            qel_pieces::inputs::PickerOptions options;
            for (std::size_t i = 0; i < labels.size(); ++i) options.emplace_back(i, labels[i]);
            return options;
        });
        picker.selection = chosen;
        picker.enabled = on;
        picker.style = style;
        return qel_pieces::inputs::mount_picker(std::move(picker), parent);
    });
}

BoxedPiece slider_control(const kind::Slider& slider, const std::optional<BoolValue>& enabled,
                          const std::optional<ElementId>& id, ControlWidth width) {
    leaves::Slider piece{std::min(slider.minimum, slider.maximum), std::max(slider.minimum, slider.maximum),
                         slider.value, slider.step, enabled_source(enabled)};
    BoxedPiece control = with_id(qel_pieces::make_piece([piece = std::move(piece)](const NodeId& parent) mutable {
                                     return leaves::mount_slider(std::move(piece), parent);
                                 }),
                                 id_text(id));
    control = control_of_width(std::move(control), width);
    if (!slider.format) return control;
    ValueFormat format = slider.format;
    qel_reactive::Signal<double> value = slider.value;
    BoxedPiece label = label_from_text(Text::dynamic([format, value] { return (*format)(value.get()); }));
    // Beside a slider of fixed width the value has a fixed column too, so the slider does not
    // move as the value's text changes; an expanding slider leaves the value its natural width.
    if (width.exact) label = exact_width(with_id(std::move(label), keyed("pref_value", id)), 52);
    return hstack(8, pieces(std::move(control), std::move(label)));
}

BoxedPiece stepper_control(const kind::Stepper& stepper, const std::optional<BoolValue>& enabled,
                           const std::optional<ElementId>& id) {
    kind::Stepper copy = stepper;
    leaves::Button minus(Text(std::string("\u2212")));
    minus.action = std::make_shared<const std::function<void()>>(
        [copy] { copy.value.set(step_down(copy.value.get_untracked(), copy.step, copy.minimum)); });
    minus.enabled = Source<bool>::from_fn(
        [copy, enabled] { return (!enabled || enabled->get()) && copy.value.get() > copy.minimum; });
    leaves::Button plus(Text(std::string("+")));
    plus.action = std::make_shared<const std::function<void()>>(
        [copy] { copy.value.set(step_up(copy.value.get_untracked(), copy.step, copy.maximum)); });
    plus.enabled = Source<bool>::from_fn(
        [copy, enabled] { return (!enabled || enabled->get()) && copy.value.get() < copy.maximum; });
    BoxedPiece label = label_from_text(Text::dynamic([value = copy.value] { return stepper_text(value.get()); }));
    return hstack(8, pieces(with_id(button_piece(std::move(minus)), keyed("pref_decrement", id)), std::move(label),
                            with_id(button_piece(std::move(plus)), keyed("pref_increment", id))));
}

BoxedPiece text_field_control(const kind::TextField& field, const std::optional<BoolValue>& enabled,
                              const std::optional<ElementId>& id, ControlWidth width) {
    leaves::TextField piece;
    piece.value = field.value;
    piece.placeholder = field.placeholder;
    piece.enabled = enabled_source(enabled);
    piece.secure = Source<bool>(field.secure);
    // Input purpose 8 is a password: the desktop keeps such text out of its history.
    if (field.secure) piece.content_kind = qel_core::tree::ContentKind::Password;
    return control_of_width(with_id(qel_pieces::make_piece([piece = std::move(piece)](const NodeId& parent) mutable {
                                        return leaves::mount_text_field(std::move(piece), parent);
                                    }),
                                    id_text(id)),
                            width);
}

BoxedPiece value_control(const kind::Value& value) {
    BoxedPiece label = label_from_text(value.text);
    if (!value.copyable) return label;
    leaves::Button copy{Text()};
    copy.icon = leaves::Icon{std::uint8_t{37}};
    copy.icon_only = true;
    copy.action = std::make_shared<const std::function<void()>>([text = value.text] { copy_value(text); });
    return hstack(4, pieces(std::move(label), button_piece(std::move(copy))));
}

std::uint64_t confirm_action(const std::string& title, const std::optional<std::string>& confirmation,
                             const std::optional<std::string>& detail, const Action& action) {
    if (!confirmation) {
        if (action) (*action)();
        return 0;
    }
    std::string message = *confirmation;
    if (detail && !detail->empty()) message += "\n\n" + *detail;
    qel_localization_ui::dialogs::Confirm confirm =
        qel_localization_ui::dialogs::Confirm(Text(title)).message(Text(message)).destructive();
    qel_core::present::Future<> task = confirm_then(std::move(confirm), action);
    return qel_core::present::spawn(std::move(task));
}

bool open_link(const std::string& address) {
    std::size_t colon = address.find(':');
    std::string scheme = colon == std::string::npos ? std::string() : address.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    bool web = (scheme == "https" || scheme == "http") && address.compare(colon, 3, "://") == 0;
    bool clean = std::none_of(address.begin(), address.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
    if (!web || !clean) {
        QEL_LOG_WARN(kContentLogTarget,
                     "qel-piece-settings: only https and http addresses are opened; a link with "
                     "the scheme {} is ignored",
                     qel::quoted(scheme));
        return false;
    }
    qel_core::open_uri(address);
    return true;
}

void copy_value(const Text& text) { qel_part_preferences::copy_to_clipboard(qel_pieces::text_get_untracked(text)); }

void toggle_flip(const kind::Toggle& toggle, const std::optional<BoolValue>& enabled) {
    if (!enabled_now(enabled)) return;
    toggle.value.set(!toggle.value.get_untracked());
}

BoxedPiece row_piece(const std::shared_ptr<SettingsState>& state, const SettingsRow& row) {
    const std::optional<BoolValue>& enabled = row.enabled;
    switch (row.kind()) {
        case RowKind::Toggle:
            return row_with_control(
                row_text_column(row),
                keyed_row_wrap(row.element_id, toggle_control(std::get<kind::Toggle>(row.payload), enabled)));
        case RowKind::Choice:
            return row_with_control(
                row_text_column(row),
                keyed_row_wrap(row.element_id, choice_control(std::get<kind::Choice>(row.payload), enabled)));
        case RowKind::Slider:
            return row_with_control(row_text_column(row),
                                    slider_control(std::get<kind::Slider>(row.payload), enabled, row.element_id, 200));
        case RowKind::Stepper:
            return row_with_control(row_text_column(row),
                                    stepper_control(std::get<kind::Stepper>(row.payload), enabled, row.element_id));
        case RowKind::TextField:
            return row_with_control(row_text_column(row),
                                    text_field_control(std::get<kind::TextField>(row.payload), enabled, row.element_id,
                                                       ControlWidth::at_least(160)));
        case RowKind::Action: {
            BoxedPiece button = keyed_row_wrap(row.element_id, action_button(row, std::get<kind::Action>(row.payload)));
            if (!row.subtitle) return button;
            return row_with_control(caption_label(*row.subtitle), std::move(button));
        }
        case RowKind::Link: {
            BoxedPiece label =
                keyed_row_wrap(row.element_id, link_label(row, std::get<kind::Link>(row.payload).address));
            if (!row.subtitle) return label;
            return row_with_control(caption_label(*row.subtitle), std::move(label));
        }
        case RowKind::Navigation: {
            PieceBuilder page = std::get<kind::Navigation>(row.payload).page;
            Text title = row.title;
            BoxedPiece body = hstack(12, pieces(row_text_column(row), label_from_text(Text(std::string("\u203A")))));
            return keyed_row_wrap(row.element_id, tappable(std::move(body), [state, title, page] {
                                      open_group_page(state, qel_pieces::text_get_untracked(title), page);
                                  }));
        }
        case RowKind::Value:
            return row_with_control(row_text_column(row),
                                    keyed_row_wrap(row.element_id, value_control(std::get<kind::Value>(row.payload))));
        case RowKind::CaptionOnly:
            return keyed_row_wrap(row.element_id, caption_label(row.title));
        case RowKind::Slot: {
            const PieceBuilder& build = std::get<kind::Slot>(row.payload).build;
            return build ? (*build)() : empty_piece();
        }
    }
    return empty_piece();
}

BoxedPiece image_row_piece(const std::shared_ptr<SettingsState>& state, const SettingsRow& row) {
    if (const auto* link = std::get_if<kind::Link>(&row.payload)) {
        BoxedPiece stack = hstack(12, pieces(row_image(row.image), expanding_width(row_text_column(row), 0),
                                             label_from_text(Text(std::string("\u2197")))));
        return with_id(tappable(std::move(stack),
                                [enabled = row.enabled, address = link->address] {
                                    if (!enabled || enabled->get_untracked()) qel_core::open_uri(address);
                                }),
                       id_text(row.element_id));
    }
    return hstack(12, pieces(row_image(row.image), expanding_width(row_piece(state, row), 0)));
}

BoxedPiece group_nav_row(const std::shared_ptr<SettingsState>& state, const SettingsGroup& group) {
    BoxedPiece title = label_from_text(group.title);
    BoxedPiece column =
        group.subtitle ? vstack(2, pieces(std::move(title), caption_label(*group.subtitle))) : std::move(title);
    std::string id = group.id;
    BoxedPiece row = hstack(12, pieces(group_leading_visual(group), expanding_width(std::move(column), 0),
                                       label_from_text(Text(std::string("\u203A")))));
    return with_id(tappable(std::move(row),
                            [state, id] {
                                std::vector<std::optional<std::string>> path = state->path.get_untracked();
                                path.push_back(id);
                                state->path.set(std::move(path));
                            }),
                   keyed_id("prefs_group", group.id));
}

std::optional<BoxedPiece> section_piece(const std::shared_ptr<SettingsState>& state, const SettingsSection& section) {
    std::vector<BoxedPiece> rows;
    for (const SettingsRow& row : section.rows) {
        if (row_visible(row)) rows.push_back(settings_row_piece(state, row));
    }
    if (rows.empty()) return std::nullopt;
    return section_card(SectionCard{std::move(rows), section.header, section.footer});
}

BoxedPiece group_page(const std::shared_ptr<SettingsState>& state, const SettingsGroup& group, bool inline_page) {
    std::vector<BoxedPiece> items;
    std::vector<SettingsSection> sections = group.sections;
    if (group.dynamic_sections) {
        for (SettingsSection& section : (*group.dynamic_sections)()) sections.push_back(std::move(section));
    }
    for (const SettingsSection& section : sections) {
        if (std::optional<BoxedPiece> piece = section_piece(state, section)) items.push_back(std::move(*piece));
    }
    if (group.content) items.push_back((*group.content)());
    BoxedPiece body = with_id(vstack(16, std::move(items)), keyed_id("prefs_group", group.id));
    if (inline_page) return settings_scroll_area(std::move(body), kPagePadding);
    return framework_scroll_page(std::move(body), kStackedPagePadding);
}

BoxedPiece detail_page(const std::shared_ptr<SettingsState>& state, const std::optional<std::string>& entry) {
    if (!entry) return about_page(state);
    if (entry->size() >= 5 && entry->starts_with("page:")) {
        PieceBuilder builder = page_builder(std::string_view(*entry).substr(5));
        return builder ? (*builder)() : empty_piece();
    }
    if (const SettingsGroup* group = state->visible_group(*entry)) return group_page(state, *group, false);
    return empty_piece();
}

std::string about_link_title(const std::optional<std::string>& entry) {
    if (!entry) return qel_localization::tr("qel_about");
    if (entry->size() >= 5 && entry->starts_with("page:")) return entry->substr(5);
    if (std::shared_ptr<SettingsState> state = installed_state()) {
        if (const SettingsGroup* group = state->visible_group(*entry)) return qel_pieces::text_get(group->title);
    }
    return *entry;
}

BoxedPiece about_page(const std::shared_ptr<SettingsState>& state) {
    if (!state->about) return empty_piece();
    const About& about = *state->about;
    if (about.custom) {
        if (std::optional<BoxedPiece> custom = (*about.custom)()) return std::move(*custom);
    }
    auto styled = [](Text text, qel_spec::TextStyleKind style) {
        leaves::Label label(std::move(text));
        label.style.font = style;
        return qel_pieces::make_piece([label = std::move(label)](const NodeId& parent) mutable {
            return leaves::mount_label(std::move(label), parent);
        });
    };
    std::vector<BoxedPiece> header;
    if (about.icon) header.push_back(about_icon(*about.icon, 96, 20));
    std::string name = about.name ? qel_pieces::text_get_untracked(*about.name) : std::string("Quindle");
    header.push_back(with_id(styled(Text(name), qel_spec::TextStyleKind::Heading), "about_name"));
    if (std::optional<std::string> version = version_text(about)) {
        header.push_back(with_id(styled(Text(*version), qel_spec::TextStyleKind::Body), "about_version"));
    }
    if (about.tagline) {
        header.push_back(
            with_id(styled(Text(qel_pieces::text_get_untracked(*about.tagline)), qel_spec::TextStyleKind::Body),
                    "about_tagline"));
    }
    std::vector<BoxedPiece> page;
    page.push_back(vstack(6, std::move(header)));

    std::vector<BoxedPiece> links;
    for (std::size_t i = 0; i < about.links.size(); ++i) {
        SettingsRow row = link(about.links[i].title, about.links[i].address);
        links.push_back(with_id(link_label(row, about.links[i].address), keyed_id("about_link", std::to_string(i))));
    }
    if (about.privacy) {
        SettingsRow row =
            link(qel_localization_ui::text_from_localized(qel_localization_ui::about_privacy_text()), *about.privacy);
        links.push_back(with_id(link_label(row, *about.privacy), "about_privacy"));
    }
    if (!links.empty()) page.push_back(section_card(SectionCard{std::move(links), std::nullopt, std::nullopt}));

    std::vector<BoxedPiece> text_rows;
    if (about.acknowledgements) {
        text_rows.push_back(
            settings_row_piece(state, acknowledgements_row(qel_localization_ui::about_acknowledgements_text(),
                                                           qel_pieces::text_get_untracked(*about.acknowledgements))));
    }
    if (about.licences) {
        text_rows.push_back(settings_row_piece(state, licences_row(qel_localization_ui::about_licenses_text(),
                                                                   qel_pieces::text_get_untracked(*about.licences))));
    }
    if (!text_rows.empty()) page.push_back(section_card(SectionCard{std::move(text_rows), std::nullopt, std::nullopt}));
    if (about.copyright) {
        page.push_back(with_id(styled(*about.copyright, qel_spec::TextStyleKind::Caption), "about_copyright"));
    }
    BoxedPiece body = with_id(vstack(0, std::move(page)), "about_page");
    if (!state->own_window) return settings_scroll_area(std::move(body), kPagePadding);
    return framework_scroll_page(std::move(body), kPagePadding);
}

BoxedPiece settings_nav(const std::shared_ptr<SettingsState>& state) {
    std::optional<BoxedPiece> panel = panel_piece_for(state);
    if (panel) return std::move(*panel);
    // The panel found nothing visible; visibility is asked again, and only when two or more groups
    // are visible now does a sidebar list them, one row per group.
    std::vector<const SettingsGroup*> visible;
    for (const SettingsGroup& group : state->groups) {
        if (group_visible(group)) visible.push_back(&group);
    }
    if (visible.size() < 2) return empty_piece();
    qel_pieces::nav::NavSidebar sidebar{state->selected_group};
    for (const SettingsGroup* group : visible) {
        std::weak_ptr<SettingsState> weak = state;
        auto page = std::make_shared<const std::function<BoxedPiece()>>([weak, id = group->id]() -> BoxedPiece {
            std::shared_ptr<SettingsState> live = weak.lock();
            const SettingsGroup* shown = live ? live->visible_group(id) : nullptr;
            return shown ? group_page(live, *shown, true) : empty_piece();
        });
        sidebar = std::move(sidebar).row(
            qel_pieces::nav::NavItem::make(group->id, qel_pieces::text_clone(group->title)).with_page(std::move(page)));
    }
    return with_id(qel_pieces::make_piece([sidebar = std::move(sidebar)](const NodeId& parent) mutable {
                       return qel_pieces::nav::build_nav_sidebar(std::move(sidebar), parent);
                   }),
                   "prefs_nav");
}

namespace {

// The root page of the settings stack: About, the featured groups, then the other groups (a single
// plain group shows its sections in place).
BoxedPiece settings_root_list(const std::shared_ptr<SettingsState>& state) {
    std::vector<BoxedPiece> items;
    if (state->about) {
        const About& about = *state->about;
        std::string name = about.name ? qel_pieces::text_get_untracked(*about.name) : std::string("Quindle");
        BoxedPiece texts = vstack(
            2, pieces(label_from_text(Text(name)), label_from_text(Text(version_text(about).value_or(std::string())))));
        BoxedPiece row = hstack(12, pieces(std::move(texts), label_from_text(Text(std::string("\u203A")))));
        items.push_back(with_id(tappable(std::move(row),
                                         [state] {
                                             std::vector<std::optional<std::string>> path = state->path.get_untracked();
                                             path.push_back(std::nullopt);
                                             state->path.set(std::move(path));
                                         }),
                                "settings_about"));
    }
    std::vector<const SettingsGroup*> plain;
    for (const SettingsGroup& group : state->groups) {
        if (!group_visible(group)) continue;
        if (group.featured) {
            items.push_back(group_nav_row(state, group));
        } else {
            plain.push_back(&group);
        }
    }
    if (plain.size() == 1 && !plain[0]->dynamic_sections) {
        for (const SettingsSection& section : plain[0]->sections) {
            if (std::optional<BoxedPiece> piece = section_piece(state, section)) items.push_back(std::move(*piece));
        }
        if (plain[0]->content) items.push_back((*plain[0]->content)());
    } else if (!plain.empty()) {
        std::vector<BoxedPiece> rows;
        for (const SettingsGroup* group : plain) rows.push_back(group_nav_row(state, *group));
        items.push_back(vstack(8, std::move(rows)));
    }
    return with_id(vstack(16, std::move(items)), "settings_root");
}

}  // namespace

BoxedPiece settings_root(const std::shared_ptr<SettingsState>& state, bool with_done) {
    // The path's pages are pushed over the root list by the navigation stack, which also answers
    // the routes below the settings.
    return with_id(
        qel_pieces::make_piece([state, with_done](const NodeId& parent) {
            if (with_done) {
                // The Done button sits in the settings window's bar and closes that window.
                qel_pieces::toolbar::ToolbarItem done = qel_pieces::toolbar::button(
                    "settings_done", qel_pieces::text_from_localized(qel_localization_ui::settings_done_text()));
                done.action = close_window_action("qel.preferences");
                qel_pieces::toolbar::mount_toolbar(std::nullopt, qel_pieces::one_item_vec(std::move(done)));
            }
            std::weak_ptr<SettingsState> weak = state;
            qel_pieces::nav::NavStackSpec spec(
                state->path, std::make_shared<const std::function<BoxedPiece()>>([weak]() -> BoxedPiece {
                    std::shared_ptr<SettingsState> live = weak.lock();
                    return live ? settings_root_list(live) : empty_piece();
                }));
            spec = std::move(spec).with_title(qel_pieces::text_clone(state->title)).with_page_content(state);
            spec.page_title = std::make_shared<const std::function<std::string(const qel_pieces::nav::PageKey&)>>(
                [](const qel_pieces::nav::PageKey& key) { return about_link_title(key); });
            return qel_pieces::nav::build_nav_stack(std::move(spec), parent);
        }),
        "settings_stack");
}

}  // namespace qel_piece_settings

namespace qel_pieces::nav {

NavStackSpec NavStackSpec::with_title(Text text) && {
    title = std::move(text);
    return std::move(*this);
}

NavStackSpec NavStackSpec::with_localized_title(qel_localization_ui::LocalizedText key) && {
    title = qel_localization_ui::text_from_localized(std::move(key));
    return std::move(*this);
}

NavStackSpec NavStackSpec::with_page_content(std::shared_ptr<qel_piece_settings::SettingsState> state) && {
    // Weak: the settings state owns the stack through its window.
    std::weak_ptr<qel_piece_settings::SettingsState> weak = state;
    page_content =
        std::make_shared<const std::function<BoxedPiece(const PageKey&)>>([weak](const PageKey& key) -> BoxedPiece {
            std::shared_ptr<qel_piece_settings::SettingsState> live = weak.lock();
            return live ? qel_piece_settings::detail_page(live, key) : qel_piece_settings::empty_piece();
        });
    return std::move(*this);
}

}  // namespace qel_pieces::nav
