#include "gamekit/multiplayer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "gamekit/decorate.hpp"
#include "gamekit/canvas.hpp"
#include "gamekit/texts.hpp"
#include "piece_fixture.hpp"
#include "qel/panic.hpp"
#include "qel_core/layout/decorators.hpp"
#include "qel_core/layout/stack.hpp"
#include "qel_pieces/container_props.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_test/fresh_thread.hpp"

namespace gamekit {
namespace {

using multiplayer::LocalizedText;
using qel_core::NodeId;
using qel_test::on_fresh_thread;
using testing::plain;
using testing::Screen;
using testing::texts_of;
namespace canvas = qel_pieces::canvas;
namespace layout = qel_core::layout;
namespace leaves = qel_pieces::leaves;
using ContainerProps = qel_pieces::decorators::ContainerProps;

constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kInactiveText{168.0 / 255, 168.0 / 255, 188.0 / 255, 1};
constexpr Rgba kDarkPillText{23.0 / 255, 34.0 / 255, 55.0 / 255, 1};

// A text that resolves to exactly `text`, as a game's score value does.
LocalizedText literal(std::string text) {
    return qel_localization_ui::localized(catalog(), "party_count").arg("n", std::move(text));
}

LocalizedText player_name(int number) {
    return qel_localization_ui::localized(catalog(), "party_player").arg("n", number);
}

void expect_near(Rgba actual, Rgba expected, const std::string& what) {
    EXPECT_NEAR(actual.red, expected.red, 1e-4) << what;
    EXPECT_NEAR(actual.green, expected.green, 1e-4) << what;
    EXPECT_NEAR(actual.blue, expected.blue, 1e-4) << what;
    EXPECT_NEAR(actual.alpha, expected.alpha, 1e-4) << what;
}

Rgba literal_of(const canvas::Color& colour) { return std::get<Rgba>(colour.payload); }

Rgba literal_of(const canvas::Paint& paint) { return literal_of(std::get<canvas::Color>(paint.payload)); }

// The parts of a mounted player card.
struct Card {
    const ContainerProps* surface = nullptr;
    std::vector<NodeId> rows;  // each the expand node of a row
};

Card open_card(Screen& screen, NodeId outer) {
    EXPECT_TRUE(screen.at(outer).hints.fill_width);
    NodeId surface = screen.only_child(outer);
    NodeId padding = screen.only_child(surface);
    EXPECT_EQ(screen.layout_as<layout::PaddingLayout>(padding)->insets, (layout::EdgeInsets{3, 3, 3, 3}));
    NodeId stack = screen.only_child(padding);
    auto column = screen.layout_as<layout::StackLayout>(stack);
    EXPECT_TRUE(column && !column->horizontal && column->spacing == 0);
    return {screen.recording.props_as<ContainerProps>(surface), screen.children(stack)};
}

// Lays the row's canvas out at `width` by its frame's height and answers what it drew.
canvas::DrawCommands draw_row(Screen& screen, NodeId row, double width) {
    NodeId frame = screen.only_child(row);
    double height = screen.layout_as<layout::FrameLayout>(frame)->height.value_or(0);
    NodeId drawn = screen.must_find(row, "qel.canvas");
    screen.resize(drawn, width, height);
    return screen.drawn(drawn);
}

// Player cards -------------------------------------------------------------------------------------

TEST(PlayerCard, BadgesSetColoursBorderAndBackground) {
    Rgba green = PLAYER_COLORS[2];
    Rgba tint{0.22 * green.red + 0.08, 0.22 * green.green + 0.08, 0.22 * green.blue + 0.1, 1};
    Rgba plain_card{36.0 / 255, 36.0 / 255, 56.0 / 255, 1};
    Rgba grey_border{66.0 / 255, 66.0 / 255, 85.0 / 255, 1};
    struct Case {
        PartyBadge badge;
        const char* text;
        bool active;
        bool emphasised;
    };
    const Case cases[] = {
        {PartyBadge::Turn, "Turn", true, true},
        {PartyBadge::Playing, "Playing", true, false},
        {PartyBadge::Waiting, "Waiting", false, false},
        {PartyBadge::Out, "Out", false, false},
        {PartyBadge::Winner, "Winner", true, true},
        {PartyBadge::Finished, "Finished", false, false},
        {static_cast<PartyBadge>(9), "Waiting", false, false},
    };
    for (const Case& c : cases) {
        on_fresh_thread([&] {
            Screen screen;
            NodeId outer =
                screen.mount(multiplayer::player_card(player_name(3), literal("12"), literal("999"), 2, c.badge, {}));
            Card card = open_card(screen, outer);
            ASSERT_TRUE(card.surface) << c.text;
            EXPECT_EQ(card.surface->corner_radius, 12) << c.text;
            ASSERT_TRUE(card.surface->border) << c.text;
            expect_near(literal_of(card.surface->border->color), c.active ? green : grey_border, c.text);
            EXPECT_EQ(card.surface->border->width, c.emphasised ? 2.5 : 1.0) << c.text;
            ASSERT_TRUE(card.surface->background) << c.text;
            expect_near(literal_of(*card.surface->background), c.emphasised ? tint : plain_card, c.text);

            ASSERT_EQ(card.rows.size(), 3u) << c.text;
            canvas::DrawCommands name = draw_row(screen, card.rows[0], 100);
            canvas::DrawCommands value = draw_row(screen, card.rows[1], 100);
            canvas::DrawCommands badge = draw_row(screen, card.rows[2], 100);
            ASSERT_EQ(texts_of(name).size(), 1u) << c.text;
            EXPECT_EQ(plain(texts_of(name)[0]->text), "Player 3");
            EXPECT_EQ(texts_of(name)[0]->size, 12);
            EXPECT_EQ(texts_of(name)[0]->weight, canvas::FontWeight::SemiBold);
            expect_near(texts_of(name)[0]->color, c.active ? kWhite : kInactiveText, c.text);
            ASSERT_FALSE(texts_of(value).empty()) << c.text;
            expect_near(texts_of(value)[0]->color, c.active ? green : kInactiveText, c.text);
            ASSERT_EQ(texts_of(badge).size(), 1u) << c.text;
            EXPECT_EQ(texts_of(badge)[0]->text, c.text);
            EXPECT_EQ(texts_of(badge)[0]->size, 11);
            EXPECT_EQ(texts_of(badge)[0]->weight, canvas::FontWeight::Bold);
            expect_near(texts_of(badge)[0]->color, c.active ? green : kInactiveText, c.text);
        });
    }
}

TEST(PlayerCard, WinnerTintMatchesTheKnownValues) {
    on_fresh_thread([] {
        Screen screen;
        NodeId outer = screen.mount(
            multiplayer::player_card(player_name(3), literal("5"), literal("99"), 2, PartyBadge::Winner, {}));
        Card card = open_card(screen, outer);
        expect_near(literal_of(*card.surface->background), {0.1904, 0.2551, 0.1526, 1}, "winner tint");
    });
}

TEST(PlayerCard, ValueRowIsFramed27HighAndHeardAsTheNameAndTheValue) {
    on_fresh_thread([] {
        Screen screen;
        NodeId outer = screen.mount(
            multiplayer::player_card(player_name(1), literal("42"), literal("999"), 0, PartyBadge::Playing, {}));
        Card card = open_card(screen, outer);
        NodeId frame = screen.only_child(card.rows[1]);
        EXPECT_EQ(screen.layout_as<layout::FrameLayout>(frame)->height, std::optional(27.0));
        NodeId value = screen.must_find(frame, "qel.canvas");
        ASSERT_TRUE(screen.at(value).accessibility.label);
        EXPECT_EQ(plain(*screen.at(value).accessibility.label), "Player 1");
        EXPECT_EQ(screen.at(value).accessibility.value, std::optional<std::string>("42"));
        for (NodeId row : card.rows) EXPECT_TRUE(screen.at(row).hints.fill_width);
    });
}

TEST(PlayerCard, ProgressAddsAFourHighBarRow) {
    struct Case {
        std::optional<double> progress;
        std::size_t rows;
        std::optional<double> bar_width;  // of the filled part on a 200-wide bar; none: track only
    };
    const Case cases[] = {
        {std::nullopt, 3, std::nullopt},
        {0.0, 4, std::nullopt},
        {0.25, 4, 50.0},
        {1.7, 4, 200.0},
    };
    for (const Case& c : cases) {
        on_fresh_thread([&] {
            Screen screen;
            NodeId outer = screen.mount(
                multiplayer::player_card(player_name(4), literal("1"), literal("9"), 3, PartyBadge::Turn, c.progress));
            Card card = open_card(screen, outer);
            ASSERT_EQ(card.rows.size(), c.rows);
            if (!c.progress) return;
            EXPECT_EQ(screen.layout_as<layout::FrameLayout>(screen.only_child(card.rows[3]))->height,
                      std::optional(4.0));
            canvas::DrawCommands bar = draw_row(screen, card.rows[3], 200);
            ASSERT_EQ(bar.size(), c.bar_width ? 2u : 1u);
            const auto* track = bar[0].get_if<canvas::Fill>();
            ASSERT_TRUE(track);
            EXPECT_EQ(track->shape, canvas::Shape::rounded_rect(2, 0, 0, 200, 4));
            EXPECT_EQ(track->paint, canvas::Paint(Rgba{1, 1, 1, 0.1}));
            if (!c.bar_width) return;
            const auto* filled = bar[1].get_if<canvas::Fill>();
            ASSERT_TRUE(filled);
            EXPECT_EQ(filled->shape, canvas::Shape::rounded_rect(2, 0, 0, *c.bar_width, 4));
            EXPECT_EQ(filled->paint, canvas::Paint(PLAYER_COLORS[3]));
        });
    }
}

TEST(PlayerCard, TextsFollowALanguageChange) {
    on_fresh_thread([] {
        Screen screen;
        NodeId outer = screen.mount(
            multiplayer::player_card(player_name(2), literal("3"), literal("9"), 1, PartyBadge::Finished, 0.5));
        Card card = open_card(screen, outer);
        draw_row(screen, card.rows[2], 200);
        Screen::switch_locale("de");
        NodeId badge = screen.must_find(card.rows[2], "qel.canvas");
        canvas::DrawCommands drawn = screen.drawn(badge);
        ASSERT_EQ(texts_of(drawn).size(), 1u);
        EXPECT_EQ(plain(texts_of(drawn)[0]->text),
                  plain(qel_localization::format_catalog(catalog(), "de", "party_finished_badge", {})));
    });
}

TEST(PartyPieces, PlayerIndexAboveThreePanics) {
    on_fresh_thread([] {
        Screen screen;
        EXPECT_THROW(
            multiplayer::player_card(player_name(5), literal("0"), literal("9"), 4, PartyBadge::Turn, std::nullopt),
            qel::Panic);
        EXPECT_THROW(multiplayer::player_heading(player_name(5), 4), qel::Panic);
    });
}

// Score values -------------------------------------------------------------------------------------

// "1" and "," are half as wide as the other characters, so tabular digits show: at size 24 a
// digit cell is 12 wide, a comma 6.
void narrow_ones_and_commas(Screen& screen) {
    screen.recording.text_measurer = [](const std::string& text, const qel_core::TextStyle&, double size) {
        qel_core::TextMetrics metrics;
        for (char byte : text) metrics.width += (byte == '1' || byte == ',') ? 0.25 * size : 0.5 * size;
        return std::optional(metrics);
    };
}

TEST(ScoreValue, DigitsAreTabularRightAlignedInTheSamplesBlock) {
    struct Drawn {
        std::string text;
        double x;
    };
    struct Case {
        const char* name;
        std::string value;
        std::string sample;
        double width;
        double size;
        std::vector<Drawn> drawn;
    };
    const Case cases[] = {
        // Block of 36 centred in 200 spans 82 to 118: the 7 sits in the last cell.
        {"one digit of three", "7", "999", 200, 24, {{"7", 112}}},
        {"digits right to left", "12", "999", 200, 24, {{"2", 112}, {"1", 100}}},
        // A comma keeps its own width (6); digits keep the widest digit's.
        {"separator", "1,2", "9,99", 200, 24, {{"2", 115}, {",", 106}, {"1", 97}}},
        {"sample wider than the canvas", "12", "999", 18, 12, {{"2", 15}, {"1", 9}}},
        {"zero width", "5", "99", 0, 0, {{"5", 0}}},
        {"empty value", "", "999", 200, 24, {}},
        {"sample without digits", "3", "", 200, 24, {{"3", 100}}},
        {"superscript two counts as a digit", "\u00B2", "99", 200, 24, {{"\u00B2", 106}}},
        {"Arabic-Indic digits", "\u0663", "\u0669\u0669", 200, 24, {{"\u0663", 112}}},
    };
    for (const Case& c : cases) {
        on_fresh_thread([&] {
            Screen screen;
            narrow_ones_and_commas(screen);
            canvas::Painter painter;
            multiplayer::score_value(painter, c.width, 27, literal(c.value), literal(c.sample), kWhite);
            auto texts = texts_of(painter.commands);
            ASSERT_EQ(texts.size(), c.drawn.size()) << c.name;
            for (std::size_t i = 0; i < texts.size(); ++i) {
                EXPECT_EQ(texts[i]->text, c.drawn[i].text) << c.name;
                EXPECT_DOUBLE_EQ(texts[i]->x, c.drawn[i].x) << c.name << " " << i;
                EXPECT_DOUBLE_EQ(texts[i]->size, c.size) << c.name;
                EXPECT_EQ(texts[i]->y, 13.5) << c.name;
                EXPECT_EQ(texts[i]->weight, canvas::FontWeight::ExtraBold) << c.name;
                EXPECT_EQ(texts[i]->horizontal_alignment, canvas::HorizontalTextAlignment::Center) << c.name;
            }
        });
    }
}

TEST(ScoreValue, WordsAreDrawnWholeAtTheSizeThatFitsTheSample) {
    struct Case {
        const char* name;
        std::string value;
        std::string sample;
        double width;
        double size;
    };
    const Case cases[] = {
        {"fits", "Out", "999", 200, 24},
        {"sample too wide", "Out", "999", 18, 12},
        {"zero width keeps size 1", "Out", "999", 0, 1},
        {"a single letter among digits", "12a", "999", 200, 24},
        {"feminine ordinal counts as a letter", "1\u00AA", "999", 200, 24},
        {"ideographs", "\u65E5\u672C", "999", 200, 24},
    };
    for (const Case& c : cases) {
        on_fresh_thread([&] {
            Screen screen;
            canvas::Painter painter;
            multiplayer::score_value(painter, c.width, 27, literal(c.value), literal(c.sample), kWhite);
            auto texts = texts_of(painter.commands);
            ASSERT_EQ(texts.size(), 1u) << c.name;
            EXPECT_EQ(texts[0]->text, c.value) << c.name;
            EXPECT_DOUBLE_EQ(texts[0]->size, c.size) << c.name;
            EXPECT_EQ(texts[0]->x, c.width / 2) << c.name;
        });
    }
}

// Status pill and heading --------------------------------------------------------------------------

TEST(StatusPill, TextIsDarkOnLightColoursAndWhiteOtherwise) {
    struct Case {
        const char* name;
        Rgba colour;
        Rgba text;
    };
    const Case cases[] = {
        {"#FFC332 (L 0.775)", PLAYER_COLORS[3], kDarkPillText}, {"#05BBDC (L 0.533)", PLAYER_COLORS[1], kDarkPillText},
        {"#FF615D (L 0.565)", PLAYER_COLORS[0], kDarkPillText}, {"#80CB3D (L 0.65)", PLAYER_COLORS[2], kDarkPillText},
        {"L exactly 0.53", {0.53, 0.53, 0.53, 1}, kWhite},      {"navy", {0.08, 0.08, 0.18, 1}, kWhite},
    };
    for (const Case& c : cases) {
        on_fresh_thread([&] {
            Screen screen;
            LocalizedText turn = qel_localization_ui::localized(catalog(), "party_turn").arg("player", "Player 1");
            NodeId outer = screen.mount(multiplayer::status_pill(std::move(turn), c.colour));

            EXPECT_EQ(screen.layout_as<layout::MaxWidthLayout>(outer)->max, 300) << c.name;
            NodeId expand = screen.only_child(outer);
            EXPECT_TRUE(screen.at(expand).hints.fill_width);
            NodeId rounded = screen.only_child(expand);
            EXPECT_EQ(screen.recording.props_as<ContainerProps>(rounded)->corner_radius, 12);
            NodeId filled = screen.only_child(rounded);
            EXPECT_EQ(screen.recording.props_as<ContainerProps>(filled)->background,
                      std::optional(canvas::Paint(c.colour)))
                << c.name;
            NodeId padding = screen.only_child(filled);
            EXPECT_EQ(screen.layout_as<layout::PaddingLayout>(padding)->insets, (layout::EdgeInsets{10, 10, 10, 10}));
            NodeId row = screen.only_child(padding);
            auto stack = screen.layout_as<layout::StackLayout>(row);
            ASSERT_TRUE(stack);
            EXPECT_TRUE(stack->horizontal);
            EXPECT_EQ(stack->spacing, 9);
            std::vector<NodeId> parts = screen.children(row);
            ASSERT_EQ(parts.size(), 2u);

            auto crown_frame = screen.layout_as<layout::FrameLayout>(parts[0]);
            EXPECT_EQ(crown_frame->width, std::optional(30.0));
            EXPECT_EQ(crown_frame->height, std::optional(30.0));
            canvas::DrawCommands crown = screen.drawn(screen.only_child(parts[0]));
            ASSERT_EQ(crown.size(), 2u) << c.name;
            for (const canvas::DrawCommand& command : crown) {
                EXPECT_EQ(command.get_if<canvas::Fill>()->paint, canvas::Paint(c.text)) << c.name;
            }

            EXPECT_TRUE(screen.at(parts[1]).hints.fill_width);
            const auto* label = screen.recording.props_as<leaves::LabelProps>(screen.only_child(parts[1]));
            ASSERT_TRUE(label);
            EXPECT_EQ(plain(label->text), "Player 1's turn");
            EXPECT_EQ(label->style.font, qel_spec::TextStyleKind::Heading);
            EXPECT_EQ(label->style.weight, canvas::FontWeight::ExtraBold);
            EXPECT_EQ(label->colour, std::optional(canvas::Color::literal(c.text))) << c.name;
        });
    }
}

TEST(StatusPill, WithoutAColourIsAPlainWhiteHeading) {
    on_fresh_thread([] {
        Screen screen;
        NodeId node = screen.mount(multiplayer::status_pill(label_party_draw(), std::nullopt));
        const auto* label = screen.recording.props_as<leaves::LabelProps>(node);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text, "It's a draw!");
        EXPECT_EQ(label->style.font, qel_spec::TextStyleKind::Display);
        EXPECT_EQ(label->style.weight, canvas::FontWeight::Black);
        EXPECT_EQ(label->colour, std::optional(canvas::Color::literal(kWhite)));
        EXPECT_TRUE(screen.children(node).empty());
    });
}

TEST(TurnStatus, ACentredSemiboldLineInTheColourOfTheSeatInTurnCarryingItsId) {
    on_fresh_thread([] {
        Screen screen;
        qel_reactive::Signal<std::size_t> turn(0);
        NodeId outer = screen.mount(multiplayer::turn_status(
            [turn] { return "Player " + std::to_string(turn.get() + 1) + "'s turn"; },
            [turn] { return PLAYER_COLORS[turn.get()]; }, qel_pieces::ElementId::from_static("pt_status")));
        EXPECT_EQ(screen.at(outer).element_id, std::optional<std::string>("pt_status"));
        NodeId node = screen.must_find(outer, "qel.label");
        const auto* label = screen.recording.props_as<leaves::LabelProps>(node);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text, "Player 1's turn");
        EXPECT_EQ(label->style.font, qel_spec::TextStyleKind::Subheading);
        EXPECT_EQ(label->style.weight, canvas::FontWeight::SemiBold);
        EXPECT_EQ(label->alignment, leaves::TextAlignment::Center);
        EXPECT_TRUE(label->wrap);
        EXPECT_EQ(label->colour, std::optional(canvas::Color::literal(PLAYER_COLORS[0])));
        turn.set(2);
        qel_reactive::flush_now();
        std::optional<canvas::Color> colour;
        std::string text;
        for (const qel_core::AnyValue& update : screen.at(node).updates) {
            const auto* change = update.get_if<leaves::LabelUpdate>();
            if (change == nullptr) continue;
            if (const auto* c = std::get_if<leaves::LabelUpdate::Colour>(&change->change)) colour = c->colour;
            if (const auto* t = std::get_if<leaves::LabelUpdate::TextOnly>(&change->change)) text = t->text;
        }
        EXPECT_EQ(colour, std::optional(canvas::Color::literal(PLAYER_COLORS[2])));
        EXPECT_EQ(plain(text), "Player 3's turn");
    });
}

// The crown is drawn into a 30 × 30 frame: an outline with points and a base bar under it.
TEST(Crown, FillsAClosedOutlineAndABaseInsideItsBoxInTheGivenColour) {
    const Rgba colour = PLAYER_COLORS[2];
    canvas::Painter painter;
    multiplayer::crown(painter, colour);
    ASSERT_EQ(painter.commands.size(), 2u);
    const auto* outline_fill = painter.commands[0].get_if<canvas::Fill>();
    const auto* base_fill = painter.commands[1].get_if<canvas::Fill>();
    ASSERT_TRUE(outline_fill && base_fill);
    EXPECT_EQ(outline_fill->paint, canvas::Paint(colour));
    EXPECT_EQ(base_fill->paint, canvas::Paint(colour));
    auto inside_box = [](double x, double y) { return x >= 0 && x <= 30 && y >= 0 && y <= 30; };

    const auto* outline = std::get_if<canvas::Path>(&outline_fill->shape.payload);
    ASSERT_TRUE(outline);
    ASSERT_GE(outline->elements.size(), 4u);
    EXPECT_EQ(outline->elements.front().kind, canvas::PathEl::Kind::MoveTo);
    EXPECT_EQ(outline->elements.back().kind, canvas::PathEl::Kind::Close);
    double outline_bottom = 0;
    for (const canvas::PathEl& element : outline->elements) {
        for (std::size_t k = 0; k + 1 < element.value_count(); k += 2) {
            EXPECT_TRUE(inside_box(element.values[k], element.values[k + 1]));
            outline_bottom = std::max(outline_bottom, element.values[k + 1]);
        }
    }

    const auto* base = std::get_if<canvas::Shape::RoundedRect>(&base_fill->shape.payload);
    ASSERT_TRUE(base);
    const canvas::Rect& bar = base->rect;
    EXPECT_TRUE(inside_box(bar.x, bar.y));
    EXPECT_TRUE(inside_box(bar.x + bar.width, bar.y + bar.height));
    EXPECT_GT(bar.width, bar.height);
    EXPECT_GE(bar.y, outline_bottom);  // the base sits under the outline
}

TEST(PlayerHeading, TitleInThePlayersColourOrWhite) {
    on_fresh_thread([] {
        Screen screen;
        for (std::optional<std::size_t> player : {std::optional<std::size_t>(1), std::optional<std::size_t>()}) {
            NodeId outer = screen.mount(multiplayer::player_heading(label_party_computer(), player));
            EXPECT_EQ(screen.layout_as<layout::FrameLayout>(outer)->height, std::optional(33.0));
            NodeId title = screen.must_find(outer, "qel.canvas");
            screen.resize(title, 300, 33);
            canvas::DrawCommands drawn = screen.drawn(title);
            ASSERT_EQ(texts_of(drawn).size(), 1u);
            EXPECT_EQ(texts_of(drawn)[0]->text, "Computer");
            EXPECT_EQ(texts_of(drawn)[0]->size, 22);
            EXPECT_EQ(texts_of(drawn)[0]->weight, canvas::FontWeight::ExtraBold);
            EXPECT_EQ(texts_of(drawn)[0]->color, player ? PLAYER_COLORS[*player] : kWhite);
        }
    });
}

// A board that draws its players' cards itself, as the party games draw their corner cards: each
// card's name, then its number, from `scores` (the first player's, then the computer's).
struct DrawnBoard {
    qel_reactive::Signal<std::uint32_t> first{0};
    qel_reactive::Signal<std::size_t> cards{2};

    std::vector<multiplayer::DrawnCard> read() const {
        std::vector<multiplayer::DrawnCard> out;
        for (std::size_t i = 0; i < cards.get(); ++i) {
            out.push_back({i == 0   ? player_name(1)
                           : i == 1 ? label_party_computer()
                                    : player_name(static_cast<int>(i)),
                           literal(std::to_string(i == 0 ? first.get() : 0))});
        }
        return out;
    }
    qel_pieces::BoxedPiece canvas() const {
        return decorate::canvas_of([board = *this](canvas::Painter& painter, double, double) {
            for (const multiplayer::DrawnCard& card : board.read()) {
                draw_centered_text(painter, qel_localization_ui::resolve(card.name), kWhite, 10, 10, 10);
                draw_centered_text(painter, qel_localization_ui::resolve(card.value), kWhite, 10, 26, 21);
            }
        });
    }
};

bool heard(std::string_view name) {
    std::vector<std::string> names = multiplayer::heard_names();
    return std::ranges::find(names, name) != names.end();
}

TEST(DrawnCards, AreHeardAsTheNameAndTheNumberAndFollowTheBoard) {
    on_fresh_thread([] {
        Screen screen;
        DrawnBoard board;
        screen.mount(multiplayer::with_drawn_cards(board.canvas(), [board] { return board.read(); }));
        EXPECT_TRUE(heard("Player 1 0"));
        EXPECT_TRUE(heard("Computer 0"));
        board.first.set(3);
        qel_reactive::flush_now();
        EXPECT_TRUE(heard("Player 1 3"));
        EXPECT_FALSE(heard("Player 1 0"));
        // A card more is heard, the others kept.
        board.cards.set(3);
        qel_reactive::flush_now();
        EXPECT_TRUE(heard("Player 1 3") && heard("Computer 0") && heard("Player 2 0"));
        board.cards.set(1);
        qel_reactive::flush_now();
        EXPECT_FALSE(heard("Computer 0"));
    });
}

// What the audit finds of what `build` mounts, on a screen of its own, its canvases shown or not.
std::vector<std::string> audit_of(std::function<qel_pieces::BoxedPiece()> build, bool on_screen = true) {
    std::vector<std::string> found;
    on_fresh_thread([&] {
        Screen screen;
        NodeId outer = screen.mount(build());
        for (NodeId drawn : screen.all_of_kind(outer, "qel.canvas")) {
            qel_core::tree::ScreenPresence presence;
            presence.shown = on_screen;
            screen.recording.presences[drawn.to_u64()] = presence;
        }
        found = multiplayer::unheard_drawn_cards();
    });
    return found;
}

TEST(DrawnCards, TheAuditNamesACardShownWithANumberThatNoOneHears) {
    // Each board is made on the thread that mounts it, where its signals live.
    auto bare = [] {
        DrawnBoard board;
        board.first.set(4);
        return board.canvas();
    };
    EXPECT_EQ(audit_of(bare),
              (std::vector<std::string>{"Player 1 4 is drawn, never heard", "Computer 0 is drawn, never heard"}));
    // Drawn out of sight: not met, so not a finding.
    EXPECT_EQ(audit_of(bare, false), std::vector<std::string>{});
    auto read = [] {
        DrawnBoard board;
        board.first.set(4);
        return multiplayer::with_drawn_cards(board.canvas(), [board] { return board.read(); });
    };
    EXPECT_EQ(audit_of(read), std::vector<std::string>{});
    auto misread = [] {
        DrawnBoard board;
        return multiplayer::with_drawn_cards(board.canvas(), [board] {
            std::vector<multiplayer::DrawnCard> cards = board.read();
            // The computer's card read with a number it does not show.
            cards[1].value = literal("9");
            return cards;
        });
    };
    EXPECT_EQ(audit_of(misread), std::vector<std::string>{"Computer 0 is drawn, never heard"});
    // A name followed by a word, not a number, is no card with a number.
    auto worded = [] {
        return decorate::canvas_of([](canvas::Painter& painter, double, double) {
            draw_centered_text(painter, "Player 1", kWhite, 0, 0, 10);
            draw_centered_text(painter, "Turn", kWhite, 0, 12, 10);
        });
    };
    EXPECT_EQ(audit_of(worded), std::vector<std::string>{});
}

}  // namespace
}  // namespace gamekit
