#include "qel_piece_settings/sidebar_regions.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "qel_core/tree/ops.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_pieces/containers.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/image.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_pieces/structure.hpp"
#include "qel_pieces/text.hpp"
#include "qel_reactive/runtime.hpp"
#include "sidebar_follow.hpp"

namespace qel_pieces::nav {

namespace {

using qel_piece_settings::RowStateRequest;
using RowSignal = qel_reactive::Signal<ListRowView>;

const std::optional<std::string>& row_image_text(const ListRowView& row, RowImage which) {
    return which == RowImage::Icon ? row.icon : row.badge;
}

const std::optional<qel_spec::Rgba>& row_image_tint(const ListRowView& row, RowImage which) {
    return which == RowImage::Icon ? row.icon_tint : row.badge_tint;
}

// A row without a tint of its own draws in the theme's text colour, as its title does.
qel_pieces::canvas::Color row_mark_colour(const std::optional<qel_spec::Rgba>& tint) {
    if (tint) return qel_pieces::canvas::Color::literal(*tint);
    return qel_pieces::canvas::Color::role(qel_draw::canvas::ThemeRole::Text);
}

// An image recoloured by the row's tint when it has one; otherwise left as it is.
qel_pieces::canvas::Color row_image_colour(const std::optional<qel_spec::Rgba>& tint) {
    return tint ? qel_pieces::canvas::Color::literal(*tint) : qel_pieces::canvas::Color();
}

// The image flags the backend reads: contained in its frame, recoloured by a visible colour, and
// for a symbolic icon, drawn in the theme's colour while it has no tint of its own.
std::array<std::uint8_t, 3> row_image_flags(RowImageForm form) {
    return {0, 1, static_cast<std::uint8_t>(form == RowImageForm::Symbolic ? 1 : 0)};
}

// The piece inside a fixed square frame.
NodeId mount_in_mark_frame(const NodeId& parent, ChildBuilder content) {
    return decorators::frame(decorators::FrameDecorator{std::optional<double>(kRowMarkSize),
                                                        std::optional<double>(kRowMarkSize), std::move(content)},
                             parent);
}

ChildBuilder region_builder(BoxedPiece piece) { return ChildBuilder(std::move(piece)); }

// A container of pieces side by side, `spacing` apart.
BoxedPiece region_row_stack(double spacing, std::vector<BoxedPiece> children) {
    return make_piece([spacing, children = std::move(children)](const NodeId& parent) mutable {
        containers::StackOptions options;
        options.spacing = spacing;
        options.axis = containers::Axis::Horizontal;
        options.alignment = containers::CrossAlignment::Center;
        NodeId element = qel_core::tree::mount_element_with_layout(parent, "qel.container",
                                                                   qel_core::AnyValue(decorators::ContainerProps{}),
                                                                   containers::stack_layout(options), {}, false);
        for (BoxedPiece& child : children) {
            if (child) build(std::move(child), element);
        }
        return element;
    });
}

BoxedPiece conditional_piece(std::function<bool()> condition, std::function<BoxedPiece()> then_branch,
                             std::function<BoxedPiece()> else_branch) {
    structure::ConditionalRegion region;
    region.condition = std::make_shared<const std::function<bool()>>(std::move(condition));
    region.then_branch = std::make_shared<const std::function<ChildBuilder()>>(
        [then_branch = std::move(then_branch)] { return region_builder(then_branch()); });
    if (else_branch) {
        region.else_branch = std::make_shared<const std::function<ChildBuilder()>>(
            [else_branch = std::move(else_branch)] { return region_builder(else_branch()); });
    }
    return make_piece([region = std::move(region)](const NodeId& parent) mutable {
        return structure::mount_dynamic(std::move(region), parent);
    });
}

BoxedPiece row_label_piece(Text text, qel_spec::TextStyleKind font, bool dim) {
    leaves::Label label(std::move(text));
    label.style.font = font;
    label.wrap = false;
    label.dim = dim;
    return make_piece([label = std::move(label)](const NodeId& parent) mutable {
        return leaves::mount_label(std::move(label), parent);
    });
}

}  // namespace

const RowStateRequest* row_state_request(const std::vector<RowStateRequest>& requests, const ListRowView& row) {
    if (!row.row_id) return nullptr;
    for (const RowStateRequest& request : requests) {
        if (text_get(request.name) == *row.row_id) return &request;
    }
    return nullptr;
}

void draw_row_progress_ring(qel_pieces::canvas::Painter& painter, double fraction,
                            const qel_pieces::canvas::Color& tint, double width, double height) {
    const double shown = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    constexpr double kStroke = 2.0;
    // Inset by half the stroke, so the ring stays inside the canvas.
    const double inset = kStroke / 2;
    qel_pieces::canvas::StrokeStyle style;
    style.width = kStroke;
    qel_pieces::canvas::stroke(
        painter,
        qel_pieces::canvas::Shape::arc(-90.0, 360.0 * shown, inset, inset, std::max(width - kStroke, 0.0),
                                       std::max(height - kStroke, 0.0)),
        tint, style);
}

BoxedPiece row_icon_piece(RowSignal row, RowImage which, RowImageForm form) {
    return make_piece([row, which, form](const NodeId& parent) {
        return mount_in_mark_frame(parent, [row, which, form](const NodeId& at) {
            const std::optional<qel_spec::Rgba> tint = row_image_tint(row.get_untracked(), which);
            image::ImagePiece piece;
            piece.source = image::ImageSource::dynamic([row, which] {
                std::optional<std::string> text = row_image_text(row.get(), which);
                return text.value_or(std::string());
            });
            piece.color = row_image_colour(tint);
            piece.flags = row_image_flags(form);
            const NodeId image = image::mount_image(std::move(piece), at);
            // The tint is part of the image's props: a row that changes it sends them again.
            auto shown = std::make_shared<std::optional<qel_spec::Rgba>>(tint);
            qel_reactive::Effect([row, which, form, image, shown] {
                std::optional<qel_spec::Rgba> now = row_image_tint(row.get(), which);
                if (now == *shown) return;
                *shown = now;
                qel_reactive::untrack([&] {
                    image::ImageProps props;
                    props.source = image::ImageSource(row_image_text(row.get_untracked(), which).value_or(""));
                    props.color = row_image_colour(now);
                    props.flags = row_image_flags(form);
                    qel_core::tree::update_props(image, qel_core::AnyValue(std::move(props)), false);
                });
            });
            return image;
        });
    });
}

BoxedPiece row_image_region(RowSignal row, RowImage which) {
    return conditional_piece(
        [row, which] {
            std::optional<std::string> text = row_image_text(row.get(), which);
            return text && text->starts_with('/');
        },
        [row, which] { return row_icon_piece(row, which, RowImageForm::File); },
        [row, which] { return row_icon_piece(row, which, RowImageForm::Symbolic); });
}

BoxedPiece row_state_region(RowSignal row, RowStatesSource states) {
    if (!states) return conditional_piece([] { return false; }, [] { return BoxedPiece(); }, nullptr);
    auto named = [row, states] { return row_state_request((*states)(), row.get()) != nullptr; };
    auto known_fraction = [row, states] {
        const std::vector<RowStateRequest> requests = (*states)();
        const RowStateRequest* request = row_state_request(requests, row.get());
        return request != nullptr && request->present;
    };
    auto ring = [row, states] {
        canvas::Canvas canvas;
        canvas.draw = [row, states](canvas::Painter& painter, double width, double height) {
            const std::vector<RowStateRequest> requests = (*states)();
            const ListRowView now = row.get();
            const RowStateRequest* request = row_state_request(requests, now);
            const double fraction = request != nullptr ? request->fraction : 0.0;
            draw_row_progress_ring(painter, fraction, row_mark_colour(now.icon_tint), width, height);
        };
        return make_piece([canvas = std::move(canvas)](const NodeId& parent) mutable {
            return mount_in_mark_frame(parent, [canvas = std::move(canvas)](const NodeId& at) mutable {
                return canvas::mount(std::move(canvas), at);
            });
        });
    };
    auto spinner = [] {
        return make_piece([](const NodeId& parent) {
            return mount_in_mark_frame(parent, [](const NodeId& at) {
                leaves::Progress progress;
                progress.spinning = Source<bool>(true);
                return leaves::mount_progress(std::move(progress), at);
            });
        });
    };
    return conditional_piece(
        named, [known_fraction, ring, spinner] { return conditional_piece(known_fraction, ring, spinner); }, nullptr);
}

BoxedPiece two_line_row(RowSignal row, RowStatesSource states) {
    std::vector<BoxedPiece> texts;
    // Body text over the smaller label text, as the other two-line rows of the settings.
    texts.push_back(
        row_label_piece(Text::dynamic([row] { return row.get().title; }), qel_spec::TextStyleKind::Body, false));
    texts.push_back(row_label_piece(Text::dynamic([row] { return row.get().subtitle.value_or(std::string()); }),
                                    qel_spec::TextStyleKind::Label, true));
    BoxedPiece text_column = make_piece([texts = std::move(texts)](const NodeId& parent) mutable {
        containers::StackOptions options;
        options.spacing = 0;
        NodeId element = qel_core::tree::mount_element_with_layout(parent, "qel.container",
                                                                   qel_core::AnyValue(decorators::ContainerProps{}),
                                                                   containers::stack_layout(options), {}, false);
        for (BoxedPiece& child : texts) build(std::move(child), element);
        return element;
    });
    std::vector<BoxedPiece> parts;
    parts.push_back(std::move(text_column));
    parts.push_back(conditional_piece([row] { return row.get().icon.has_value(); },
                                      [row, states] {
                                          std::vector<BoxedPiece> accessory;
                                          accessory.push_back(row_image_region(row, RowImage::Icon));
                                          accessory.push_back(row_state_region(row, states));
                                          return region_row_stack(4, std::move(accessory));
                                      },
                                      nullptr));
    parts.push_back(conditional_piece([row] { return row.get().badge.has_value(); },
                                      [row] { return row_image_region(row, RowImage::Badge); }, nullptr));
    return region_row_stack(8, std::move(parts));
}

LayoutSizeClasses layout_size_classes(qel_core::ambient::SizeClasses classes) {
    using qel_core::ambient::HeightClass;
    using qel_core::ambient::WidthClass;
    if (!classes.known()) return {};
    return {classes.width_class == WidthClass::Compact ? SizeClass::Compact : SizeClass::Regular,
            classes.height_class == HeightClass::Compact ? SizeClass::Compact : SizeClass::Regular};
}

// --- followers of the sidebar ---------------------------------------------------------------------

void follow_row_states(NodeId menu, RowStatesSource states, qel_reactive::Signal<std::uint64_t> revision,
                       std::function<std::vector<std::string>()> row_ids) {
    if (!states) return;
    struct Sent {
        std::uint64_t revision = 0;
        std::vector<qel_piece_settings::RowState> states;
    };
    auto sent = std::make_shared<std::optional<Sent>>();
    qel_reactive::Effect([menu, states, revision, row_ids = std::move(row_ids), sent] {
        const std::uint64_t now = revision.get();
        const std::vector<qel_piece_settings::RowStateRequest> requests = (*states)();
        std::vector<Text> ids;
        for (std::string& id : qel_reactive::untrack([&] { return row_ids(); })) ids.emplace_back(std::move(id));
        std::vector<qel_piece_settings::RowState> mapped = qel_piece_settings::nav_row_states(requests, ids);
        if (*sent && (*sent)->revision == now && (*sent)->states == mapped) return;
        qel_reactive::untrack(
            [&] { qel_core::tree::update_props(menu, qel_core::AnyValue(NavMenuRowStates{mapped}), false); });
        *sent = Sent{now, std::move(mapped)};
    });
}

void follow_layout_mode(LayoutInput input, NodeId window, NodeId nav, NavMode initial,
                        std::function<void(NavMode)> apply) {
    auto applied = std::make_shared<NavMode>(initial);
    qel_reactive::Effect([input, window, nav, applied, apply = std::move(apply)]() mutable {
        input.size_classes = layout_size_classes(qel_core::ambient::size_classes(window));
        const NavMode mode = choose_layout(input).mode;
        if (mode == *applied) return;
        *applied = mode;
        qel_reactive::untrack([&] {
            qel_core::tree::update_props(nav, qel_core::AnyValue(NavModeUpdate{mode}), true);
            if (apply) apply(mode);
        });
    });
}

SidebarColumn mount_sidebar_column(const NodeId& page, const std::shared_ptr<const std::function<BoxedPiece()>>& header,
                                   const std::shared_ptr<const std::function<BoxedPiece()>>& footer) {
    auto column_stack = [](const NodeId& parent) {
        containers::StackOptions options;
        options.spacing = 4;
        return qel_core::tree::mount_element_with_layout(parent, "qel.container",
                                                         qel_core::AnyValue(decorators::ContainerProps{}),
                                                         containers::stack_layout(options), {}, false);
    };
    const NodeId outer = footer ? column_stack(page) : page;
    const NodeId column = column_stack(outer);
    if (header && *header) build((*header)(), column);
    SidebarColumn result{column, nullptr};
    if (footer && *footer) {
        result.finish = [footer, outer] { build((*footer)(), outer); };
    }
    return result;
}

}  // namespace qel_pieces::nav
