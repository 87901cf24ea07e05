// The icons the app's settings name resolve on a real display to files the icon theme serves, so
// no settings page shows GTK's missing-image icon in their place.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <variant>

#include "qel/testing/scoped_env.hpp"
#include "qel/testing/temp_dir.hpp"
#include "qel_test/with_tree.hpp"
#include "qel_toolkit_gtk/icons.hpp"
#include "qel_toolkit_gtk/images.hpp"
#include "quindle/app.hpp"

namespace quindle {
namespace {

TEST(AppIcons, EveryIconTheSettingsNameResolvesToAnIconTheThemeServes) {
    // A cache of its own: the icons are rendered into it on this run, as on a first start.
    qel::testing::TempDir cache;
    qel::testing::ScopedEnv env;
    env.set("XDG_CACHE_HOME", cache.path().string());
    ASSERT_TRUE(gtk_init_check());
    adw_init();
    GtkIconTheme* theme = gtk_icon_theme_get_for_display(gdk_display_get_default());

    // The settings are built where a tree is installed; the icons are looked up here, on GTK's thread.
    std::set<std::string> named;
    qel_test::with_tree([&](qel_test::RecordingTree&, qel_core::NodeId) {
        for (const qel_piece_settings::SettingsGroup& group : app_preferences().groups) {
            if (const auto* name = std::get_if<std::string>(&group.icon.value)) named.insert(*name);
        }
    });
    EXPECT_EQ(named, (std::set<std::string>{"prefs_records", "prefs_sound"}));
    for (const std::string& name : named) {
        std::optional<std::string> served = qel_toolkit_gtk::resolve_icon(name);
        ASSERT_TRUE(served.has_value()) << name;
        EXPECT_EQ(*served, name + "-symbolic");
        // The theme hands out the rendered file, not its missing-image icon.
        qel::ObjectRef icon = qel::ObjectRef::adopt(gtk_icon_theme_lookup_icon(
            theme, served->c_str(), nullptr, 16, 1, GTK_TEXT_DIR_NONE, static_cast<GtkIconLookupFlags>(0)));
        EXPECT_STREQ(gtk_icon_paintable_get_icon_name(icon.as<GtkIconPaintable>()), served->c_str());
        // Asked again (the file is there now), the same name.
        EXPECT_EQ(qel_toolkit_gtk::resolve_icon(name), served);
    }
    // A page without an icon of its own shows the transparent one.
    EXPECT_EQ(qel_toolkit_gtk::blank_icon_name(), std::optional<std::string>("qel-blank-symbolic"));
    EXPECT_EQ(qel_toolkit_gtk::resolve_icon("no_such_icon"), std::nullopt);
}

}  // namespace
}  // namespace quindle
