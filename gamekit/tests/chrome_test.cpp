#include "gamekit/chrome.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "gamekit/decorate.hpp"
#include "gamekit/screen_hooks.hpp"
#include "gamekit/texts.hpp"
#include "piece_fixture.hpp"
#include "qel/panic.hpp"
#include "qel_core/tree/element_id.hpp"
#include "qel_core/layout/content.hpp"
#include "qel_core/layout/decorators.hpp"
#include "qel_core/layout/stack.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_pieces/container_props.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_spec/hooks.hpp"
#include "qel_test/fresh_thread.hpp"
#include "ui_loop.hpp"

namespace gamekit {
namespace {

using qel_core::NodeId;
using qel_test::on_fresh_thread;
using testing::plain;
using testing::Screen;
using testing::texts_of;
namespace canvas = qel_pieces::canvas;
namespace layout = qel_core::layout;
namespace leaves = qel_pieces::leaves;
using canvas::FontWeight;
using qel_spec::TextStyleKind;

constexpr Rgba kChromeWhite{1, 1, 1, 1};

std::string german(std::string_view key) { return plain(qel_localization::format_catalog(catalog(), "de", key, {})); }

// Counts calls of a close-game hook.
Hook counting_hook(int& calls) {
    return std::make_shared<const std::function<void()>>([&calls] { ++calls; });
}

Hook no_op_hook() {
    return std::make_shared<const std::function<void()>>([] {});
}

// Accent and contrast ------------------------------------------------------------------------------

TEST(ContrastColour, FollowsTheLumaOfTheAccent) {
    struct Case {
        const char* name;
        std::optional<Rgba> accent;
        double expected;  // 0 black, 1 white
    };
    const Case cases[] = {
        {"no accent", std::nullopt, 1},
        {"light paper (L about 0.97)", Rgba{0.98, 0.97, 0.94, 1}, 0},
        {"dark navy (L about 0.09)", Rgba{0.08, 0.08, 0.18, 1}, 1},
        {"exactly 0.5 stays white", Rgba{0.5, 0.5, 0.5, 1}, 1},
        {"pure green (L 0.7152)", Rgba{0, 1, 0, 1}, 0},
        {"pure red (L 0.2126)", Rgba{1, 0, 0, 1}, 1},
        {"the accent's alpha is ignored", Rgba{1, 1, 1, 0}, 0},
    };
    for (const Case& c : cases) {
        on_fresh_thread([&] {
            if (c.accent) set_accent(*c.accent);
            EXPECT_EQ(contrast_color(0.85), (Rgba{c.expected, c.expected, c.expected, 0.85})) << c.name;
            EXPECT_EQ(contrast_color(0.3).alpha, 0.3) << c.name;
        });
    }
}

TEST(Accent, LivesAsLongAsTheScopeThatSetItAndOnlyOnItsThread) {
    on_fresh_thread([] {
        qel_reactive::OwnerKey page = qel_reactive::create_child_owner();
        qel_reactive::with_owner(page, [] { set_accent({1, 1, 1, 1}); });
        EXPECT_EQ(contrast_color(1), (Rgba{0, 0, 0, 1}));
        on_fresh_thread([] { EXPECT_EQ(contrast_color(1), kChromeWhite); });
        qel_reactive::dispose_owner(page);
        EXPECT_EQ(contrast_color(1), kChromeWhite);
    });
}

TEST(Accent, EndOfAnOlderPageLeavesTheNewerAccent) {
    on_fresh_thread([] {
        qel_reactive::OwnerKey old_page = qel_reactive::create_child_owner();
        qel_reactive::OwnerKey new_page = qel_reactive::create_child_owner();
        qel_reactive::with_owner(old_page, [] { set_accent({0.1, 0.1, 0.1, 1}); });
        qel_reactive::with_owner(new_page, [] { set_accent({1, 1, 1, 1}); });
        qel_reactive::dispose_owner(old_page);
        EXPECT_EQ(contrast_color(1), (Rgba{0, 0, 0, 1}));
        qel_reactive::dispose_owner(new_page);
        EXPECT_EQ(contrast_color(1), kChromeWhite);
    });
}

// Text fitting -------------------------------------------------------------------------------------

TEST(FitFontSize, ShrinksLinearlyNeverGrowsNeverBelowOne) {
    struct Case {
        const char* name;
        double measured_at_20;
        double max_width;
        double expected;
    };
    const Case cases[] = {
        {"too wide by 2.5", 250, 100, 8},      {"fits", 80, 100, 20},
        {"exactly as wide", 100, 100, 20},     {"far too wide hits the floor", 2500, 100, 1},
        {"negative room", 10, -5, 1},          {"zero room", 10, 0, 1},
        {"no width keeps the size", 0, 0, 20}, {"negative width keeps the size", -30, 10, 20},
    };
    for (const Case& c : cases) {
        on_fresh_thread([&] {
            Screen screen;
            screen.recording.text_measurer = [&](const std::string&, const qel_core::TextStyle&, double size) {
                qel_core::TextMetrics metrics;
                metrics.width = c.measured_at_20 * size / 20;
                return std::optional(metrics);
            };
            EXPECT_DOUBLE_EQ(fit_font_size("Score", {}, 20, c.max_width), c.expected) << c.name;
        });
    }
}

TEST(ResolveText, ReadsOwnedAndDynamicTexts) {
    on_fresh_thread([] {
        Screen screen;
        EXPECT_EQ(resolve_text(qel_pieces::text_from_str("Best")), "Best");
        qel_pieces::Text localised = qel_pieces::text_from_localized(label_gk_done());
        EXPECT_EQ(resolve_text(localised), "Done");
        Screen::switch_locale("de");
        EXPECT_EQ(plain(resolve_text(localised)), german("gk_done"));
    });
}

// Leaving the game ---------------------------------------------------------------------------------

TEST(CloseGame, CallsTheInstalledHookOnlyWhileItsPageLives) {
    on_fresh_thread([] {
        close_game();  // nothing installed: nothing happens

        int calls = 0;
        qel_reactive::OwnerKey page = qel_reactive::create_child_owner();
        qel_reactive::with_owner(page, [&] { on_close_game(counting_hook(calls)); });
        close_game();
        close_game();
        EXPECT_EQ(calls, 2);

        qel_reactive::dispose_owner(page);
        close_game();
        EXPECT_EQ(calls, 2);
    });
}

TEST(CloseGame, HookMayClearOrReplaceItself) {
    on_fresh_thread([] {
        // The application's hook navigates home, which disposes the page and so clears the hook.
        qel_reactive::OwnerKey page = qel_reactive::create_child_owner();
        int closes = 0;
        qel_reactive::with_owner(page, [&] {
            on_close_game(std::make_shared<const std::function<void()>>([&closes, page] {
                ++closes;
                qel_reactive::dispose_owner(page);
            }));
        });
        close_game();
        close_game();
        EXPECT_EQ(closes, 1);

        int replacement_calls = 0;
        qel_reactive::OwnerKey next = qel_reactive::create_child_owner();
        qel_reactive::with_owner(next, [&] {
            on_close_game(std::make_shared<const std::function<void()>>(
                [&] { on_close_game(counting_hook(replacement_calls)); }));
        });
        close_game();
        EXPECT_EQ(replacement_calls, 0);
        close_game();
        EXPECT_EQ(replacement_calls, 1);
    });
}

TEST(CloseGame, EndOfAnOlderPageLeavesTheNewerHook) {
    on_fresh_thread([] {
        int old_calls = 0;
        int new_calls = 0;
        qel_reactive::OwnerKey old_page = qel_reactive::create_child_owner();
        qel_reactive::OwnerKey new_page = qel_reactive::create_child_owner();
        qel_reactive::with_owner(old_page, [&] { on_close_game(counting_hook(old_calls)); });
        qel_reactive::with_owner(new_page, [&] { on_close_game(counting_hook(new_calls)); });
        qel_reactive::dispose_owner(old_page);
        close_game();
        EXPECT_EQ(old_calls, 0);
        EXPECT_EQ(new_calls, 1);
    });
}

TEST(CloseGame, IdIsDeclaredForTheKit) {
    const auto& index = qel_core::element_id::declaration_index();
    ASSERT_TRUE(index.has_value()) << index.error();
    auto entry = std::find_if(index->begin(), index->end(), [](const auto& e) { return e.id == "close_game"; });
    ASSERT_NE(entry, index->end());
    EXPECT_EQ(entry->package, "gamekit");
    EXPECT_EQ(entry->version, "3.0.3");
    EXPECT_FALSE(entry->keyed);
}

// Close buttons ------------------------------------------------------------------------------------

TEST(CloseButton, IsA44SquareCanvasThatLeavesThroughTheHook) {
    on_fresh_thread([] {
        Screen screen;
        NodeId outer = screen.mount(chrome::close_button());
        auto frame = screen.layout_as<layout::FrameLayout>(outer);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->width, std::optional(44.0));
        EXPECT_EQ(frame->height, std::optional(44.0));

        NodeId button = screen.must_find(outer, "qel.canvas");
        EXPECT_EQ(screen.at(button).element_id, std::optional<std::string>("close_game"));
        EXPECT_EQ(screen.at(button).accessibility.label, std::optional<std::string>("Close Game"));
        // Announced as the button it is, as the pause control beside it.
        EXPECT_EQ(screen.at(button).accessibility.role_kind, qel_spec::AccessibleRole::Button);

        screen.tap(button);  // no hook: nothing happens

        int calls = 0;
        on_close_game(counting_hook(calls));
        screen.tap(button);
        EXPECT_EQ(calls, 1);

        Screen::switch_locale("de");
        EXPECT_EQ(plain(*screen.at(button).accessibility.label), german("gk_close"));
    });
}

// A drawn button takes only the keys that press it, so a card around it hears the rest (Escape);
// a drawn control that has key handling of its own keeps every key.
TEST(TapAction, ADrawnButtonLeavesTheKeysItDoesNotUse) {
    on_fresh_thread([] {
        Screen screen;
        NodeId button = screen.must_find(screen.mount(chrome::close_button()), "qel.canvas");
        EXPECT_TRUE(qel_spec::is_handler_node(button.to_u64()));
        EXPECT_EQ(qel_spec::key_use(button.to_u64()), qel_spec::KeyUse::Activation);

        auto keyed = qel_pieces::make_piece([](const NodeId& parent) {
            NodeId node = qel_pieces::build(decorate::canvas_of([](canvas::Painter&, double, double) {}), parent);
            qel_pieces::attach_handler(node, [](const qel_core::NativeEvent&) {});
            return node;
        });
        NodeId cell = screen.must_find(
            screen.mount(decorate::Decorated(std::move(keyed)).tap_action(no_op_hook()).boxed()), "qel.canvas");
        EXPECT_EQ(qel_spec::key_use(cell.to_u64()), qel_spec::KeyUse::Every);
    });
}

TEST(CloseButton, GlyphIsAGreyDiscWithACrossInTheContrastColour) {
    on_fresh_thread([] {
        Screen screen;
        for (double luma : {1.0, 0.0}) {
            set_accent({luma, luma, luma, 1});
            canvas::Painter painter;
            chrome::close_glyph(painter, 44, 44);
            ASSERT_EQ(painter.commands.size(), 3u);
            const auto* disc = painter.commands[0].get_if<canvas::Fill>();
            ASSERT_TRUE(disc);
            EXPECT_EQ(disc->shape, canvas::Shape::ellipse(22 - 17.6, 22 - 17.6, 35.2, 35.2));
            EXPECT_EQ(disc->paint, canvas::Paint(Rgba{0.5, 0.5, 0.55, 0.35}));
            double ink = luma > 0.5 ? 0 : 1;
            for (std::size_t i = 1; i < 3; ++i) {
                const auto* stroke = painter.commands[i].get_if<canvas::Stroke>();
                ASSERT_TRUE(stroke);
                EXPECT_DOUBLE_EQ(stroke->style.width, 0.12 * 1.2 * 17.6);  // 2.5344
                EXPECT_EQ(stroke->paint, canvas::Paint(Rgba{ink, ink, ink, 0.92}));
            }
        }
    });
}

TEST(CloseGameButton, FilledButtonCarriesTheCardsIdAndClosesTheGame) {
    on_fresh_thread([] {
        Screen screen;
        Rgba fill{0.9, 0.2, 0.2, 1};
        NodeId outer = screen.mount(chrome::close_game_button(fill, qel_pieces::ElementId::from_static("board_quit")));
        auto frame = screen.layout_as<layout::FrameLayout>(outer);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->width, std::optional(180.0));
        EXPECT_EQ(frame->height, std::nullopt);

        NodeId button = screen.must_find(outer, "qel.button");
        EXPECT_EQ(screen.at(button).element_id, std::optional<std::string>("board_quit"));
        const auto* props = screen.recording.props_as<leaves::ButtonProps>(button);
        ASSERT_TRUE(props);
        EXPECT_EQ(props->title, "Close Game");
        EXPECT_EQ(props->look, leaves::ButtonStyle::tinted(canvas::Color::literal(fill)));

        int calls = 0;
        on_close_game(counting_hook(calls));
        screen.recording.dispatch(button, qel_core::NativeEvent::simple(qel_core::EventKind::ButtonPressed));
        EXPECT_EQ(calls, 1);
    });
}

// Texts drawn on canvases --------------------------------------------------------------------------

TEST(FittedText, ShrinksToTheWidthCapsAtTheHeightAndDropsBelowTen) {
    struct Case {
        const char* name;
        double width;
        double height;
        std::optional<double> size;  // none: nothing drawn
    };
    // "Close Game" is 10 bytes, so 5 × size wide: 110 at size 22.
    const Case cases[] = {
        {"fits", 300, 33, 22},
        {"half the width", 55, 33, 11},
        {"shrunk below ten", 44, 33, std::nullopt},
        {"12 high caps at 9", 300, 12, std::nullopt},
        {"14 high caps at 10.5", 300, 14, 10.5},
        {"not laid out", 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        on_fresh_thread([&] {
            Screen screen;
            canvas::Painter painter;
            chrome::fitted_text(painter, c.width, c.height, label_gk_close(), 22, kChromeWhite, FontWeight::ExtraBold);
            auto texts = texts_of(painter.commands);
            if (!c.size) {
                EXPECT_TRUE(texts.empty()) << c.name;
                return;
            }
            ASSERT_EQ(texts.size(), 1u) << c.name;
            EXPECT_DOUBLE_EQ(texts[0]->size, *c.size) << c.name;
            EXPECT_EQ(texts[0]->text, "Close Game");
            EXPECT_EQ(texts[0]->x, c.width / 2);
            EXPECT_EQ(texts[0]->y, c.height / 2);
            EXPECT_EQ(texts[0]->weight, FontWeight::ExtraBold);
            EXPECT_EQ(texts[0]->horizontal_alignment, canvas::HorizontalTextAlignment::Center);
            EXPECT_EQ(texts[0]->vertical_alignment, canvas::VerticalTextAlignment::Middle);
        });
    }
}

TEST(StyledText, FramedOneAndAHalfSizesHighAndFollowsTheLanguage) {
    on_fresh_thread([] {
        Screen screen;
        NodeId outer = screen.mount(chrome::styled_text(label_gk_done(), FontWeight::ExtraBold, kChromeWhite, 22));
        auto frame = screen.layout_as<layout::FrameLayout>(outer);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->height, std::optional(33.0));
        EXPECT_EQ(frame->width, std::nullopt);

        NodeId text = screen.must_find(outer, "qel.canvas");
        EXPECT_EQ(screen.at(text).accessibility.label, std::optional<std::string>("Done"));
        screen.resize(text, 200, 33);
        canvas::DrawCommands english = screen.drawn(text);
        ASSERT_EQ(texts_of(english).size(), 1u);
        EXPECT_EQ(texts_of(english)[0]->text, "Done");
        EXPECT_EQ(texts_of(english)[0]->size, 22);

        Screen::switch_locale("de");
        canvas::DrawCommands translated = screen.drawn(text);
        ASSERT_EQ(texts_of(translated).size(), 1u);
        EXPECT_EQ(plain(texts_of(translated)[0]->text), german("gk_done"));
        EXPECT_EQ(plain(*screen.at(text).accessibility.label), german("gk_done"));
    });
}

TEST(AccentCaption, TakesItsColourWhenBuiltAndShrinksWithoutMinimum) {
    on_fresh_thread([] {
        Screen screen;
        qel_reactive::OwnerKey page = qel_reactive::create_child_owner();
        qel_reactive::with_owner(page, [] { set_accent({0.98, 0.97, 0.94, 1}); });
        NodeId outer = screen.mount(chrome::accent_caption(label_gk_best()));
        qel_reactive::dispose_owner(page);  // the accent is gone; the caption keeps its colour

        auto min_width = screen.layout_as<layout::MinWidthLayout>(outer);
        ASSERT_TRUE(min_width);
        EXPECT_EQ(min_width->min, 64);
        NodeId expand = screen.only_child(outer);
        ASSERT_TRUE(screen.layout_as<layout::ExpandLayout>(expand));
        auto frame = screen.layout_as<layout::FrameLayout>(screen.only_child(expand));
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->height, std::optional(13.8));

        NodeId caption = screen.must_find(outer, "qel.canvas");
        screen.resize(caption, 10, 13.8);  // "Best" at 12 is 24 wide: shrunk to 5
        canvas::DrawCommands commands = screen.drawn(caption);
        auto texts = texts_of(commands);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_DOUBLE_EQ(texts[0]->size, 5);
        EXPECT_EQ(texts[0]->weight, FontWeight::Normal);
        EXPECT_EQ(texts[0]->color, (Rgba{0, 0, 0, 0.55}));
    });
}

// Labels -------------------------------------------------------------------------------------------

TEST(ChromeLabels, UseTheirKindWeightAlignmentAndColour) {
    on_fresh_thread([] {
        Screen screen;
        struct Case {
            const char* name;
            qel_pieces::BoxedPiece piece;
            TextStyleKind kind;
            FontWeight weight;
            leaves::TextAlignment alignment;
            Rgba colour;
            bool wraps;
        };
        Rgba gold{1, 0.8, 0.2, 1};
        std::vector<Case> cases;
        cases.push_back({"heading", chrome::heading(label_gk_paused(), gold), TextStyleKind::Display, FontWeight::Black,
                         leaves::TextAlignment::Center, gold, true});
        cases.push_back({"section label",
                         chrome::section_label(label_gk_data()),
                         TextStyleKind::Label,
                         FontWeight::SemiBold,
                         leaves::TextAlignment::Leading,
                         {1, 1, 1, 0.55},
                         false});
        for (Case& c : cases) {
            NodeId node = screen.mount(std::move(c.piece));
            const auto* props = screen.recording.props_as<leaves::LabelProps>(node);
            ASSERT_TRUE(props) << c.name;
            EXPECT_EQ(props->style.font, c.kind) << c.name;
            EXPECT_EQ(props->style.weight, c.weight) << c.name;
            EXPECT_EQ(props->alignment, c.alignment) << c.name;
            EXPECT_EQ(props->colour, std::optional(canvas::Color::literal(c.colour))) << c.name;
            EXPECT_EQ(props->dim, 0) << c.name;
            EXPECT_EQ(props->wrap, c.wraps ? 1 : 0) << c.name;
        }
    });
}

TEST(SettingRow, LabelFillsTheRowBeforeTheControlAtMost300Wide) {
    on_fresh_thread([] {
        Screen screen;
        NodeId outer =
            screen.mount(chrome::setting_row(label_gk_sounds(), qel_pieces::make_piece([](const NodeId& parent) {
                                                 return qel_core::tree::mount_element(parent, "qel.toggle", {}, {});
                                             })));
        auto limit = screen.layout_as<layout::MaxWidthLayout>(outer);
        ASSERT_TRUE(limit);
        EXPECT_EQ(limit->max, 300);
        NodeId expand = screen.only_child(outer);
        EXPECT_TRUE(screen.at(expand).hints.fill_width);
        NodeId row = screen.only_child(expand);
        auto stack = screen.layout_as<layout::StackLayout>(row);
        ASSERT_TRUE(stack);
        EXPECT_TRUE(stack->horizontal);
        EXPECT_EQ(stack->cross_alignment, layout::CrossAlignment::Center);

        std::vector<NodeId> cells = screen.children(row);
        ASSERT_EQ(cells.size(), 2u);
        EXPECT_TRUE(screen.at(cells[0]).hints.fill_width);
        NodeId text = screen.only_child(cells[0]);
        const auto* props = screen.recording.props_as<leaves::LabelProps>(text);
        ASSERT_TRUE(props);
        EXPECT_EQ(props->text, "Sounds");
        EXPECT_EQ(props->style.font, TextStyleKind::Body);
        EXPECT_EQ(props->colour, std::optional(canvas::Color::literal({1, 1, 1, 0.85})));
        EXPECT_EQ(screen.at(cells[1]).kind, "qel.toggle");

        Screen::switch_locale("de");
        const auto& updates = screen.at(text).updates;
        ASSERT_FALSE(updates.empty());
        const auto* update = updates.back().get_if<leaves::LabelUpdate>();
        ASSERT_TRUE(update);
        ASSERT_TRUE(std::holds_alternative<leaves::LabelUpdate::TextOnly>(update->change));
        EXPECT_EQ(plain(std::get<leaves::LabelUpdate::TextOnly>(update->change).text), german("gk_sounds"));
    });
}

// Bars, rows and the screen ------------------------------------------------------------------------

TEST(TopBar, CloseTitleAndPauseButtonWithTheGamesIdAndAction) {
    on_fresh_thread([] {
        Screen screen;
        int pauses = 0;
        NodeId outer = screen.mount(
            chrome::top_bar(label_gk_settings(), qel_pieces::ElementId::from_static("tf_pause"), [&] { ++pauses; }));
        auto padding = screen.layout_as<layout::PaddingLayout>(outer);
        ASSERT_TRUE(padding);
        EXPECT_EQ(padding->insets, (layout::EdgeInsets{0, 8, 0, 8}));
        std::vector<NodeId> parts = screen.children(screen.only_child(outer));
        ASSERT_EQ(parts.size(), 3u);

        NodeId close = screen.must_find(parts[0], "qel.canvas");
        EXPECT_EQ(screen.at(close).element_id, std::optional<std::string>("close_game"));
        EXPECT_TRUE(screen.at(parts[1]).hints.fill_width);
        auto pause_frame = screen.layout_as<layout::FrameLayout>(parts[2]);
        ASSERT_TRUE(pause_frame);
        EXPECT_EQ(pause_frame->width, std::optional(44.0));
        EXPECT_EQ(pause_frame->height, std::optional(44.0));

        NodeId pause = screen.must_find(parts[2], "qel.canvas");
        EXPECT_EQ(screen.at(pause).element_id, std::optional<std::string>("tf_pause"));
        EXPECT_EQ(screen.at(pause).accessibility.label, std::optional<std::string>("Pause"));
        EXPECT_EQ(screen.at(close).accessibility.role_kind, qel_spec::AccessibleRole::Button);
        EXPECT_EQ(screen.at(pause).accessibility.role_kind, qel_spec::AccessibleRole::Button);
        screen.tap(pause);
        EXPECT_EQ(pauses, 1);

        // The glyph takes the accent current at each draw.
        set_accent({1, 1, 1, 1});
        screen.resize(pause, 44, 44);
        canvas::DrawCommands glyph = screen.drawn(pause);
        ASSERT_EQ(glyph.size(), 3u);
        const auto* ring = glyph[0].get_if<canvas::Stroke>();
        ASSERT_TRUE(ring);
        EXPECT_EQ(ring->paint, canvas::Paint(Rgba{0, 0, 0, 0.7}));
        EXPECT_EQ(ring->shape, canvas::Shape::ellipse(10, 10, 24, 24));

        // The title is drawn at weight 7, size 22, in white at 0.85 (no accent when it was built).
        NodeId title = screen.must_find(parts[1], "qel.canvas");
        screen.resize(title, 200, 33);
        canvas::DrawCommands commands = screen.drawn(title);
        auto texts = texts_of(commands);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->text, "Settings");
        EXPECT_EQ(texts[0]->color, (Rgba{1, 1, 1, 0.85}));
        EXPECT_EQ(texts[0]->weight, FontWeight::ExtraBold);
    });
}

TEST(TitleBar, HasASpacerInsteadOfThePauseButton) {
    on_fresh_thread([] {
        Screen screen;
        NodeId outer = screen.mount(chrome::title_bar(label_gk_instructions()));
        std::vector<NodeId> parts = screen.children(screen.only_child(outer));
        ASSERT_EQ(parts.size(), 3u);
        EXPECT_TRUE(screen.find_kind(parts[0], "qel.canvas"));
        auto spacer = screen.layout_as<layout::FrameLayout>(parts[2]);
        ASSERT_TRUE(spacer);
        EXPECT_EQ(spacer->width, std::optional(44.0));
        EXPECT_EQ(spacer->height, std::nullopt);
        EXPECT_FALSE(screen.find_kind(parts[2], "qel.canvas"));
        EXPECT_TRUE(screen.children(screen.only_child(parts[2])).empty());
    });
}

TEST(StatusRow, CellsShareAtMost112EachInsideSidePadding) {
    for (std::size_t count : {0u, 1u, 3u}) {
        on_fresh_thread([&] {
            Screen screen;
            std::vector<qel_pieces::BoxedPiece> cells;
            for (std::size_t i = 0; i < count; ++i) cells.push_back(chrome::section_label(label_gk_score()));
            NodeId outer = screen.mount(chrome::status_row(std::move(cells)));
            auto padding = screen.layout_as<layout::PaddingLayout>(outer);
            ASSERT_TRUE(padding);
            EXPECT_EQ(padding->insets, (layout::EdgeInsets{0, 8, 2, 8}));
            NodeId limited = screen.only_child(outer);
            auto limit = screen.layout_as<layout::MaxWidthLayout>(limited);
            ASSERT_TRUE(limit);
            EXPECT_EQ(limit->max, count == 0 ? 112.0 : 112.0 * static_cast<double>(count)) << count;
            NodeId expand = screen.only_child(limited);
            EXPECT_TRUE(screen.at(expand).hints.fill_width);
            std::vector<NodeId> row = screen.children(screen.only_child(expand));
            ASSERT_EQ(row.size(), count);
            for (NodeId cell : row) {
                EXPECT_TRUE(screen.at(cell).hints.fill_width);
                EXPECT_FALSE(screen.at(cell).hints.fill_height);
                EXPECT_EQ(screen.at(cell).hints.weight, 1.0);
            }
        });
    }
}

TEST(GameScreen, AlwaysFourChildrenWithTheBoardCentredInTheRest) {
    on_fresh_thread([] {
        Screen screen;
        NodeId outer = screen.mount(
            chrome::game_screen(chrome::title_bar(label_gk_settings()), nullptr, chrome::placeholder(), nullptr));
        EXPECT_TRUE(screen.at(outer).hints.fill_width);
        EXPECT_TRUE(screen.at(outer).hints.fill_height);
        NodeId column = screen.only_child(outer);
        auto stack = screen.layout_as<layout::StackLayout>(column);
        ASSERT_TRUE(stack);
        EXPECT_FALSE(stack->horizontal);
        EXPECT_EQ(stack->spacing, 0);
        std::vector<NodeId> parts = screen.children(column);
        ASSERT_EQ(parts.size(), 4u);
        for (std::size_t empty : {1u, 3u}) {
            EXPECT_TRUE(screen.layout_as<layout::NaturalLayout>(parts[empty])) << empty;
            EXPECT_TRUE(screen.children(parts[empty]).empty()) << empty;
        }
        EXPECT_TRUE(screen.at(parts[2]).hints.fill_width);
        EXPECT_TRUE(screen.at(parts[2]).hints.fill_height);
        NodeId board = screen.only_child(parts[2]);
        auto overlay = screen.layout_as<layout::OverlayLayout>(board);
        ASSERT_TRUE(overlay);
        EXPECT_EQ(overlay->alignment, layout::Alignment::Center);
        EXPECT_FALSE(overlay->first_sizes);
        EXPECT_TRUE(screen.find_kind(board, "qel.canvas"));

        // With a status area and a bottom strip they take the empty nodes' places.
        NodeId full = screen.mount(chrome::game_screen(chrome::title_bar(label_gk_settings()), chrome::status_row({}),
                                                       chrome::placeholder(), chrome::section_label(label_gk_best())));
        std::vector<NodeId> full_parts = screen.children(screen.only_child(full));
        ASSERT_EQ(full_parts.size(), 4u);
        EXPECT_TRUE(screen.layout_as<layout::PaddingLayout>(full_parts[1]));
        EXPECT_EQ(screen.at(full_parts[3]).kind, "qel.label");
    });
}

// Scrim and cards ----------------------------------------------------------------------------------

TEST(Placeholder, DarkensEverythingAndSwallowsTaps) {
    on_fresh_thread([] {
        Screen screen;
        NodeId outer = screen.mount(chrome::placeholder());
        EXPECT_TRUE(screen.at(outer).hints.fill_width);
        EXPECT_TRUE(screen.at(outer).hints.fill_height);
        NodeId scrim = screen.only_child(outer);
        EXPECT_EQ(screen.at(scrim).kind, "qel.canvas");
        EXPECT_TRUE(screen.at(scrim).gestures.contains(qel_core::gesture::GestureKind::Tap));
        EXPECT_FALSE(screen.at(scrim).handlers.empty());
        screen.tap(scrim);  // swallowed without effect

        screen.resize(scrim, 320, 480);
        canvas::DrawCommands commands = screen.drawn(scrim);
        ASSERT_EQ(commands.size(), 1u);
        const auto* fill = commands[0].get_if<canvas::Fill>();
        ASSERT_TRUE(fill);
        EXPECT_EQ(fill->shape, canvas::Shape::rect(0, 0, 320, 480));
        EXPECT_EQ(fill->paint, canvas::Paint(Rgba{0, 0, 0, 0.72}));
    });
}

TEST(InstructionsCard, DarkCardOfTitleScrollingParagraphsAndDone) {
    on_fresh_thread([] {
        // Done takes the focus once the card is mapped: a task posted to the main loop.
        gamekit::test::UiLoop::fresh();
        Screen screen;
        int done = 0;
        std::vector<chrome::Paragraph> paragraphs{
            {chrome::Paragraph::Kind::Heading, label_gk_settings()},
            {chrome::Paragraph::Kind::Body, label_party_controls()},
        };
        NodeId outer = screen.mount(chrome::instructions_card(label_gk_instructions(), std::move(paragraphs),
                                                              qel_pieces::ElementId::from_static("tf_help_done"),
                                                              [&] { ++done; }));

        // Outside in: padding 8, at most 380, rounded 20, the card colour, padding 24, at most 300, expand.
        auto outer_padding = screen.layout_as<layout::PaddingLayout>(outer);
        ASSERT_TRUE(outer_padding);
        EXPECT_EQ(outer_padding->insets, (layout::EdgeInsets{8, 8, 8, 8}));
        NodeId at = screen.only_child(outer);
        ASSERT_TRUE(screen.layout_as<layout::MaxWidthLayout>(at));
        EXPECT_EQ(screen.layout_as<layout::MaxWidthLayout>(at)->max, 380);
        at = screen.only_child(at);
        const auto* rounded = screen.recording.props_as<qel_pieces::decorators::ContainerProps>(at);
        ASSERT_TRUE(rounded);
        EXPECT_EQ(rounded->corner_radius, 20);
        EXPECT_TRUE(rounded->clip);
        at = screen.only_child(at);
        const auto* filled = screen.recording.props_as<qel_pieces::decorators::ContainerProps>(at);
        ASSERT_TRUE(filled);
        EXPECT_EQ(filled->background, std::optional(canvas::Paint(Rgba{0.08, 0.08, 0.18, 1})));
        at = screen.only_child(at);
        EXPECT_EQ(screen.layout_as<layout::PaddingLayout>(at)->insets, (layout::EdgeInsets{24, 24, 24, 24}));
        at = screen.only_child(at);
        EXPECT_EQ(screen.layout_as<layout::MaxWidthLayout>(at)->max, 300);
        at = screen.only_child(screen.only_child(at));

        auto card = screen.layout_as<layout::StackLayout>(at);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->spacing, 12);
        EXPECT_EQ(card->cross_alignment, layout::CrossAlignment::Start);
        std::vector<NodeId> parts = screen.children(at);
        ASSERT_EQ(parts.size(), 3u);

        const auto* title = screen.recording.props_as<leaves::LabelProps>(parts[0]);
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text, "Instructions");
        EXPECT_EQ(title->style.font, TextStyleKind::Heading);
        EXPECT_EQ(title->style.weight, FontWeight::Bold);

        EXPECT_EQ(screen.layout_as<layout::MaxHeightLayout>(parts[1])->max, 360);
        NodeId scroll = screen.must_find(parts[1], "qel.scroll");
        std::vector<NodeId> labels = screen.all_of_kind(scroll, "qel.label");
        ASSERT_EQ(labels.size(), 2u);
        const auto* heading = screen.recording.props_as<leaves::LabelProps>(labels[0]);
        const auto* body = screen.recording.props_as<leaves::LabelProps>(labels[1]);
        EXPECT_EQ(heading->style.font, TextStyleKind::Emphasis);
        EXPECT_EQ(heading->colour, std::optional(canvas::Color::literal(kChromeWhite)));
        EXPECT_EQ(heading->wrap, 0);
        EXPECT_EQ(body->style.font, TextStyleKind::Body);
        EXPECT_EQ(body->colour, std::optional(canvas::Color::literal({1, 1, 1, 0.85})));
        EXPECT_EQ(body->wrap, 1);

        NodeId button = screen.must_find(parts[2], "qel.button");
        EXPECT_EQ(screen.at(button).element_id, std::optional<std::string>("tf_help_done"));
        const auto* props = screen.recording.props_as<leaves::ButtonProps>(button);
        ASSERT_TRUE(props);
        EXPECT_EQ(props->title, "Done");
        EXPECT_EQ(props->look.kind, leaves::ButtonStyle::Kind::Suggested);
        screen.recording.dispatch(button, qel_core::NativeEvent::simple(qel_core::EventKind::ButtonPressed));
        EXPECT_EQ(done, 1);
    });
}

}  // namespace
}  // namespace gamekit

namespace gamekit {
namespace {

// Pieces game screens share ----------------------------------------------------------------------

TEST(StatusCell, CaptionAtTheTopValueBelowShrunkToTheWidth) {
    struct Case {
        const char* name;
        double width, height;
        std::string value;
        double value_y, value_size;
    };
    // The fixture's texts are 0.5 × size wide per byte (bold or not).
    const Case cases[] = {
        {"room for both", 100, 35.5, "1200", 25.15, 18},
        {"a value wider than the cell shrinks", 40, 35.5, "123456", 25.15, 40.0 / 3},
        {"not laid out yet: just under the caption, at the smallest size", 0, 0, "7", 7.4, 1},
    };
    for (const Case& c : cases) {
        on_fresh_thread([&] {
            Screen screen;
            canvas::Painter painter;
            chrome::status_cell_text(painter, c.width, c.height, "Score", Rgba{1, 1, 1, 0.55}, c.value,
                                     Rgba{0.4, 0.4, 0.4, 1});
            std::vector<const canvas::DrawText*> texts = texts_of(painter.commands);
            ASSERT_EQ(texts.size(), 2u) << c.name;
            EXPECT_EQ(texts[0]->text, "Score");
            EXPECT_DOUBLE_EQ(texts[0]->y, 6.9) << c.name;
            EXPECT_EQ(texts[0]->weight, FontWeight::Normal);
            EXPECT_EQ(texts[1]->text, c.value);
            EXPECT_DOUBLE_EQ(texts[1]->x, c.width / 2) << c.name;
            EXPECT_DOUBLE_EQ(texts[1]->y, c.value_y) << c.name;
            EXPECT_DOUBLE_EQ(texts[1]->size, c.value_size) << c.name;
            EXPECT_EQ(texts[1]->weight, FontWeight::Bold);
        });
    }
}

TEST(StatusCell, RedrawsAndReadsOutTheValueWhenWhatItReadsChanges) {
    on_fresh_thread([] {
        Screen screen;
        qel_reactive::Signal<int> score(5);
        NodeId outer = screen.mount(chrome::status_cell(
            label_gk_score(), [score] { return std::to_string(score.get()); }, Rgba{0, 0, 0, 1},
            qel_pieces::ElementId::from_static("close_game")));
        NodeId cell = screen.must_find(outer, "qel.canvas");
        EXPECT_EQ(screen.at(cell).element_id, std::optional<std::string>("close_game"));
        screen.resize(cell, 90, 35.5);
        qel_reactive::flush_now();
        EXPECT_EQ(texts_of(screen.drawn(cell)).back()->text, "5");
        // What is only drawn must still be readable: the caption is the label, the number the value.
        EXPECT_EQ(screen.at(cell).accessibility.label, std::optional<std::string>("Score"));
        EXPECT_EQ(screen.at(cell).accessibility.value, std::optional<std::string>("5"));
        score.set(12);
        qel_reactive::flush_now();
        EXPECT_EQ(texts_of(screen.drawn(cell)).back()->text, "12");
        EXPECT_EQ(screen.at(cell).accessibility.label, std::optional<std::string>("Score"));
        EXPECT_EQ(screen.at(cell).accessibility.value, std::optional<std::string>("12"));
    });
}

TEST(StatusCell, TheValuesColourFollowsTheSignalItReads) {
    on_fresh_thread([] {
        Screen screen;
        qel_reactive::Signal<Rgba> colour(Rgba{1, 0, 0, 1});
        NodeId outer = screen.mount(chrome::status_cell(
            label_gk_score(), [] { return std::string("7"); }, [colour] { return colour.get(); },
            qel_pieces::ElementId::from_static("close_game")));
        NodeId cell = screen.must_find(outer, "qel.canvas");
        screen.resize(cell, 90, 35.5);
        qel_reactive::flush_now();
        EXPECT_EQ(texts_of(screen.drawn(cell)).back()->color, (Rgba{1, 0, 0, 1}));
        colour.set(Rgba{0, 0.5, 1, 1});
        qel_reactive::flush_now();
        EXPECT_EQ(texts_of(screen.drawn(cell)).back()->color, (Rgba{0, 0.5, 1, 1}));
        EXPECT_EQ(texts_of(screen.drawn(cell)).back()->text, "7");
    });
}

// The colour a label shows now: the one it was built with, then the colour updates sent since.
std::optional<canvas::Color> shown_colour(const Screen& screen, NodeId label) {
    std::optional<canvas::Color> shown = screen.recording.props_as<qel_pieces::leaves::LabelProps>(label)->colour;
    for (const qel_core::AnyValue& update : screen.at(label).updates) {
        const auto* change = update.get_if<qel_pieces::leaves::LabelUpdate>();
        if (change == nullptr) continue;
        if (const auto* colour = std::get_if<qel_pieces::leaves::LabelUpdate::Colour>(&change->change)) {
            shown = colour->colour;
        }
    }
    return shown;
}

TEST(Decorate, AColouredLabelFollowsWhatItsColourReads) {
    on_fresh_thread([] {
        Screen screen;
        qel_reactive::Signal<Rgba> colour(Rgba{1, 0, 0, 1});
        NodeId label =
            screen.must_find(screen.mount(decorate::text_label(qel_pieces::text_from_str("Player 2's turn"),
                                                               {.kind = qel_spec::TextStyleKind::Subheading,
                                                                .alignment = qel_pieces::leaves::TextAlignment::Center,
                                                                .colour = Rgba{0, 1, 0, 1},
                                                                .wrap = true},
                                                               [colour] { return colour.get(); })),
                             "qel.label");
        const auto* props = screen.recording.props_as<qel_pieces::leaves::LabelProps>(label);
        ASSERT_NE(props, nullptr);
        EXPECT_TRUE(props->wrap);
        EXPECT_EQ(props->alignment, qel_pieces::leaves::TextAlignment::Center);
        EXPECT_EQ(shown_colour(screen, label), canvas::Color::literal(Rgba{1, 0, 0, 1})) << "not the look's colour";
        colour.set(Rgba{0, 0.5, 1, 1});
        qel_reactive::flush_now();
        EXPECT_EQ(shown_colour(screen, label), canvas::Color::literal(Rgba{0, 0.5, 1, 1}));
    });
}

TEST(Decorate, AShownPieceIsBuiltEachTimeItsConditionComesToHoldAndGoneOtherwise) {
    on_fresh_thread([] {
        Screen screen;
        qel_reactive::Signal<bool> shown(false);
        int builds = 0;
        screen.mount(decorate::shown_while([shown] { return shown.get(); },
                                           [&builds] {
                                               ++builds;
                                               return decorate::label(label_gk_paused(), {});
                                           }));
        auto labels = [&] { return screen.all_of_kind(screen.root, "qel.label").size(); };
        EXPECT_EQ(labels(), 0u);
        shown.set(true);
        qel_reactive::flush_now();
        EXPECT_EQ(labels(), 1u);
        shown.set(false);
        qel_reactive::flush_now();
        EXPECT_EQ(labels(), 0u);
        shown.set(true);
        qel_reactive::flush_now();
        EXPECT_EQ(labels(), 1u);
        EXPECT_EQ(builds, 2);
    });
}

TEST(Decorate, AnInputBoardTakesItsGesturesTheFocusAndEveryEvent) {
    on_fresh_thread([] {
        Screen screen;
        qel_reactive::Signal<bool> focus(false);
        std::vector<qel_core::EventKind> seen;
        qel_pieces::canvas::Canvas canvas;
        canvas.draw = [](canvas::Painter&, double, double) {};
        NodeId board = screen.must_find(
            screen.mount(decorate::input_board(
                std::move(canvas), {qel_core::gesture::GestureKind::Tap, qel_core::gesture::GestureKind::Drag},
                [&seen](const qel_core::NativeEvent& event) { seen.push_back(event.kind); }, focus)),
            "qel.canvas");
        EXPECT_EQ(screen.at(board).gestures,
                  (std::set<qel_core::gesture::GestureKind>{qel_core::gesture::GestureKind::Tap,
                                                            qel_core::gesture::GestureKind::Drag}));
        EXPECT_TRUE(screen.at(board).focusable);
        screen.tap(board);
        EXPECT_EQ(seen, std::vector<qel_core::EventKind>{qel_core::EventKind::Tap});
    });
}

TEST(Card, TheIdGoesOnTheOutermostElementAndButtonsAre180Wide) {
    on_fresh_thread([] {
        Screen screen;
        int presses = 0;
        std::vector<qel_pieces::BoxedPiece> rows;
        rows.push_back(chrome::heading(label_gk_paused(), Rgba{1, 1, 1, 1}));
        rows.push_back(chrome::card_button(label_gk_resume(), std::nullopt,
                                           qel_pieces::ElementId::from_static("board_resume"), [&] { ++presses; }));
        rows.push_back(chrome::result_value(label_gk_score(), "42", Rgba{1, 0.84, 0.25, 1},
                                            qel_pieces::ElementId::from_static("board_quit")));
        NodeId outer =
            screen.mount(chrome::card(std::move(rows), 14, qel_pieces::ElementId::from_static("board_help")));
        EXPECT_EQ(screen.at(outer).element_id, std::optional<std::string>("board_help"));
        auto insets = screen.layout_as<layout::PaddingLayout>(outer);
        ASSERT_TRUE(insets);
        EXPECT_EQ(insets->insets, (layout::EdgeInsets{8, 8, 8, 8}));

        NodeId button = screen.must_find(outer, "qel.button");
        auto frame = screen.layout_as<layout::FrameLayout>(*screen.at(button).parent);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->width, std::optional(180.0));
        screen.recording.dispatch(button, qel_core::NativeEvent::simple(qel_core::EventKind::ButtonPressed));
        EXPECT_EQ(presses, 1);

        std::vector<NodeId> labels = screen.all_of_kind(outer, "qel.label");
        ASSERT_EQ(labels.size(), 3u) << "heading, caption and value";
    });
}

}  // namespace
}  // namespace gamekit
