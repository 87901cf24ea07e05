// Section cards, the About page and its text pages, through the recording tree.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "qel_core/layout/decorators.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_piece_settings/cards.hpp"
#include "qel_piece_settings/content.hpp"
#include "qel_piece_settings/row.hpp"
#include "qel_piece_settings/state.hpp"
#include "qel_pieces/container_props.hpp"
#include "qel_pieces/image.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_spec/symbols.hpp"
#include "qel_test/with_tree.hpp"

namespace qel_piece_settings {
namespace {

using qel_core::NodeId;
using qel_test::RecordingTree;

BoxedPiece plain_label(std::string text) {
    return qel_pieces::make_piece([text](const NodeId& parent) {
        return qel_pieces::leaves::mount_label(qel_pieces::leaves::Label(Text(text)), parent);
    });
}

// The texts of the labels under a node, in tree order.
void label_texts(const RecordingTree& tree, NodeId node, std::vector<std::string>& out) {
    if (const auto* label = tree.props_as<qel_pieces::leaves::LabelProps>(node)) out.push_back(label->text);
    for (NodeId child : tree.children_of(node)) label_texts(tree, child, out);
}

bool is_card(const RecordingTree& tree, NodeId node) {
    const auto* props = tree.props_as<qel_pieces::decorators::ContainerProps>(node);
    return props != nullptr && props->reserved == qel_draw::decorators::ContainerStyle::Card &&
           props->corner_radius == 10 && props->clip;
}

TEST(SectionCards, CaptionsSitAroundTheCardInOrderAndACardAloneIsTheOutermostNode) {
    struct Case {
        const char* name;
        bool header;
        bool footer;
        std::vector<std::string> order;  // "card" for the card, else a caption's text
    };
    const std::vector<Case> cases = {
        {"plain", false, false, {"card"}},
        {"header", true, false, {"Above", "card"}},
        {"footer", false, true, {"card", "Below"}},
        {"both", true, true, {"Above", "card", "Below"}},
    };
    for (const Case& each : cases) {
        qel_test::with_tree([&](RecordingTree& tree, NodeId root) {
            std::vector<BoxedPiece> rows;
            rows.push_back(plain_label("one"));
            rows.push_back(plain_label("two"));
            SectionCard card{std::move(rows), std::nullopt, std::nullopt};
            if (each.header) card.header = Text(std::string("Above"));
            if (each.footer) card.footer = Text(std::string("Below"));
            NodeId outer = SectionCard::build(std::move(card), root);
            std::vector<std::string> seen;
            if (is_card(tree, outer)) {
                seen.push_back("card");
            } else {
                for (NodeId child : tree.children_of(outer)) {
                    if (is_card(tree, child)) {
                        seen.push_back("card");
                        continue;
                    }
                    std::vector<std::string> texts;
                    label_texts(tree, child, texts);
                    seen.insert(seen.end(), texts.begin(), texts.end());
                }
            }
            EXPECT_EQ(seen, each.order) << each.name;
            std::vector<std::string> all;
            label_texts(tree, outer, all);
            EXPECT_THAT(all, ::testing::IsSupersetOf({"one", "two"})) << each.name;
        });
    }
}

TEST(SectionCards, AnEmptyRowListStillBuildsThePaddedCard) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        NodeId card = SectionCard::build(SectionCard{std::vector<BoxedPiece>{}, std::nullopt, std::nullopt}, root);
        EXPECT_TRUE(is_card(tree, card));
        EXPECT_EQ(tree.at(card).accessibility.flags[0], 1);
        EXPECT_EQ(tree.children_of(card).size(), 1u);
    });
}

std::shared_ptr<SettingsState> state_with(About about) {
    auto state = std::make_shared<SettingsState>();
    state->about = std::move(about);
    return state;
}

TEST(AboutPage, ShowsTheHeaderLinksTextPagesAndCopyrightWithTheirIds) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        qel_localization::set_locale("en");
        About about;
        about.name = Text(std::string("Quindle Deluxe"));
        about.version = "3.0.3";
        about.build = "109";
        about.tagline = Text(std::string("Many games"));
        about.links = {{Text(std::string("Website")), "https://example.org"},
                       {Text(std::string("Source")), "https://example.org/src"}};
        about.privacy = "https://example.org/privacy";
        about.acknowledgements = Text(std::string("Ada"));
        about.licences = Text(std::string("Play freely."));
        about.copyright = Text(std::string("© The Makers"));
        qel_pieces::build(about_page(state_with(about)), root);

        for (const char* id : {"about_page", "about_name", "about_version", "about_tagline", "about_link:0",
                               "about_link:1", "about_privacy", "about_copyright"}) {
            EXPECT_TRUE(tree.find_by_id(id)) << id;
        }
        EXPECT_FALSE(tree.find_by_id("about_link:2"));  // the privacy link is not counted among the links
        std::vector<std::string> texts;
        label_texts(tree, root, texts);
        std::optional<std::string> version = version_text(about);
        ASSERT_TRUE(version);
        EXPECT_THAT(*version, ::testing::AllOf(::testing::HasSubstr("3.0.3"), ::testing::EndsWith(" (109)")));
        EXPECT_THAT(texts, ::testing::Contains(*version));
        EXPECT_THAT(texts, ::testing::IsSupersetOf({"Quindle Deluxe", "Acknowledgements", "Licenses"}));
    });
}

TEST(AboutPage, ANameAndVersionAloneGiveTheHeaderAndNoEmptySections) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        About about;
        about.version = "2.0";
        about.build = "";
        // A custom page that declines leaves the standard page in place.
        about.custom = std::make_shared<const std::function<std::optional<BoxedPiece>()>>(
            []() -> std::optional<BoxedPiece> { return std::nullopt; });
        qel_pieces::build(about_page(state_with(about)), root);
        EXPECT_TRUE(tree.find_by_id("about_name"));
        std::vector<std::string> texts;
        label_texts(tree, root, texts);
        std::optional<std::string> version = version_text(about);
        ASSERT_TRUE(version);
        EXPECT_THAT(*version, ::testing::Not(::testing::HasSubstr("(")));
        EXPECT_EQ(texts, (std::vector<std::string>{"Quindle", *version}));
        for (const char* id : {"about_tagline", "about_link:0", "about_privacy", "about_copyright"}) {
            EXPECT_FALSE(tree.find_by_id(id)) << id;
        }
        bool any_card = false;
        std::vector<NodeId> pending{root};
        while (!pending.empty()) {
            NodeId node = pending.back();
            pending.pop_back();
            any_card = any_card || is_card(tree, node);
            for (NodeId child : tree.children_of(node)) pending.push_back(child);
        }
        EXPECT_FALSE(any_card);
    });
}

TEST(AboutTextPages, EachOpeningBuildsAFreshPageOfTheRowsOwnText) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        SettingsRow row = licences_row(qel_localization_ui::about_licenses_text(), "Play freely.");
        ASSERT_EQ(row.kind(), RowKind::Navigation);
        const PieceBuilder& page = std::get<kind::Navigation>(row.payload).page;
        NodeId first = qel_pieces::build((*page)(), root);
        NodeId second = qel_pieces::build((*page)(), root);
        EXPECT_NE(first, second);
        for (NodeId built : {first, second}) {
            EXPECT_EQ(tree.at(built).kind, "qel.scroll");
            std::vector<std::string> texts;
            label_texts(tree, built, texts);
            EXPECT_EQ(texts, std::vector<std::string>{"Play freely."});
        }
        NodeId empty = qel_pieces::build(text_page("", false), root);
        std::vector<std::string> texts;
        label_texts(tree, empty, texts);
        EXPECT_EQ(texts, std::vector<std::string>{""});
    });
}

TEST(DoneButtons, PressingWithNoWindowOpenDoesNothing) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        LabelledButton done =
            close_settings_window_on_press(labelled_button("settings_done", qel_localization_ui::settings_done_text()));
        ASSERT_TRUE(done.button.action);
        qel_pieces::build(labelled_button_piece(std::move(done)), root);
        std::optional<NodeId> button = tree.find_by_id("settings_done");
        ASSERT_TRUE(button);
        tree.dispatch(*button, qel_core::NativeEvent::simple(qel_core::EventKind::ButtonPressed));
        EXPECT_TRUE(tree.contains(root));
    });
}

TEST(DoneButtons, TheOwnSettingsWindowHasADoneButtonInItsBarOnlyWhenAsked) {
    for (bool with_done : {true, false}) {
        qel_test::with_tree([with_done](RecordingTree& tree, NodeId root) {
            std::shared_ptr<SettingsState> state = Preferences{}.install();
            qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
            qel_reactive::with_owner(owner, [&] { qel_pieces::build(settings_root(state, with_done), root); });
            std::vector<std::string> ids;
            for (const auto& item : tree.header_bars[root]) ids.push_back(item.id);
            EXPECT_EQ(std::count(ids.begin(), ids.end(), "settings_done"), with_done ? 1 : 0) << with_done;
            qel_reactive::dispose_owner(owner);
        });
    }
}

// The first node under `node` (itself included) with a tap handler.
std::optional<NodeId> tappable_under(const RecordingTree& tree, NodeId node) {
    if (!tree.at(node).handlers.empty()) return node;
    for (NodeId child : tree.children_of(node)) {
        if (std::optional<NodeId> found = tappable_under(tree, child)) return found;
    }
    return std::nullopt;
}

TEST(ImageRows, ALinkRowWithAPictureOpensItsAddressOnATapUnlessDisabledAndShowsTheArrow) {
    for (bool enabled : {true, false}) {
        qel_test::with_tree([enabled](RecordingTree& tree, NodeId root) {
            auto state = std::make_shared<SettingsState>();
            SettingsRow row = link(Text(std::string("Site")), "https://example.org/").enabled_when(enabled);
            row.image.value = std::string("site-picture");
            NodeId node = qel_pieces::build(settings_row_piece(state, row), root);
            std::vector<std::string> texts;
            label_texts(tree, node, texts);
            EXPECT_THAT(texts, testing::ElementsAre("Site", "\u2197"));
            std::optional<NodeId> target = tappable_under(tree, node);
            ASSERT_TRUE(target);
            tree.dispatch(*target, qel_core::NativeEvent::tap(1, 1));
            EXPECT_EQ(tree.opened_uris.size(), enabled ? 1u : 0u);
        });
    }
}

// The first node under `node` (itself included) that answers `wanted`, in tree order.
template <class Wanted>
std::optional<NodeId> first_under(const RecordingTree& tree, NodeId node, const Wanted& wanted) {
    if (wanted(node)) return node;
    for (NodeId child : tree.children_of(node)) {
        if (std::optional<NodeId> found = first_under(tree, child, wanted)) return found;
    }
    return std::nullopt;
}

// A group row leads with its picture, else its symbol drawn from the symbol's own document or its
// named icon; with nothing to show, an empty square of the icon's size keeps the texts aligned.
TEST(ImageRows, AGroupRowLeadsWithItsPictureSymbolOrIconInItsOwnSquare) {
    const auto picture =
        std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 1, 2});
    const std::string gear = *qel_spec::symbol_svg(qel_spec::Symbol::Settings);
    struct Case {
        const char* name;
        GroupIcon icon;
        bool with_picture;
        double square;
        // What the image element shows: its bytes, or its name; no image element when both are empty.
        std::string bytes;
        std::string named;
        std::uint8_t adaptive;
    };
    const std::vector<Case> cases = {
        {"picture as bytes", GroupIcon{}, true, 40, std::string(picture->begin(), picture->end()), "", 0},
        {"picture over a symbol", GroupIcon{std::uint8_t{11}}, true, 40, std::string(picture->begin(), picture->end()),
         "", 0},
        {"symbol", GroupIcon{std::uint8_t{11}}, false, 24, gear, "", 1},
        {"named icon", icon_named("speaker"), false, 24, "", "speaker", 0},
        {"symbol without a document", GroupIcon{std::uint8_t{57}}, false, 24, "", "", 0},
        {"symbol out of range", GroupIcon{std::uint8_t{200}}, false, 24, "", "", 0},
        {"nothing", GroupIcon{}, false, 24, "", "", 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        qel_test::with_tree([&](RecordingTree& tree, NodeId root) {
            auto state = std::make_shared<SettingsState>();
            SettingsGroup group("sound", Text(std::string("Sound")));
            group.icon = each.icon;
            if (each.with_picture) group.image.value = picture;
            NodeId row = qel_pieces::build(group_nav_row(state, group), root);
            std::optional<NodeId> frame = first_under(tree, row, [&](NodeId node) {
                const auto* layout = dynamic_cast<const qel_core::layout::FrameLayout*>(tree.at(node).layout.get());
                return layout != nullptr && layout->width && layout->height;
            });
            ASSERT_TRUE(frame);
            const auto* square = dynamic_cast<const qel_core::layout::FrameLayout*>(tree.at(*frame).layout.get());
            EXPECT_EQ(square->width, std::optional<double>(each.square));
            EXPECT_EQ(square->height, std::optional<double>(each.square));
            std::optional<NodeId> image =
                first_under(tree, row, [&](NodeId node) { return tree.at(node).kind == "qel.image"; });
            ASSERT_EQ(image.has_value(), !each.bytes.empty() || !each.named.empty());
            if (!image) return;
            EXPECT_EQ(tree.parent_of(*image), frame);
            const auto* clip = tree.props_as<qel_pieces::decorators::ContainerProps>(tree.parent_of(*frame).value());
            ASSERT_NE(clip, nullptr);
            EXPECT_EQ(clip->corner_radius, each.with_picture ? 9 : 0);
            const auto* props = tree.props_as<qel_pieces::image::ImageProps>(*image);
            ASSERT_NE(props, nullptr);
            EXPECT_EQ(props->encoded ? std::string(props->encoded->begin(), props->encoded->end()) : std::string(),
                      each.bytes);
            EXPECT_EQ(props->source.name(), each.named);
            EXPECT_EQ(props->flags[2], each.adaptive);
        });
    }
}

}  // namespace
}  // namespace qel_piece_settings
