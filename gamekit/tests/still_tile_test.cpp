#include "gamekit/still_tile.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "piece_fixture.hpp"
#include "qel/testing/scoped_env.hpp"
#include "qel/testing/temp_dir.hpp"
#include "qel_core/tasks/after_first_frame.hpp"
#include "qel_test/fresh_thread.hpp"
#include "ui_loop.hpp"

namespace gamekit {
namespace {

namespace canvas = qel_pieces::canvas;
using qel_core::NodeId;
using qel_draw::canvas::FontWeight;

canvas::CanvasTextStyle interface_text(FontWeight weight, bool italic = false) {
    canvas::CanvasTextStyle style;
    style.weight = weight;
    style.italic = italic;
    style.color = canvas::Color::literal(canvas::Rgba{1, 1, 1, 1});
    return style;
}

// A scoreboard in the interface font over a rule in a family of the program's own.
void scoreboard(canvas::Painter& painter, double width, double /*height*/) {
    canvas::draw_text(painter, "x2", interface_text(FontWeight::ExtraBold), width / 2, 10);
    canvas::draw_text(painter, "128", interface_text(FontWeight::Unset), 10, 40);
    canvas::draw_text(painter, "x2", interface_text(FontWeight::ExtraBold), width / 2, 60);
    canvas::draw_text(painter, "Ace", interface_text(FontWeight::ExtraBold, true), 10, 80);
    canvas::CanvasTextStyle own = interface_text(FontWeight::Bold);
    own.family = "Atkinson Hyperlegible Next";
    canvas::draw_text(painter, "1 2 3", own, 10, 100);
}

canvas::DrawCommands drawn(const canvas::DrawFunction& draw) {
    canvas::Painter painter;
    draw(painter, kStillTileSide, kStillTileSide);
    return painter.commands;
}

TEST(StillTile, ThePictureShowsOnceDecodedAndTheDrawingOnlyWhenThePictureIsMissing) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        bool decoded;
        bool missing;
        double width;
        double height;
        StillTileShows shows;
    };
    const Case cases[] = {
        {true, false, kStillTileSide, kStillTileSide, StillTileShows::Picture},
        // Under a window of another width the renderer scales the picture.
        {true, false, 131.5, 131.5, StillTileShows::Picture},
        {true, false, 180, 180, StillTileShows::Picture},
        {false, false, kStillTileSide, kStillTileSide, StillTileShows::Nothing},
        {false, true, kStillTileSide, kStillTileSide, StillTileShows::Drawing},
        {false, true, 90, 90, StillTileShows::Drawing},
        {true, false, 0, kStillTileSide, StillTileShows::Nothing},
        {false, true, kNaN, kStillTileSide, StillTileShows::Nothing},
        {true, false, kStillTileSide, -1, StillTileShows::Nothing},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(still_tile_shows(c.decoded, c.missing, c.width, c.height), c.shows)
            << c.decoded << " " << c.missing << " " << c.width << "x" << c.height;
    }
}

TEST(StillTile, AScreenShowsThePictureOfTheLargestScaleNotAboveItsOwn) {
    struct Case {
        double display_scale;
        double picture_scale;
    };
    const Case cases[] = {{1, 1}, {1.5, 1}, {2, 2}, {3, 2}, {0.5, 1}, {std::numeric_limits<double>::quiet_NaN(), 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(kStillTileScales[still_tile_scale_index(c.display_scale)], c.picture_scale) << c.display_scale;
    }
    EXPECT_EQ(still_tile_asset("mines", 1), "mines/tile_art.png");
    EXPECT_EQ(still_tile_asset("mines", 2), "mines/tile_art@2x.png");
    EXPECT_EQ(still_tile_asset("sudoku", 1, 3), "sudoku/tile_art-3.png");
    EXPECT_EQ(still_tile_asset("sudoku", 2, 3), "sudoku/tile_art-3@2x.png");
    EXPECT_EQ(still_tile_fonts_asset("mines"), "mines/tile_art.fonts");
    EXPECT_EQ(still_tile_fonts_asset("sudoku", 3), "sudoku/tile_art-3.fonts");
}

TEST(StillTile, TheInterfaceFontsTextsAreProbedOncePerWeightAndSlantAfterTheSample) {
    const std::vector<FontProbe> probes = interface_font_texts(drawn(scoreboard));
    const std::string sample(kFontProbeSample);
    const std::vector<FontProbe> expected = {
        {800, false, sample + " x2", {}},
        {0, false, sample + " 128", {}},
        {800, true, sample + " Ace", {}},
    };
    EXPECT_EQ(probes, expected);
    EXPECT_TRUE(interface_font_texts(drawn([](canvas::Painter& painter, double, double) {
                    canvas::fill(painter, canvas::Shape::rect(0, 0, 4, 4), canvas::Rgba{1, 0, 0, 1});
                })).empty());
}

TEST(StillTile, ProbesReadBackExactlyAndAnythingElseReadsAsNone) {
    FontProbe probe{700, true, "Q 10 \xe2\x99\xa0", {}};
    probe.metrics = {-1.5, 0.1, 614.25, 33, 1e-300, 45, 35.000000000000007, 23};
    const FontProbe plain{0, false, "2048", {0, 10, 519, 33, 520, 45, 35, 23}};
    const std::string file = format_font_probes({probe, plain});
    EXPECT_EQ(parse_font_probes(file), (std::vector<FontProbe>{probe, plain}));
    EXPECT_EQ(parse_font_probes(""), std::vector<FontProbe>{});

    // One field of a good line changed at a time.
    const std::vector<std::string> good = {"0",       "0",       "32303438", "0p+0",    "1.4p+3", "1.03p+9",
                                           "1.08p+5", "1.04p+9", "1.68p+5",  "1.18p+5", "1.7p+4"};
    auto with = [&](std::size_t field, std::string value) {
        std::vector<std::string> fields = good;
        fields[field] = std::move(value);
        std::string joined;
        for (const std::string& f : fields) joined += (joined.empty() ? "" : " ") + f;
        return joined + "\n";
    };
    const std::string line = with(0, "0");
    ASSERT_TRUE(parse_font_probes(line)) << line;
    const std::string bad[] = {
        line.substr(0, line.size() - 1),  // no line end
        with(0, "950"),                   // no CSS weight
        with(0, "150"),                   // nor this
        with(0, "-100"),
        with(1, "2"),    // a slant of neither 0 nor 1
        with(2, "323"),  // text of an odd length
        with(2, "zz"),   // text not in hexadecimal
        with(2, ""),     // no text
        with(3, "inf"),  // a measure not finite
        with(3, "nan"),
        with(4, "1.8p+4x"),
        with(4, ""),
        line.substr(0, line.size() - 1) + " 1p+0\n",  // a ninth measure
        line.substr(0, line.rfind(' ')) + "\n",       // a measure missing
        line.substr(0, line.size() - 1) + " \n",      // a trailing space
        line + "garbage\n",
    };
    for (const std::string& file_text : bad) EXPECT_EQ(parse_font_probes(file_text), std::nullopt) << file_text;
}

// The home screen's choice for art in the interface font, on a tree whose text measurer stands for
// the desktop's font: the build's picture (loading, so nothing drawn yet) while that font measures
// the probes as the file says, and the art drawn live when it does not, or when the file is missing
// or not in its form. While the window's first frame is still to show, the picture stands and the
// probes wait for that frame; a file that cannot tell draws live at once.
TEST(StillTile, ArtInTheInterfaceFontShowsThePictureOnlyWhileTheDesktopsFontMeasuresAsTheBuildsDid) {
    qel::testing::TempDir assets;
    qel::testing::ScopedEnv env;
    env.set("QEL_ASSET_ROOT", assets.path().string());
    env.unset("QEL_PIECE_ASSET_ROOT");
    assets.write(still_tile_asset("score", 1), "a picture the tree is asked to decode");

    auto desktop_measure = [](const std::string& text, const qel_core::TextStyle& style, double size) {
        qel_core::TextMetrics metrics;
        metrics.width = 0.5 * size * static_cast<double>(text.size()) + (style.italic ? 3 : 0);
        metrics.height = 1.2 * size;
        return metrics;
    };
    std::vector<FontProbe> measured = interface_font_texts(drawn(scoreboard));
    for (FontProbe& probe : measured) probe.metrics = desktop_measure(probe.text, probe_style(probe), kFontProbeSize);
    std::vector<FontProbe> other_font = measured;
    other_font.back().metrics.width += 1;

    struct Case {
        const char* what;
        std::optional<std::string> file;
        bool picture;
        bool tells;
    };
    const Case cases[] = {
        {"the same font", format_font_probes(measured), true, true},
        {"another font", format_font_probes(other_font), false, true},
        {"no file", std::nullopt, false, false},
        {"a file not in its form", "800 0 78\n", false, false},
    };
    for (const Case& c : cases) {
        for (const bool frame_pending : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (frame_pending ? ", before the first frame" : ""));
            std::filesystem::remove(assets.path() / still_tile_fonts_asset("score"));
            if (c.file) assets.write(still_tile_fonts_asset("score"), *c.file);
            qel_test::on_fresh_thread([&] {
                (void)test::UiLoop::fresh();
                testing::Screen screen;
                int measures = 0;
                screen.recording.text_measurer = [&](const std::string& text, const qel_core::TextStyle& style,
                                                     double size) {
                    ++measures;
                    return std::optional(desktop_measure(text, style, size));
                };
                if (frame_pending) qel_core::present::expect_first_frame();
                qel_reactive::OwnerKey owner = qel_reactive::create_root_owner();
                qel_reactive::with_owner(owner, [&] {
                    const NodeId tile = screen.mount(still_tile("score", still_art(scoreboard)));
                    screen.recording.set_main_root_size(kStillTileSide, kStillTileSide);
                    screen.recording.run_layout();
                    std::optional<NodeId> art = screen.find_kind(tile, "qel.canvas");
                    ASSERT_TRUE(art);
                    auto live = [&] {
                        const auto* commands = screen.at(*art).draw_commands.get_if<canvas::DrawCommands>();
                        return commands != nullptr && !commands->empty();
                    };
                    if (frame_pending) {
                        EXPECT_EQ(live(), !c.tells);
                        EXPECT_EQ(measures, 0);
                        qel_core::present::first_frame_shown();
                        qel_reactive::flush();
                    }
                    EXPECT_EQ(live(), !c.picture);
                    EXPECT_EQ(measures > 0, c.tells);
                });
                qel_reactive::dispose_owner(owner);
            });
        }
    }
}

// Art that follows a setting: the tile asks for the picture of the form the setting names, and
// follows the setting when it changes; a form whose fonts cannot be told is drawn live in that form.
TEST(StillTile, ArtOfSeveralFormsShowsTheFormTheSettingAsksFor) {
    qel::testing::TempDir assets;
    qel::testing::ScopedEnv env;
    env.set("QEL_ASSET_ROOT", assets.path().string());
    env.unset("QEL_PIECE_ASSET_ROOT");
    for (std::size_t form : {0u, 1u, 2u}) assets.write(still_tile_asset("digits", 1, form), "a picture");
    assets.write(still_tile_fonts_asset("digits", 0), "");
    assets.write(still_tile_fonts_asset("digits", 2), "");
    qel_test::on_fresh_thread([&] {
        (void)test::UiLoop::fresh();
        testing::Screen screen;
        qel_reactive::OwnerKey owner = qel_reactive::create_root_owner();
        qel_reactive::with_owner(owner, [&] {
            qel_reactive::Signal<std::size_t> setting{0};
            StillTile art;
            for (const char* name : {"first", "second", "third"}) {
                art.forms.push_back(
                    [name](canvas::Painter& painter, const std::optional<qel_core::image::Image>&, double, double) {
                        canvas::CanvasTextStyle own = interface_text(FontWeight::Bold);
                        own.family = "Atkinson Hyperlegible Next";
                        canvas::draw_text(painter, name, own, 0, 0);
                    });
            }
            art.form = [setting] { return setting.get(); };
            const NodeId tile = screen.mount(still_tile("digits", std::move(art)));
            screen.recording.set_main_root_size(kStillTileSide, kStillTileSide);
            screen.recording.run_layout();
            std::optional<NodeId> canvas_node = screen.find_kind(tile, "qel.canvas");
            ASSERT_TRUE(canvas_node);
            // What the canvas shows: nothing while a picture loads, else the text drawn live.
            auto shown = [&]() -> std::string {
                const auto* commands = screen.at(*canvas_node).draw_commands.get_if<canvas::DrawCommands>();
                if (commands == nullptr || commands->empty()) return "picture";
                const auto* text = commands->front().get_if<qel_draw::canvas::DrawText>();
                return text != nullptr ? text->text : "?";
            };
            EXPECT_EQ(shown(), "picture");
            setting.set(1);
            qel_reactive::flush();
            EXPECT_EQ(shown(), "second");  // its fonts file is missing
            setting.set(2);
            qel_reactive::flush();
            EXPECT_EQ(shown(), "picture");
            setting.set(7);  // past the last form: the last
            qel_reactive::flush();
            EXPECT_EQ(shown(), "picture");
        });
        qel_reactive::dispose_owner(owner);
    });
}

TEST(StillTile, WhatIsDrawnOverTheArtFollowsItLiveWhetherThePictureOrTheDrawingShows) {
    qel::testing::TempDir assets;
    qel::testing::ScopedEnv env;
    env.set("QEL_ASSET_ROOT", assets.path().string());
    env.unset("QEL_PIECE_ASSET_ROOT");
    // No picture for the "plain" art: it is drawn live; the over layer follows it either way.
    qel_test::on_fresh_thread([&] {
        (void)test::UiLoop::fresh();
        testing::Screen screen;
        qel_reactive::OwnerKey owner = qel_reactive::create_root_owner();
        qel_reactive::with_owner(owner, [&] {
            qel_reactive::Signal<int> seconds{45};
            auto written = [](std::string text) {
                return [text](canvas::Painter& painter, const std::optional<qel_core::image::Image>&, double, double) {
                    canvas::CanvasTextStyle own = interface_text(FontWeight::Bold);
                    own.family = "Atkinson Hyperlegible Next";
                    canvas::draw_text(painter, text, own, 0, 0);
                };
            };
            StillTile art{.picture = {}, .draw = written("floor")};
            art.over = [seconds, written](canvas::Painter& painter, const std::optional<qel_core::image::Image>& p,
                                          double w,
                                          double h) { written(std::to_string(seconds.get()))(painter, p, w, h); };
            const NodeId tile = screen.mount(still_tile("plain", std::move(art)));
            screen.recording.set_main_root_size(kStillTileSide, kStillTileSide);
            screen.recording.run_layout();
            std::optional<NodeId> canvas_node = screen.find_kind(tile, "qel.canvas");
            ASSERT_TRUE(canvas_node);
            auto shown = [&] {
                std::vector<std::string> texts;
                const auto* commands = screen.at(*canvas_node).draw_commands.get_if<canvas::DrawCommands>();
                if (commands == nullptr) return texts;
                for (const auto& command : *commands) {
                    if (const auto* text = command.get_if<qel_draw::canvas::DrawText>()) texts.push_back(text->text);
                }
                return texts;
            };
            EXPECT_EQ(shown(), (std::vector<std::string>{"floor", "45"}));
            seconds.set(44);
            qel_reactive::flush();
            EXPECT_EQ(shown(), (std::vector<std::string>{"floor", "44"}));
        });
        qel_reactive::dispose_owner(owner);
    });
}

}  // namespace
}  // namespace gamekit
