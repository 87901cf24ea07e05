// The renderer registry: table order, duplicates, lookups and the optional resource bundle.

#include "qel_toolkit_gtk/toolkit.hpp"

#include <gtest/gtest.h>

#include "qel/log.hpp"
#include "qel/testing/capture_logger.hpp"
#include "qel/testing/scoped_env.hpp"

namespace qel_toolkit_gtk {
namespace {

int g_unmounted = 0;

GtkWidget* create_nothing(GtkToolkit&, const qel_core::AnyValue&, std::uint64_t) { return nullptr; }
void update_nothing(GtkToolkit&, GtkWidget*, const qel_core::AnyValue&) {}
void count_unmount(GtkToolkit&, GtkWidget*) { ++g_unmounted; }

qel_spec::RendererEntry row_entry() { return {"qel-piece-settings.row", create_nothing, update_nothing}; }
qel_spec::RendererEntry stepper_entry() {
    return {"qel.piece.stepper", create_nothing, update_nothing, nullptr, count_unmount};
}
qel_spec::RendererEntry stepper_again() { return {"qel.piece.stepper", create_nothing, update_nothing}; }

TEST(RendererRegistry, AnEmptyTableGivesAnEmptyMapWhoseLookupsFindNothing) {
    GtkToolkit toolkit = build_renderer_registry_from({});
    EXPECT_TRUE(toolkit.renderers.empty());
    EXPECT_EQ(toolkit.renderer_for("qel.piece.stepper"), nullptr);
    g_unmounted = 0;
    unmount_custom_view(toolkit, "qel.piece.stepper", nullptr);
    EXPECT_EQ(g_unmounted, 0);
    EXPECT_TRUE(toolkit.windows.empty());
    EXPECT_FALSE(toolkit.application);
}

TEST(RendererRegistry, LookupsAreExactAndUnmountRunsOnlyWhereAnEntryHasOne) {
    const qel_spec::RendererEntryFn entries[] = {row_entry, stepper_entry};
    GtkToolkit toolkit = build_renderer_registry_from(entries);
    ASSERT_NE(toolkit.renderer_for("qel-piece-settings.row"), nullptr);
    EXPECT_EQ(toolkit.renderer_for("qel-piece-settings.ro"), nullptr);
    EXPECT_EQ(toolkit.renderer_for("QEL.PIECE.STEPPER"), nullptr);
    g_unmounted = 0;
    unmount_custom_view(toolkit, "qel-piece-settings.row", nullptr);
    unmount_custom_view(toolkit, "qel.piece.stepper", nullptr);
    EXPECT_EQ(g_unmounted, 1);
}

TEST(RendererRegistry, ALaterEntryForTheSameKindWinsAfterOneWarning) {
    auto* logger = qel::testing::CaptureLogger::install();
    ASSERT_NE(logger, nullptr);
    logger->clear();
    const qel_spec::RendererEntryFn entries[] = {stepper_entry, row_entry, stepper_again};
    GtkToolkit toolkit = build_renderer_registry_from(entries);
    EXPECT_EQ(toolkit.renderers.size(), 2u);
    ASSERT_NE(toolkit.renderer_for("qel.piece.stepper"), nullptr);
    EXPECT_EQ(toolkit.renderer_for("qel.piece.stepper")->unmount, nullptr);
    EXPECT_EQ(logger->count(qel::log::Level::Warn,
                            "duplicate renderer for piece kind qel.piece.stepper \u2014 later registration wins"),
              1u);
}

TEST(RendererRegistry, AMissingResourceBundleIsIgnoredSilently) {
    auto* logger = qel::testing::CaptureLogger::install();
    ASSERT_NE(logger, nullptr);
    logger->clear();
    qel::testing::ScopedEnv env;
    env.set("QEL_GRESOURCE", "/nonexistent/bundle.gresource");
    GtkToolkit toolkit = build_renderer_registry();
    EXPECT_TRUE(logger->take().empty());
    EXPECT_EQ(gresource_asset("sounds/none.wav"), std::nullopt);
}

TEST(RendererRegistry, TheBackendsOwnRenderersReachAProgramThatLinksTheBackend) {
    // This program names none of them; they arrive through the link table alone.
    GtkToolkit toolkit = build_renderer_registry();
    for (const char* kind : {"qel.piece.searchfield", "qel.piece.combobox", "qel.piece.stepper", "qel.piece.datepicker",
                             "qel.piece.timepicker", "qel.piece.colorpicker"}) {
        const qel_spec::RendererEntry* entry = toolkit.renderer_for(kind);
        ASSERT_NE(entry, nullptr) << kind;
        EXPECT_NE(entry->create, nullptr) << kind;
        EXPECT_NE(entry->update, nullptr) << kind;
    }
}

}  // namespace
}  // namespace qel_toolkit_gtk
