// The settings model, installation, opening, the language and theme choices and the panel element,
// through the recording tree.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <mutex>

#include "qel/testing/capture_logger.hpp"
#include "qel/testing/scoped_env.hpp"
#include "qel_core/nav/nav.hpp"
#include "qel_core/present/present.hpp"
#include "qel_core/windows/windows.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_part_preferences/typed.hpp"
#include "qel_piece_settings/content.hpp"
#include "qel_piece_settings/language.hpp"
#include "qel_piece_settings/panel.hpp"
#include "qel_piece_settings/state.hpp"
#include "qel_pieces/inputs.hpp"
#include "qel_reactive/poster.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_test/post_queue.hpp"
#include "qel_test/with_tree.hpp"
#include "qel_toolkit_gtk/navigation.hpp"
#include "qel_pieces/nav.hpp"
#include "memory_preferences.hpp"

namespace qel_piece_settings {
namespace {

using qel_core::NodeId;
using qel_test::RecordingTree;
using test_support::MemoryPreferences;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::shared_ptr<MemoryPreferences> memory_store() {
    auto store = std::make_shared<MemoryPreferences>();
    qel_part_preferences::typed::set_backend(store);
    return store;
}

// A provider in this test program's PROVIDERS table, with counters for its hooks.
int g_feed_enabled_calls = 0;
int g_feed_init_calls = 0;
int g_feed_build_calls = 0;
bool feed_enabled() {
    ++g_feed_enabled_calls;
    return true;
}
void feed_init() { ++g_feed_init_calls; }
SettingsGroup feed_group() {
    ++g_feed_build_calls;
    return SettingsGroup("feed", Text(std::string("Feed")));
}
const SettingsProvider kFeedProvider{"feed", &feed_enabled, &feed_group, &feed_init, 800};

bool extra_enabled() { return true; }
SettingsGroup extra_group() { return SettingsGroup("extra", Text(std::string("Extra"))); }
const SettingsProvider kEarlyProvider{"extra", &extra_enabled, &extra_group, nullptr, -1};

void reset_feed_counters() { g_feed_enabled_calls = g_feed_init_calls = g_feed_build_calls = 0; }

std::vector<std::string> group_ids(const SettingsState& state) {
    std::vector<std::string> ids;
    for (const SettingsGroup& group : state.groups) ids.push_back(group.id);
    return ids;
}

SettingsGroup plain_group(const char* id) { return SettingsGroup(id, Text(std::string(id))); }

// Preferences that leave out this program's PROVIDERS table.
Preferences bare() {
    Preferences preferences;
    preferences.skip_table = true;
    return preferences;
}

// The answers of the GTK backend: a colour scheme, a preferences window and separate windows.
void gtk_like(RecordingTree& tree) {
    tree.support_table[40] = qel_core::tree::Support::Native;
    tree.support_table[41] = qel_core::tree::Support::Native;
    tree.support_table[53] = qel_core::tree::Support::Native;
}

Action counting(std::shared_ptr<int> count) {
    return std::make_shared<const std::function<void()>>([count] { ++*count; });
}

}  // namespace
}  // namespace qel_piece_settings

QEL_SETTINGS_PROVIDER("qel-piece-settings-tests", qel_piece_settings::kFeedProvider);

namespace qel_piece_settings {
namespace {

// --- model -------------------------------------------------------------------------------------

TEST(SettingsModel, RowsJoinTheLastSectionOnlyWhenItHasNoHeaderOrFooter) {
    qel_test::with_tree([](RecordingTree&, NodeId) {
        auto flag = qel_reactive::Signal<bool>(false);
        SettingsGroup loose = plain_group("a")
                                  .row(toggle_signal(Text(std::string("1")), flag))
                                  .row(toggle_signal(Text(std::string("2")), flag));
        EXPECT_EQ(loose.sections.size(), 1u);

        SettingsSection headed;
        headed.header = Text(std::string("Header"));
        SettingsGroup after_header =
            plain_group("b").section(std::move(headed)).row(toggle_signal(Text(std::string("x")), flag));
        ASSERT_EQ(after_header.sections.size(), 2u);
        EXPECT_TRUE(after_header.sections[0].rows.empty());

        SettingsGroup after_plain =
            plain_group("c").section(SettingsSection{}).row(toggle_signal(Text(std::string("x")), flag));
        EXPECT_EQ(after_plain.sections.size(), 1u);
        EXPECT_EQ(after_plain.sections[0].rows.size(), 1u);
    });
}

TEST(SettingsModel, ConfirmAndDestructiveChangeOnlyActionRows) {
    qel_test::with_tree([](RecordingTree&, NodeId) {
        SettingsRow link_row =
            link(Text(std::string("Site")), "https://example.org").confirm(Text(std::string("Sure?"))).destructive();
        EXPECT_EQ(link_row.kind(), RowKind::Link);
        SettingsRow action_row =
            action(Text(std::string("Reset")), [] {}).confirm(Text(std::string("Sure?"))).destructive();
        const auto& payload = std::get<kind::Action>(action_row.payload);
        ASSERT_TRUE(payload.confirmation);
        EXPECT_EQ(*payload.confirmation->owned(), "Sure?");
        EXPECT_TRUE(payload.destructive);
    });
}

TEST(SettingsModel, KeyedIdsPercentEncodeEveryByteOutsideTheUnreservedSet) {
    EXPECT_EQ(keyed_id("pref", "qel.locale"), "pref:qel.locale");
    EXPECT_EQ(keyed_id("pref", "a b/~_-"), "pref:a%20b%2F~_-");
    EXPECT_EQ(keyed_id("pref", "\xC3\xA9"), "pref:%C3%A9");
}

TEST(SettingsModel, SliderBoundsGivenTheWrongWayRoundAreOrderedAndStillClamp) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        auto value = qel_reactive::Signal<double>(5.0);
        SettingsRow row = slider(Text(std::string("Volume")), 10, 0, value);
        const auto& payload = std::get<kind::Slider>(row.payload);
        EXPECT_EQ(payload.minimum, 0);
        EXPECT_EQ(payload.maximum, 10);
        qel_pieces::build(row_piece(nullptr, row), root);
        std::optional<NodeId> control = tree.first_of_kind("qel.slider");
        ASSERT_TRUE(control);
        tree.dispatch(*control, {qel_core::EventKind::ValueChanged, 25.0});
        tree.dispatch(*control, {qel_core::EventKind::ValueChanged, 4.0});
        EXPECT_EQ(value.get_untracked(), 4.0);
    });
}

TEST(SettingsModel, StepperTextTruncatesTowardZeroAndSteppingStopsAtTheBounds) {
    EXPECT_EQ(stepper_text(2.9), "2");
    EXPECT_EQ(stepper_text(-2.9), "-2");
    EXPECT_EQ(stepper_text(std::nan("")), "0");
    EXPECT_EQ(stepper_text(1e300), "9223372036854775807");
    EXPECT_EQ(step_up(0.5, 1, 1), 1);
    EXPECT_EQ(step_down(0.5, 1, 0), 0);
    EXPECT_EQ(step_down(0.5, 1, std::nan("")), -0.5);
}

// --- installation and opening --------------------------------------------------------------------

TEST(SettingsInstall, ProviderGroupsWinDuplicatesAreLoggedAndGroupsSortByOrder) {
    qel_test::with_tree([](RecordingTree&, NodeId) {
        auto* logger = qel::testing::CaptureLogger::install();
        ASSERT_NE(logger, nullptr);
        logger->clear();
        reset_feed_counters();
        Preferences preferences = Preferences{}
                                      .group(plain_group("general"))
                                      .group(plain_group("feed"))
                                      .group(plain_group("sound"))
                                      .group(plain_group("general"))
                                      .provider(kEarlyProvider)
                                      .provider(kFeedProvider);
        std::shared_ptr<SettingsState> state = std::move(preferences).install();
        EXPECT_THAT(group_ids(*state), ElementsAre("extra", "general", "sound", "feed"));
        EXPECT_EQ(g_feed_enabled_calls, 1);
        EXPECT_EQ(g_feed_init_calls, 1);
        EXPECT_EQ(g_feed_build_calls, 1);
        EXPECT_EQ(logger->count(qel::log::Level::Error,
                                "qel-piece-settings: the group id feed belongs to a provider's "
                                "group; the app's group "
                                "under that id is left out, give it another id"),
                  1u);
        EXPECT_EQ(logger->count(qel::log::Level::Error,
                                "qel-piece-settings: two groups have the id general; the second is left out"),
                  1u);
    });
}

TEST(SettingsInstall, ExcludedAndSkippedProvidersContributeNothingAndAreNotCalled) {
    qel_test::with_tree([](RecordingTree&, NodeId) {
        reset_feed_counters();
        Preferences excluded = Preferences{}.group(plain_group("general"));
        excluded.excluded_ids = {"feed"};
        EXPECT_THAT(group_ids(*std::move(excluded).install()), ElementsAre("general"));
        EXPECT_EQ(g_feed_enabled_calls + g_feed_init_calls + g_feed_build_calls, 0);

        Preferences skipped = Preferences{}.group(plain_group("general")).provider(kEarlyProvider);
        skipped.skip_table = true;
        EXPECT_THAT(group_ids(*std::move(skipped).install()), ElementsAre("extra", "general"));
        EXPECT_EQ(g_feed_build_calls, 0);
    });
}

TEST(SettingsInstall, OpenBeforeInstallWarnsAndASecondInstallReplacesTheFirst) {
    qel_test::with_tree([](RecordingTree& tree, NodeId) {
        gtk_like(tree);
        auto* logger = qel::testing::CaptureLogger::install();
        logger->clear();
        EXPECT_FALSE(open());
        EXPECT_EQ(logger->count(qel::log::Level::Warn, "qel-piece-settings: open() before Preferences::install()"), 1u);
        std::shared_ptr<SettingsState> first = bare().group(plain_group("general")).install();
        std::shared_ptr<SettingsState> second = bare().group(plain_group("sound")).install();
        EXPECT_EQ(installed_state(), second);
        EXPECT_FALSE(second->uses_own_window());
        EXPECT_TRUE(open());
        EXPECT_TRUE(qel_core::windows::window_by_id("qel.preferences"));
    });
}

TEST(SettingsInstall, OpenPathFollowsTheFirstSegmentAndIgnoresHiddenGroups) {
    qel_test::with_tree([](RecordingTree& tree, NodeId) {
        gtk_like(tree);
        SettingsGroup hidden = plain_group("records");
        hidden.visible = std::make_shared<const std::function<bool()>>([] { return false; });
        std::shared_ptr<SettingsState> state = bare()
                                                   .group(plain_group("general"))
                                                   .group(plain_group("sound"))
                                                   .group(std::move(hidden))
                                                   .about(About::make())
                                                   .install();
        EXPECT_FALSE(open_path("settings"));
        EXPECT_FALSE(open_path("records"));
        EXPECT_EQ(state->selected_group.get_untracked(), "");
        EXPECT_TRUE(open_path("sound/volume"));
        EXPECT_EQ(state->selected_group.get_untracked(), "sound");
        EXPECT_TRUE(open_path("about/more"));
        EXPECT_TRUE(qel_core::windows::find_window("qel.about"));
    });
}

// A tree that opens windows of its own and keeps what each was opened with.
class OpeningTree : public RecordingTree {
public:
    std::vector<std::pair<qel_spec::AppDescription, qel_core::windows::WindowKind>> opened;
    NodeId open_window(qel_core::AnyValue window, qel_core::windows::WindowKind kind) override {
        if (const auto* spec = window.get_if<qel_spec::AppDescription>()) opened.emplace_back(*spec, kind);
        return make_root(480, 640);
    }
};

// The About window and a group's page open in windows of their own, once per key: the About one
// titled with the app's name, 320 by 480, the page titled with its name, 480 by 560, both shortened
// to their content.
TEST(SettingsWindows, AboutAndGroupPagesOpenOneWindowEachWithTheirTitleAndSize) {
    qel_test::with_tree<OpeningTree>([](OpeningTree& tree, NodeId) {
        gtk_like(tree);
        About about = About::make();
        about.name = Text(std::string("Quindle"));
        std::shared_ptr<SettingsState> state = bare().group(plain_group("general")).about(std::move(about)).install();
        ASSERT_FALSE(state->uses_own_window());

        EXPECT_TRUE(open_path("about"));
        ASSERT_EQ(tree.opened.size(), 1u);
        const auto& [about_spec, about_kind] = tree.opened[0];
        EXPECT_EQ(about_kind, qel_core::windows::WindowKind::About);
        EXPECT_THAT(about_spec.name, HasSubstr("Quindle"));
        EXPECT_EQ(about_spec.window_size.width, 320);
        EXPECT_EQ(about_spec.window_size.height, 480);
        EXPECT_TRUE(about_spec.fit_content_height);
        const std::optional<NodeId> about_window = qel_core::windows::find_window("qel.about");
        ASSERT_TRUE(about_window);
        EXPECT_TRUE(open_path("about"));
        EXPECT_EQ(tree.opened.size(), 1u);

        open_group_page(state, "Licences", std::make_shared<const std::function<BoxedPiece()>>([] {
                            return label_from_text(Text(std::string("Licence text")));
                        }));
        ASSERT_EQ(tree.opened.size(), 2u);
        const auto& [page_spec, page_kind] = tree.opened[1];
        EXPECT_EQ(page_kind, qel_core::windows::WindowKind::Settings);
        EXPECT_EQ(page_spec.name, "Licences");
        EXPECT_EQ(page_spec.window_size.width, 480);
        EXPECT_EQ(page_spec.window_size.height, 560);
        EXPECT_TRUE(page_spec.fit_content_height);
        EXPECT_TRUE(qel_core::windows::find_window("qel.settings.Licences"));
        EXPECT_NE(qel_core::windows::find_window("qel.settings.Licences"), about_window);
    });
}

// The settings' own Preferences window is titled with the settings' title and opened at 480 by
// 640, unshortened; where the backend shows no windows of its own (capability 53 answers 2), the
// About window brings its own navigation: a stack titled "About <name>" whose bar carries the Done
// button.
TEST(SettingsWindows, ThePreferencesWindowHasItsTitleAndSizeAndAnAboutWithoutWindowsNavigates) {
    for (const bool windows : {true, false}) {
        qel_test::with_tree<OpeningTree>([&](OpeningTree& tree, NodeId) {
            gtk_like(tree);
            tree.support_table[41] = qel_core::tree::Support::NotOffered;
            if (!windows) tree.support_table[53] = qel_core::tree::Support::NotOffered;
            About about = About::make();
            about.name = Text(std::string("Quindle"));
            Preferences preferences = bare();
            preferences.title = Text(std::string("Game settings"));
            std::shared_ptr<SettingsState> state =
                std::move(preferences).group(plain_group("general")).about(std::move(about)).install();
            ASSERT_TRUE(state->uses_own_window());
            open_preferences_window(state);
            ASSERT_EQ(tree.opened.size(), 1u);
            const auto& [spec, kind] = tree.opened[0];
            EXPECT_EQ(kind, qel_core::windows::WindowKind::Settings);
            EXPECT_EQ(spec.name, "Game settings");
            EXPECT_EQ(spec.window_size.width, 480);
            EXPECT_EQ(spec.window_size.height, 640);
            EXPECT_FALSE(spec.fit_content_height);
            const std::optional<NodeId> window = qel_core::windows::find_window("qel.preferences");
            ASSERT_TRUE(window);
            EXPECT_TRUE(tree.with_element_id(*window, "settings_root"));
            // Once open, asking again brings the same window back.
            open_preferences_window(state);
            EXPECT_EQ(tree.opened.size(), 1u);

            EXPECT_TRUE(qel_core::windows::open_about());
            const std::optional<NodeId> about_window = qel_core::windows::find_window("qel.about");
            ASSERT_TRUE(about_window);
            EXPECT_TRUE(tree.with_element_id(*about_window, "about_page"));
            std::optional<NodeId> stack;
            for (NodeId node : tree.subtree_of(*about_window)) {
                if (tree.at(node).kind == "qel.nav") stack = node;
            }
            EXPECT_EQ(stack.has_value(), !windows);
            bool done_in_bar = false;
            for (const auto& [window, items] : tree.header_bars) {
                for (const auto& item : items) done_in_bar = done_in_bar || item.id == "about_done";
            }
            EXPECT_EQ(done_in_bar, !windows);
            if (stack) {
                const auto* props = tree.props_as<qel_toolkit_gtk::NavProps>(*stack);
                ASSERT_NE(props, nullptr);
                EXPECT_EQ(props->style, qel_toolkit_gtk::NavStyle::NavigationView);
                std::vector<std::string> titles;
                for (NodeId page : tree.children_of(*stack)) {
                    if (const auto* page_props = tree.props_as<qel_pieces::nav::NavPageProps>(page)) {
                        titles.push_back(page_props->title);
                    }
                }
                EXPECT_THAT(titles, testing::Contains(HasSubstr("Quindle")));
            }
        });
    }
}

TEST(SettingsInstall, OwnWindowModeShowsTheSettingsInTheirOwnWindowWithAPath) {
    qel_test::with_tree([](RecordingTree& tree, NodeId) {
        gtk_like(tree);
        tree.support_table[41] = qel_core::tree::Support::NotOffered;  // no preferences window on this backend
        Preferences preferences = bare().group(plain_group("general")).group(plain_group("sound"));
        std::shared_ptr<SettingsState> state = std::move(preferences).install();
        EXPECT_TRUE(state->uses_own_window());
        EXPECT_TRUE(open());
        ASSERT_TRUE(qel_core::windows::find_window("qel.preferences"));
        EXPECT_TRUE(tree.find_by_id("settings_root"));
        EXPECT_TRUE(tree.find_by_id("prefs_group:sound"));
        EXPECT_TRUE(open_path("sound"));
        EXPECT_EQ(state->path.get_untracked(), (std::vector<std::optional<std::string>>{"sound"}));
        open_group_page(state, "Licences", std::make_shared<const std::function<BoxedPiece()>>([] {
                            return label_from_text(Text(std::string("Licence text")));
                        }));
        open_group_page(state, "Licences", nullptr);
        EXPECT_EQ(state->path.get_untracked(),
                  (std::vector<std::optional<std::string>>{"sound", "page:Licences", "page:Licences"}));
        EXPECT_EQ(about_link_title(std::optional<std::string>("page:")), "");
        EXPECT_EQ(about_link_title(std::optional<std::string>("hidden-id")), "hidden-id");
    });
}

TEST(SettingsInstall, OwnWindowRoutesBelowTheSettingsArePagesOfTheRootStack) {
    using Path = std::vector<std::optional<std::string>>;
    qel_test::with_tree([](RecordingTree& tree, NodeId) {
        gtk_like(tree);
        tree.support_table[41] = qel_core::tree::Support::NotOffered;  // no preferences window on this backend
        std::shared_ptr<SettingsState> state =
            bare().group(plain_group("general")).group(plain_group("sound")).about(About::make()).install();
        ASSERT_TRUE(state->uses_own_window());

        // Opening the window, then handing the rest of the route to the window's stack.
        EXPECT_TRUE(qel_core::nav::navigate("settings/sound"));
        std::optional<NodeId> window = qel_core::windows::find_window("qel.preferences");
        ASSERT_TRUE(window);
        EXPECT_EQ(state->path.get_untracked(), (Path{"sound"}));
        EXPECT_EQ(qel_core::nav::current_route(), "sound");

        // With the window open the stack goes back to its root first; "about" is the About page.
        EXPECT_TRUE(qel_core::nav::navigate("settings/general/about"));
        EXPECT_EQ(state->path.get_untracked(), (Path{"general", std::nullopt}));
        EXPECT_EQ(qel_core::nav::current_route(), "general/about");
        EXPECT_EQ(qel_core::windows::find_window("qel.preferences"), window);

        // Any segment is pushed, even one no group answers (its page is empty).
        EXPECT_TRUE(qel_core::nav::navigate("settings/nowhere"));
        EXPECT_EQ(state->path.get_untracked(), (Path{"nowhere"}));

        // Back pops the top page, then nothing is left to pop.
        EXPECT_TRUE(qel_core::nav::go_back());
        EXPECT_EQ(state->path.get_untracked(), Path{});
        EXPECT_EQ(qel_core::nav::current_route(), "");
    });
}

TEST(SettingsInstall, WithoutAboutNothingOpensAbout) {
    qel_test::with_tree([](RecordingTree&, NodeId) {
        bare().group(plain_group("general")).install();
        EXPECT_FALSE(open_path("about"));
    });
}

// --- language and theme --------------------------------------------------------------------------

TEST(SettingsLanguage, PickerStartsAtTheStoredCodeAndPicksStoreAndApplyTheLocale) {
    qel_test::with_tree([](RecordingTree&, NodeId) {
        qel::testing::ScopedEnv env;
        env.unset("QEL_LOCALE");
        env.unset("QEL_THEME");
        auto store = memory_store();
        store->values["qel.locale"] = "fr";
        qel_localization::set_locale("en");
        SettingsRow row = language_picker(app_languages());
        const auto& picked = std::get<kind::Choice>(row.payload);
        ASSERT_EQ(picked.labels.size(), 14u);
        EXPECT_EQ(picked.selected.get_untracked(), 5u);  // system, ar, de, en, es, fr
        EXPECT_EQ(qel_localization::locale_signal().get_untracked(), "fr");
        ASSERT_TRUE(row.element_id);
        EXPECT_EQ(row.element_id->text(), "language_picker");

        picked.selected.set(2);  // de
        qel_reactive::flush_now();
        EXPECT_EQ(store->values["qel.locale"], "de");
        EXPECT_EQ(qel_localization::locale_signal().get_untracked(), "de");

        picked.selected.set(0);  // follow the system again: back to the locale current at start
        qel_reactive::flush_now();
        EXPECT_EQ(store->values.count("qel.locale"), 0u);
        EXPECT_EQ(qel_localization::locale_signal().get_untracked(), "en");
    });
}

TEST(SettingsLanguage, AnOverridingVariableLeavesTheStoredChoicesUnreadAndUnknownCodesSelectSystem) {
    qel_test::with_tree([](RecordingTree& tree, NodeId) {
        qel::testing::ScopedEnv env;
        env.set("QEL_LOCALE", "ja");
        env.set("QEL_THEME", "dark");
        auto store = memory_store();
        store->values["qel.locale"] = "fr";
        store->values["qel.appearance"] = "light";
        tree.color_scheme = static_cast<qel_core::ColorScheme>(7);
        SettingsRow row = language_picker(app_languages());
        EXPECT_EQ(std::get<kind::Choice>(row.payload).selected.get_untracked(), 0u);
        EXPECT_EQ(locale_preference().get_untracked(), "");
        EXPECT_EQ(theme_preference().get_untracked(), ThemeChoice::System);
        EXPECT_EQ(tree.color_scheme, static_cast<qel_core::ColorScheme>(7));
        EXPECT_EQ(store->values["qel.appearance"], "light");
    });
    qel_test::with_tree([](RecordingTree&, NodeId) {
        qel::testing::ScopedEnv env;
        env.unset("QEL_LOCALE");
        auto store = memory_store();
        store->values["qel.locale"] = "xx-YY";
        SettingsRow row = language_picker(app_languages());
        EXPECT_EQ(std::get<kind::Choice>(row.payload).selected.get_untracked(), 0u);
        EXPECT_EQ(qel_localization::locale_signal().get_untracked(), "xx-YY");
    });
}

TEST(SettingsLanguage, StoredThemeIsAppliedAtStartAndChangesAreStoredAndApplied) {
    qel_test::with_tree([](RecordingTree& tree, NodeId) {
        qel::testing::ScopedEnv env;
        env.unset("QEL_THEME");
        gtk_like(tree);
        auto store = memory_store();
        store->values["qel.appearance"] = "dark";
        apply_environment_overrides();
        EXPECT_EQ(tree.color_scheme, qel_core::ColorScheme::Dark);
        theme_preference().set(ThemeChoice::Light);
        qel_reactive::flush_now();
        EXPECT_EQ(tree.color_scheme, qel_core::ColorScheme::Light);
        EXPECT_EQ(store->values["qel.appearance"], "light");
        theme_preference().set(ThemeChoice::System);
        qel_reactive::flush_now();
        EXPECT_EQ(store->values.count("qel.appearance"), 0u);
    });
    qel_test::with_tree([](RecordingTree& tree, NodeId) {
        qel::testing::ScopedEnv env;
        env.unset("QEL_THEME");
        auto store = memory_store();
        store->values["qel.appearance"] = "Dark";
        tree.support_table[40] = qel_core::tree::Support::NotOffered;
        EXPECT_EQ(theme_preference().get_untracked(), ThemeChoice::System);
        tree.color_scheme = static_cast<qel_core::ColorScheme>(9);
        apply_environment_overrides();
        EXPECT_EQ(tree.color_scheme, static_cast<qel_core::ColorScheme>(9));
    });
}

// --- the panel element ------------------------------------------------------------------------

struct PanelFixture {
    std::shared_ptr<MemoryPreferences> store = memory_store();
    qel_reactive::Signal<double> volume{0.5};
    qel_reactive::Signal<std::string> token{std::string("s3cret-value")};
    std::shared_ptr<int> resets = std::make_shared<int>(0);
    std::shared_ptr<SettingsState> state;

    static bool false_default() { return false; }

    PanelFixture() {
        static const qel_part_preferences::TypedPreference<bool> kHints{"test.hints", &false_default, std::nullopt};
        SettingsGroup general = plain_group("general")
                                    .row(toggle(Text(std::string("Hints")), kHints))
                                    .row(language_picker(app_languages()))
                                    .row(slider(Text(std::string("Volume")), 0, 1, volume))
                                    .row(action(Text(std::string("Reset")), counting(resets))
                                             .confirm(Text(std::string("Reset everything?")))
                                             .destructive());
        SettingsGroup sound = plain_group("sound")
                                  .row(text_field(Text(std::string("Token")), token, std::nullopt, true))
                                  .row(link(Text(std::string("Bad")), "javascript:alert(1)"))
                                  .row(link(Text(std::string("Good")), "https://example.org/"));
        state = bare().group(std::move(general)).group(std::move(sound)).install();
    }
};

const ShellProps& shell_of(RecordingTree& tree, NodeId panel) {
    const ShellProps* props = tree.props_as<ShellProps>(panel);
    if (props == nullptr) throw std::runtime_error("no shell props");
    return *props;
}

std::vector<PanelMessage> panel_messages(RecordingTree& tree, NodeId panel) {
    std::vector<PanelMessage> messages;
    for (const qel_core::AnyValue& update : tree.at(panel).updates) {
        if (const auto* message = update.get_if<PanelMessage>()) messages.push_back(*message);
    }
    return messages;
}

void send_row_event(RecordingTree& tree, NodeId panel, std::uint64_t row_id) {
    tree.dispatch(panel, make_custom_event(kRowEvent, std::to_string(row_id)));
}

TEST(SettingsPanel, PagesRowsAndSlotsDescribeTheVisibleGroups) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        PanelFixture f;
        qel_pieces::build(settings_nav(f.state), root);
        std::optional<NodeId> panel = tree.first_of_kind(kPanelKind);
        ASSERT_TRUE(panel);
        const ShellProps& shell = shell_of(tree, *panel);
        ASSERT_EQ(shell.pages.size(), 2u);
        EXPECT_EQ(shell.visible_page, "general");
        EXPECT_EQ(shell.pages[0].name, "general");
        const std::vector<PanelRow>& rows = shell.pages[0].groups.at(0).rows;
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[0].kind, PanelRowKind::ActionWithSlot);
        EXPECT_EQ(rows[0].activatable, 1);
        EXPECT_EQ(rows[3].kind, PanelRowKind::Action);
        EXPECT_EQ(rows[3].error, 1);
        const std::vector<PanelRow>& sound = shell.pages[1].groups.at(0).rows;
        EXPECT_EQ(sound[1].suffix_icon, std::optional<std::string_view>("adw-external-link-symbolic"));
        // Every control lives in a slot of the panel.
        std::size_t slots = 0;
        for (NodeId child : tree.children_of(*panel)) slots += tree.at(child).kind == kSlotKind ? 1 : 0;
        EXPECT_EQ(slots, 4u);  // toggle, picker, slider, text field
        EXPECT_TRUE(tree.find_by_id("pref:test.hints"));
        EXPECT_TRUE(tree.find_by_id("language_picker"));
    });
}

TEST(SettingsPanel, FlippingTheSwitchOrActivatingItsRowWritesTheTypedPreference) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        PanelFixture f;
        qel_pieces::build(settings_nav(f.state), root);
        NodeId panel = *tree.first_of_kind(kPanelKind);
        NodeId toggle_node = *tree.first_of_kind("qel.toggle");
        tree.dispatch(toggle_node, {qel_core::EventKind::SwitchFlipped, true});
        EXPECT_EQ(f.store->values["test.hints"], "true");
        send_row_event(tree, panel, shell_of(tree, panel).pages[0].groups[0].rows[0].row_id);
        EXPECT_EQ(f.store->values.count("test.hints"), 0u);  // back to the default: the key goes
        // Event payloads that are not row ids are ignored.
        tree.dispatch(panel, make_custom_event(kRowEvent, "not a number"));
        tree.dispatch(panel, make_custom_event(kRowEvent, "999999"));
        EXPECT_EQ(f.store->values.count("test.hints"), 0u);
    });
}

TEST(SettingsPanel, AConfirmedActionRunsOnceAndACancelledOneNever) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        qel_test::PostQueue::get();
        ASSERT_TRUE(qel_core::present::set_dialog_mode(qel_core::present::DialogMode::Scripted));
        PanelFixture f;
        qel_pieces::build(settings_nav(f.state), root);
        NodeId panel = *tree.first_of_kind(kPanelKind);
        std::uint64_t reset_row = shell_of(tree, panel).pages[0].groups[0].rows[3].row_id;

        send_row_event(tree, panel, reset_row);
        auto shown = qel_core::present::pending();
        ASSERT_TRUE(shown);
        const auto& alert = std::get<qel_core::present::Alert>(shown->second.form);
        EXPECT_EQ(alert.title, "Reset");
        EXPECT_EQ(alert.message, std::optional<std::string>("Reset everything?"));
        EXPECT_EQ(*f.resets, 0);
        ASSERT_TRUE(qel_core::present::respond(shown->first, qel_core::present::Response::button(1)));
        qel_test::PostQueue::get().run();
        EXPECT_EQ(*f.resets, 1);

        send_row_event(tree, panel, reset_row);
        shown = qel_core::present::pending();
        ASSERT_TRUE(shown);
        ASSERT_TRUE(qel_core::present::respond(shown->first, qel_core::present::Response::button(0)));
        qel_test::PostQueue::get().run();
        send_row_event(tree, panel, reset_row);
        shown = qel_core::present::pending();
        ASSERT_TRUE(shown);
        ASSERT_TRUE(qel_core::present::respond(shown->first, qel_core::present::Response::dismissed()));
        qel_test::PostQueue::get().run();
        EXPECT_EQ(*f.resets, 1);
    });
}

TEST(SettingsPanel, LinkRowsOpenOnlyWebAddresses) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        auto* logger = qel::testing::CaptureLogger::install();
        logger->clear();
        PanelFixture f;
        qel_pieces::build(settings_nav(f.state), root);
        NodeId panel = *tree.first_of_kind(kPanelKind);
        const std::vector<PanelRow>& rows = shell_of(tree, panel).pages[1].groups[0].rows;
        send_row_event(tree, panel, rows[1].row_id);
        send_row_event(tree, panel, rows[2].row_id);
        EXPECT_THAT(tree.opened_uris, ElementsAre("https://example.org/"));
        EXPECT_EQ(logger->count(qel::log::Level::Warn, "a link with the scheme \"javascript\" is ignored"), 1u);
        for (const char* address :
             {"file:///etc/passwd", "mailto:a@b.c", "https:no-slashes", "http://a b", "HTTPS://EXAMPLE.ORG", ""}) {
            tree.opened_uris.clear();
            bool opened = open_link(address);
            EXPECT_EQ(opened, std::string_view(address) == "HTTPS://EXAMPLE.ORG") << address;
        }
    });
}

TEST(SettingsPanel, SecureTextReachesNeitherThePanelPropsNorTheLog) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        auto* logger = qel::testing::CaptureLogger::install();
        logger->clear();
        PanelFixture f;
        qel_pieces::build(settings_nav(f.state), root);
        NodeId panel = *tree.first_of_kind(kPanelKind);
        for (const PanelPage& page : shell_of(tree, panel).pages) {
            for (const PanelGroup& group : page.groups) {
                for (const PanelRow& row : group.rows) {
                    EXPECT_THAT(row.title + row.subtitle, ::testing::Not(HasSubstr("s3cret")));
                }
            }
        }
        NodeId field = *tree.first_of_kind("qel.text_field");
        ASSERT_TRUE(tree.at(field).text_field_options);
        EXPECT_TRUE(tree.at(field).text_field_options->secure);
        tree.dispatch(field, {qel_core::EventKind::TextChanged, std::string("n3w-s3cret")});
        EXPECT_EQ(f.token.get_untracked(), "n3w-s3cret");
        for (const auto& record : logger->take()) EXPECT_THAT(record.message, ::testing::Not(HasSubstr("s3cret")));
    });
}

TEST(SettingsPanel, PickingALanguageRetitlesThePanelAndPageSwitchesFollowBothWays) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        qel::testing::ScopedEnv env;
        env.unset("QEL_LOCALE");
        qel_localization::set_locale("en");
        PanelFixture f;
        qel_pieces::build(settings_nav(f.state), root);
        NodeId panel = *tree.first_of_kind(kPanelKind);
        std::uint64_t language_row = shell_of(tree, panel).pages[0].groups[0].rows[1].row_id;
        EXPECT_EQ(shell_of(tree, panel).pages[0].groups[0].rows[1].title, "Language");

        NodeId picker = *tree.first_of_kind("qel.picker");
        tree.dispatch(picker, {qel_core::EventKind::SelectionChanged, std::uint64_t{2}});  // de
        EXPECT_EQ(f.store->values["qel.locale"], "de");
        std::vector<PanelMessage> messages = panel_messages(tree, panel);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back().kind, PanelMessage::Kind::RowTitle);
        EXPECT_EQ(messages.back().id, language_row);
        EXPECT_EQ(messages.back().text, "Sprache");

        tree.dispatch(panel, make_custom_event(kSelectEvent, "sound"));
        EXPECT_EQ(f.state->selected_group.get_untracked(), "sound");
        std::size_t before = panel_messages(tree, panel).size();
        f.state->selected_group.set("general");
        qel_reactive::flush_now();
        messages = panel_messages(tree, panel);
        ASSERT_EQ(messages.size(), before + 1);
        EXPECT_EQ(messages.back().kind, PanelMessage::Kind::SelectPage);
        EXPECT_EQ(messages.back().page, "general");
    });
}

TEST(SettingsPanel, DynamicSectionsAreBuiltWhenThePageIsFirstShownAndRebuiltOnChange) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        auto count = qel_reactive::Signal<int>(1);
        auto builds = std::make_shared<int>(0);
        auto flag = qel_reactive::Signal<bool>(false);
        SettingsGroup feed = plain_group("feed");
        feed.dynamic_sections =
            std::make_shared<const std::function<std::vector<SettingsSection>()>>([count, builds, flag] {
                ++*builds;
                SettingsSection section;
                for (int i = 0; i < count.get(); ++i) {
                    section.rows.push_back(toggle_signal(Text("Item " + std::to_string(i)), flag));
                }
                return std::vector<SettingsSection>{std::move(section)};
            });
        std::shared_ptr<SettingsState> state = bare().group(plain_group("general")).group(std::move(feed)).install();
        qel_pieces::build(settings_nav(state), root);
        NodeId panel = *tree.first_of_kind(kPanelKind);
        EXPECT_EQ(*builds, 0);
        EXPECT_TRUE(shell_of(tree, panel).pages[1].groups.empty());

        tree.dispatch(panel, make_custom_event(kSelectEvent, "feed"));
        EXPECT_EQ(*builds, 1);
        auto replacements = [&] {
            std::vector<PanelMessage> found;
            for (const PanelMessage& message : panel_messages(tree, panel)) {
                if (message.kind == PanelMessage::Kind::ReplaceGroups) found.push_back(message);
            }
            return found;
        };
        ASSERT_EQ(replacements().size(), 1u);
        EXPECT_EQ(replacements()[0].page, "feed");
        std::uint64_t first_row = replacements()[0].groups.at(0).rows.at(0).row_id;
        EXPECT_EQ(tree.children_of(panel).size(), 1u);  // the slot of the one dynamic row

        count.set(2);
        qel_reactive::flush_now();
        ASSERT_EQ(replacements().size(), 2u);
        EXPECT_EQ(replacements()[1].groups.at(0).rows.size(), 2u);
        std::size_t toggles = 0;
        for (NodeId child : tree.children_of(panel)) toggles += tree.at(child).kind == kSlotKind ? 1 : 0;
        EXPECT_EQ(toggles, 2u);                  // the first build's slot is gone
        send_row_event(tree, panel, first_row);  // a row of the old build does nothing any more
        EXPECT_FALSE(flag.get_untracked());
        send_row_event(tree, panel, replacements()[1].groups[0].rows[1].row_id);
        EXPECT_TRUE(flag.get_untracked());

        tree.dispatch(panel, make_custom_event(kSelectEvent, "general"));
        EXPECT_EQ(*builds, 2);
    });
}

TEST(SettingsPanel, EveryGroupHiddenGivesNoPanel) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        SettingsGroup hidden = plain_group("general");
        hidden.visible = std::make_shared<const std::function<bool()>>([] { return false; });
        std::shared_ptr<SettingsState> state = bare().group(std::move(hidden)).install();
        EXPECT_FALSE(panel_piece_for(state));
        qel_pieces::build(settings_nav(state), root);
        EXPECT_FALSE(tree.first_of_kind(kPanelKind));
    });
}

TEST(SettingsPanel, EventNumbersAreUnsignedDecimalWithAnOptionalPlus) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> expected;
    };
    for (const Case& c :
         {Case{"12", 12}, Case{"+7", 7}, Case{"", std::nullopt}, Case{"-1", std::nullopt}, Case{"1x", std::nullopt},
          Case{"++1", std::nullopt}, Case{"18446744073709551616", std::nullopt}}) {
        EXPECT_EQ(parse_event_number(c.text), c.expected) << c.text;
    }
}

TEST(SettingsPanel, TheWidthReportSettlesWhenAScrollbarMakesItFlipBackAndForth) {
    WidthReportGuard guard;
    EXPECT_EQ(guard.accept(400), std::optional<double>(400));
    EXPECT_EQ(guard.accept(400), std::nullopt);
    EXPECT_EQ(guard.accept(385), std::optional<double>(385));  // a scrollbar appeared
    EXPECT_EQ(guard.accept(400), std::nullopt);                // and went: the loop is cut here
    EXPECT_EQ(guard.accept(385), std::nullopt);
    EXPECT_EQ(guard.accept(400), std::nullopt);
    EXPECT_EQ(guard.accept(600), std::optional<double>(600));  // a real resize is reported again

    WidthReportGuard widening;
    EXPECT_EQ(widening.accept(385), std::optional<double>(385));
    EXPECT_EQ(widening.accept(400), std::optional<double>(400));
    EXPECT_EQ(widening.accept(385), std::optional<double>(385));  // settles on the narrower width
    EXPECT_EQ(widening.accept(400), std::nullopt);
}

}  // namespace
}  // namespace qel_piece_settings
