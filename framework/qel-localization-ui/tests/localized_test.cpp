#include "qel_localization_ui/localized.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "qel_core/environment/ambient.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_pieces/sources.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace {

using qel_core::NodeId;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;
using qel_test::with_tree;
namespace ui = qel_localization_ui;

struct TitleUpdate {
    std::string title;
};

constexpr std::array<qel_localization::CatalogEntry, 2> kApp{{
    {"en", "app_hello = Hello { $name }\nqel_ok = Fine\n"},
    {"ar", "app_hello = مرحبا { $name }\n"},
}};

constexpr std::array<qel_localization::CatalogEntry, 2> kPackageEntries{{
    {"en", "pk_play = Play\n"},
    {"de", "pk_play = Spielen\n"},
}};
constexpr qel_localization::Catalog kPackage{"uitest", "en", kPackageEntries};

TEST(LocalizedText, AppFrameworkAndPackageKeysResolveWithArguments) {
    on_fresh_thread([] {
        ui::install_app(kApp, "en");
        qel_localization::set_locale("en");
        EXPECT_EQ(ui::resolve(ui::core_text("app_hello").arg("name", "Ada")), "Hello \u2068Ada\u2069");
        EXPECT_EQ(ui::resolve(ui::core_text("qel_ok")), "Fine");  // the app's own wins
        EXPECT_EQ(ui::resolve(ui::settings_done_text()), qel_localization::format_app("en", "qel_settings_done"));
        EXPECT_EQ(ui::resolve_owned(ui::localized(kPackage, "pk_play")), "Play");
        EXPECT_EQ(ui::resolve(ui::core_text("nowhere")), "\u27E8nowhere\u27E9");
    });
}

TEST(LocalizedText, BoundTextFollowsTheLocaleAndSendsOnlyChanges) {
    with_tree([](RecordingTree& recording, NodeId root) {
        ui::install_app(kApp, "en");
        qel_localization::set_locale("en");
        qel_pieces::Text live = qel_pieces::text_from_localized(ui::localized(kPackage, "pk_play"));
        qel_pieces::Text frozen = qel_pieces::text_from_str(qel_pieces::text_get_untracked(live));
        NodeId a = qel_core::tree::mount_element(root, "qel.button", TitleUpdate{"Play"}, {});
        NodeId b = qel_core::tree::mount_element(root, "qel.button", TitleUpdate{"Play"}, {});
        auto make = [](std::string text) { return TitleUpdate{std::move(text)}; };
        EXPECT_TRUE(qel_pieces::sources::bind_text(std::move(live), a, true, make));
        EXPECT_FALSE(qel_pieces::sources::bind_text(std::move(frozen), b, true, make));

        qel_localization::set_locale("en-GB");  // same words: nothing sent
        qel_reactive::flush_now();
        EXPECT_TRUE(recording.at(a).updates.empty());
        qel_localization::set_locale("de");
        qel_reactive::flush_now();
        ASSERT_EQ(recording.at(a).updates.size(), 1u);
        EXPECT_EQ(recording.at(a).updates[0].get<TitleUpdate>().title, "Spielen");
        EXPECT_TRUE(recording.at(b).updates.empty());
    });
}

TEST(LocalizedText, InstallSetsTheLayoutDirection) {
    on_fresh_thread([] {
        RecordingTree::install();
        const std::string preferred[] = {"ar"};
        qel_localization::add_preferred_locales(preferred);
        ui::install_app(kApp, "en");
        EXPECT_TRUE(qel_core::layout_is_rtl());
    });
}

TEST(LocalizedText, TheLayoutDirectionFollowsALaterChangeOfLanguage) {
    with_tree([](RecordingTree& recording, NodeId) {
        ui::install_app(kApp, "en");
        qel_localization::set_locale("en");
        qel_reactive::flush_now();
        ASSERT_FALSE(qel_core::layout_is_rtl());
        const std::size_t before = recording.layout_runs;
        qel_localization::set_locale("ar");
        qel_reactive::flush_now();
        EXPECT_TRUE(qel_core::layout_is_rtl());
        EXPECT_GT(recording.layout_runs, before);  // laid out again, mirrored
        qel_localization::set_locale("de");
        qel_reactive::flush_now();
        EXPECT_FALSE(qel_core::layout_is_rtl());
    });
}

}  // namespace
