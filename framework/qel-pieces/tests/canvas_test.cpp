#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "qel_core/environment/ambient.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace {

using qel_core::NodeId;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;
using qel_test::with_tree;
namespace canvas = qel_pieces::canvas;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

qel_core::NativeEvent size_event(double width, double height) {
    return {qel_core::EventKind::SizeChanged, qel_core::event::Pair{width, height}};
}

const canvas::DrawCommands& sent(const RecordingTree& recording, NodeId node) {
    const canvas::DrawCommands* list = recording.at(node).draw_commands.get_if<canvas::DrawCommands>();
    EXPECT_NE(list, nullptr);
    static const canvas::DrawCommands empty;
    return list != nullptr ? *list : empty;
}

canvas::Canvas canvas_of(canvas::DrawFunction draw) {
    canvas::Canvas result;
    result.draw = std::move(draw);
    return result;
}

double fill_rect_width(const canvas::DrawCommand& command) {
    return std::get<canvas::Rect>(command.get_if<canvas::Fill>()->shape.payload).width;
}

// Painter -----------------------------------------------------------------------------------------

TEST(CanvasPainter, ImageOpacityIsClampedAndSourceKept) {
    on_fresh_thread([] {
        qel_core::image::Image image(77, {});
        canvas::Rect destination{0, 0, 10, 10};
        struct Case {
            double opacity;
            double stored;
        };
        for (Case c : {Case{1.7, 1.0}, Case{-0.2, 0.0}, Case{0.25, 0.25}}) {
            canvas::Painter painter;
            canvas::draw_image_alpha(painter, image, destination, c.opacity);
            canvas::draw_image_part_alpha(painter, image, {1, 2, 3, 4}, destination, c.opacity);
            ASSERT_EQ(painter.commands.size(), 2u);
            const auto* whole = painter.commands[0].get_if<canvas::DrawImage>();
            const auto* part = painter.commands[1].get_if<canvas::DrawImage>();
            ASSERT_TRUE(whole && part);
            EXPECT_EQ(whole->opacity, c.stored);
            EXPECT_EQ(part->opacity, c.stored);
            EXPECT_EQ(whole->source, std::nullopt);
            EXPECT_EQ(part->source, (canvas::Rect{1, 2, 3, 4}));
            EXPECT_EQ(whole->image_id, 77u);
        }
        canvas::Painter painter;
        canvas::draw_image(painter, image, destination);
        canvas::draw_image_part(painter, image, {0, 0, 5, 5}, destination);
        EXPECT_EQ(painter.commands[0].get_if<canvas::DrawImage>()->opacity, 1.0);
        EXPECT_EQ(painter.commands[1].get_if<canvas::DrawImage>()->opacity, 1.0);
    });
}

TEST(CanvasPainter, ThemedColoursAreResolvedLiteralsKept) {
    on_fresh_thread([] {
        RecordingTree::install();
        canvas::Painter painter;
        canvas::Rgba red{1, 0, 0, 1};
        canvas::fill(painter, canvas::Shape::rect(0, 0, 1, 1), red);
        canvas::stroke(painter, canvas::Shape::line(0, 0, 1, 1), canvas::Color::role(canvas::ThemeRole::Accent, 0.5),
                       canvas::StrokeStyle{});
        canvas::repeat(painter, canvas::Shape::ellipse(0, 0, 2, 2), {{1, 1}, {2, 2}}, std::nullopt,
                       canvas::Color::light_dark(red, {0, 0, 1, 1}));
        canvas::CanvasTextStyle style;
        style.color = canvas::Color::role(canvas::ThemeRole::Text);
        style.family = "Serif";
        style.weight = canvas::FontWeight::Bold;
        style.horizontal_alignment = canvas::HorizontalTextAlignment::Center;
        style.vertical_alignment = canvas::VerticalTextAlignment::Baseline;
        style.size = 20;
        canvas::draw_text(painter, "Go", style, 3, 4);
        canvas::shadow(painter, canvas::Color::role(canvas::ThemeRole::Accent), 2, 1, 1);
        canvas::blend(painter, canvas::BlendMode::DestinationOut);

        canvas::Theme theme = qel_core::theme();
        ASSERT_EQ(painter.commands.size(), 6u);
        EXPECT_EQ(painter.commands[0].get_if<canvas::Fill>()->paint, canvas::Paint(red));
        canvas::Rgba accent = theme.role(canvas::ThemeRole::Accent);
        accent.alpha = 0.5;
        EXPECT_EQ(painter.commands[1].get_if<canvas::Stroke>()->paint, canvas::Paint(accent));
        EXPECT_EQ(painter.commands[2].repeat()->paint, canvas::Paint(theme.dark ? canvas::Rgba{0, 0, 1, 1} : red));
        const auto* text = painter.commands[3].get_if<canvas::DrawText>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, "Go");
        EXPECT_EQ(text->color, theme.role(canvas::ThemeRole::Text));
        EXPECT_EQ(text->family, std::optional<std::string>("Serif"));
        EXPECT_EQ(text->weight, canvas::FontWeight::Bold);
        EXPECT_EQ(text->size, 20);
        EXPECT_EQ(text->horizontal_alignment, canvas::HorizontalTextAlignment::Center);
        EXPECT_EQ(text->vertical_alignment, canvas::VerticalTextAlignment::Baseline);
        EXPECT_EQ(text->x, 3);
        EXPECT_EQ(text->y, 4);
        // The shadow keeps its colour for the backend to resolve.
        EXPECT_EQ(painter.commands[4].get_if<canvas::Shadow>()->color,
                  std::optional(canvas::Color::role(canvas::ThemeRole::Accent)));
        EXPECT_EQ(painter.commands[5].get_if<canvas::Blend>()->mode, canvas::BlendMode::DestinationOut);
    });
}

// Games build their colour tables at compile time from these.
constexpr canvas::Rgba kTableColour = canvas::rgb(255, 51, 0, 0.5);
static_assert(kTableColour.red == 1.0 && kTableColour.green == 0.2 && kTableColour.alpha == 0.5);

TEST(CanvasColours, ChannelsAlphaAndFading) {
    const struct {
        canvas::Rgba got;
        canvas::Rgba want;
    } cases[] = {
        {canvas::rgb(0, 128, 255), {0, 128 / 255.0, 1, 1}},
        {canvas::rgb(10, 20, 30, 0.25), {10 / 255.0, 20 / 255.0, 30 / 255.0, 0.25}},
        // Out-of-range channels are not clamped: the list carries what the caller wrote.
        {canvas::rgb(-51, 510, 0), {-0.2, 2, 0, 1}},
        // with_alpha replaces the alpha, faded scales the colour's own.
        {canvas::with_alpha({0.1, 0.2, 0.3, 0.5}, 0.8), {0.1, 0.2, 0.3, 0.8}},
        {canvas::faded({0.1, 0.2, 0.3, 0.5}, 0.8), {0.1, 0.2, 0.3, 0.4}},
        {canvas::faded({0.1, 0.2, 0.3, 1}, 0), {0.1, 0.2, 0.3, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got.red, c.want.red);
        EXPECT_EQ(c.got.green, c.want.green);
        EXPECT_EQ(c.got.blue, c.want.blue);
        EXPECT_EQ(c.got.alpha, c.want.alpha);
    }
}

TEST(CanvasStrokes, OneWidthKeepsTheNeutralStyleUnlessCapsAndJoinsAreNamed) {
    const canvas::StrokeStyle plain = canvas::stroke_style(2.5);
    EXPECT_EQ(plain.width, 2.5);
    EXPECT_TRUE(plain.is_neutral()) << "solid, miter limit 10, butt caps, miter joins";

    const canvas::StrokeStyle round = canvas::stroke_style(3, canvas::LineCap::Round, canvas::LineJoin::Round);
    canvas::StrokeStyle want;
    want.width = 3;
    want.cap = canvas::LineCap::Round;
    want.join = canvas::LineJoin::Round;
    EXPECT_EQ(round, want);
}

// Canvas piece ------------------------------------------------------------------------------------

TEST(CanvasPiece, UnchangedListIsSentOnceHoweverOftenItsSignalsChange) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::Signal<int> tick{0};
        qel_reactive::Signal<double> width{1.0};
        int runs = 0;
        NodeId node = canvas::mount(
            canvas_of([&](canvas::Painter& painter, double, double) {
                ++runs;
                tick.get();
                // A NaN coordinate: identical lists still compare equal.
                canvas::fill(painter, canvas::Shape::rect(kNaN, 0, width.get(), 1), canvas::Rgba{0, 0, 0, 1});
            }),
            root);
        EXPECT_EQ(recording.at(node).kind, "qel.canvas");
        EXPECT_EQ(recording.at(node).draw_count, 1u);
        for (int i = 1; i <= 5; ++i) {
            tick.set(i);
            qel_reactive::flush_now();
        }
        EXPECT_EQ(runs, 6);
        EXPECT_EQ(recording.at(node).draw_count, 1u);

        width.set(2.0);
        qel_reactive::flush_now();
        EXPECT_EQ(recording.at(node).draw_count, 2u);
        ASSERT_EQ(sent(recording, node).size(), 1u);
        EXPECT_EQ(fill_rect_width(sent(recording, node)[0]), 2.0);
    });
}

TEST(CanvasPiece, EmptyListIsSentOnMountAndSizeIsZeroWithoutFrame) {
    with_tree([](RecordingTree& recording, NodeId root) {
        std::vector<std::pair<double, double>> sizes;
        NodeId node = canvas::mount(
            canvas_of([&](canvas::Painter&, double width, double height) { sizes.emplace_back(width, height); }), root);
        EXPECT_EQ(recording.at(node).draw_count, 1u);
        EXPECT_TRUE(sent(recording, node).empty());
        EXPECT_EQ(sizes, (std::vector<std::pair<double, double>>{{0, 0}}));
    });
}

TEST(CanvasPiece, RedrawsOncePerSizeChangeAndSendsOnlyWhatChanged) {
    with_tree([](RecordingTree& recording, NodeId root) {
        std::vector<double> widths;
        NodeId sized =
            canvas::mount(canvas_of([&](canvas::Painter& painter, double width, double height) {
                              widths.push_back(width);
                              canvas::fill(painter, canvas::Shape::rect(0, 0, width, height), canvas::Rgba{1, 1, 1, 1});
                          }),
                          root);
        int fixed_runs = 0;
        NodeId fixed =
            canvas::mount(canvas_of([&](canvas::Painter& painter, double, double) {
                              ++fixed_runs;
                              canvas::fill(painter, canvas::Shape::rect(0, 0, 5, 5), canvas::Rgba{1, 1, 1, 1});
                          }),
                          root);
        for (double width : {100.0, 200.0}) {
            recording.set_frame(sized, {0, 0, width, 50});
            recording.set_frame(fixed, {0, 0, width, 50});
            recording.dispatch(sized, size_event(width, 50));
            recording.dispatch(fixed, size_event(width, 50));
        }
        EXPECT_EQ(widths, (std::vector<double>{0, 100, 200}));
        EXPECT_EQ(recording.at(sized).draw_count, 3u);
        EXPECT_EQ(fill_rect_width(sent(recording, sized)[0]), 200);
        // The closure ran for every size, but its list never changed.
        EXPECT_EQ(fixed_runs, 3);
        EXPECT_EQ(recording.at(fixed).draw_count, 1u);

        // Other events do not redraw.
        recording.dispatch(sized, qel_core::NativeEvent::tap(1, 1));
        EXPECT_EQ(widths.size(), 3u);
    });
}

TEST(CanvasPiece, DisposedOwnerIgnoresSizeEvents) {
    with_tree([](RecordingTree& recording, NodeId root) {
        int runs = 0;
        qel_reactive::OwnerKey screen = qel_reactive::create_child_owner();
        NodeId node = qel_reactive::with_owner(
            screen, [&] { return canvas::mount(canvas_of([&](canvas::Painter&, double, double) { ++runs; }), root); });
        qel_reactive::dispose_owner(screen);
        recording.set_frame(node, {0, 0, 10, 10});
        recording.dispatch(node, size_event(10, 10));
        EXPECT_EQ(runs, 1);
    });
}

TEST(CanvasPiece, ThemeChangeRedrawsThemedPaints) {
    with_tree([](RecordingTree& recording, NodeId root) {
        NodeId node = canvas::mount(canvas_of([](canvas::Painter& painter, double, double) {
                                        canvas::fill(painter, canvas::Shape::rect(0, 0, 1, 1),
                                                     canvas::Color::light_dark({1, 1, 1, 1}, {0, 0, 0, 1}));
                                    }),
                                    root);
        EXPECT_EQ(sent(recording, node)[0].get_if<canvas::Fill>()->paint, canvas::Paint(canvas::Rgba{1, 1, 1, 1}));
        recording.dark = true;
        qel_core::refresh_appearance();
        qel_reactive::flush_now();
        EXPECT_EQ(recording.at(node).draw_count, 2u);
        EXPECT_EQ(sent(recording, node)[0].get_if<canvas::Fill>()->paint, canvas::Paint(canvas::Rgba{0, 0, 0, 1}));
    });
}

TEST(CanvasPiece, PieceRunsMountCallbacksWithTheNode) {
    with_tree([](RecordingTree& recording, NodeId root) {
        std::optional<NodeId> seen;
        canvas::Canvas piece = canvas_of([](canvas::Painter&, double, double) {});
        piece.on_mount.emplace_back([&](NodeId node) { seen = node; });
        NodeId node = qel_pieces::build(canvas::canvas_piece(std::move(piece)), root);
        EXPECT_EQ(seen, std::optional(node));
        EXPECT_EQ(recording.children_of(root), std::vector<NodeId>{node});
    });
}

}  // namespace
