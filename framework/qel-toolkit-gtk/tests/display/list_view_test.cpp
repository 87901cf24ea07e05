// Lists on a real display: only the visible rows get cells, queued row changes keep every cell
// showing its own row, and a new source takes over from the old one without leaving its rows
// mounted.

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "qel_toolkit_gtk/list_view.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/scroll_input.hpp"
#include "qel_toolkit_gtk/scroll_views.hpp"
#include "qel_test/main_loop.hpp"

namespace qel_toolkit_gtk {
namespace {

using qel_test::wait_for_idle;
using qel_test::wait_until;

// The core's side of a list: rows are keys; each cell remembers the key mounted in it.
struct RowBook {
    std::vector<std::uint64_t> keys;
    std::unordered_map<GtkWidget*, std::uint64_t> mounted;
    std::size_t binds = 0;

    SharedListSource source() {
        auto result = std::make_shared<ListSource>();
        result->row_count = [this] { return keys.size(); };
        result->bind_row = [this](std::uint32_t row, GtkWidget* cell) {
            ++binds;
            mounted[cell] = keys.at(row);
        };
        result->unbind_row = [this](GtkWidget* cell) { mounted.erase(cell); };
        result->release_cell = [this](GtkWidget* cell) { mounted.erase(cell); };
        result->cell_measure =
            std::make_shared<const std::function<double(GtkWidget*)>>([](GtkWidget*) { return 30.0; });
        return result;
    }
};

class ListOnDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check()); }

    void show(const ListProps& props) {
        list_ = ObjectRef::retain(build_list(props, 7));
        window_ = gtk_window_new();
        gtk_window_set_default_size(GTK_WINDOW(window_), 300, 300);
        gtk_window_set_child(GTK_WINDOW(window_), list_.as<GtkWidget>());
        gtk_window_present(GTK_WINDOW(window_));
        ASSERT_TRUE(wait_until("the list given a height", [&] { return gtk_widget_get_height(view()) > 0; }));
    }
    void TearDown() override {
        if (window_ != nullptr) gtk_window_destroy(GTK_WINDOW(window_));
        window_ = nullptr;
        list_ = ObjectRef();
        EXPECT_TRUE(wait_for_idle());
    }
    GtkWidget* view() const { return list_.as<GtkWidget>(); }
    // Waits until the queued changes are applied and GTK has bound the rows they reveal.
    ::testing::AssertionResult settle(const RowBook& book) {
        return wait_until("the queued changes applied and every bound row mounted", [&] {
            return !list_refresh_pending(view()) && !list_bound_rows(view()).empty() &&
                   book.mounted.size() == list_bound_rows(view()).size();
        });
    }
    // The keys the bound cells show, in row order, next to the keys the source has at those rows.
    void expect_cells_show_their_rows(const RowBook& book) {
        std::vector<BoundRow> rows = list_bound_rows(view());
        ASSERT_FALSE(rows.empty());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i > 0) {
                EXPECT_EQ(rows[i].row, rows[i - 1].row + 1) << "rows are contiguous and ordered";
            }
            auto shown = book.mounted.find(rows[i].cell);
            ASSERT_NE(shown, book.mounted.end()) << "row " << rows[i].row << " has nothing mounted";
            EXPECT_EQ(shown->second, book.keys.at(rows[i].row)) << "row " << rows[i].row;
        }
    }

    // The sources' books outlive the list, which tells them about its cells until it is gone.
    RowBook first_;
    RowBook second_;
    RowBook third_;
    ObjectRef list_;
    GtkWidget* window_ = nullptr;
};

TEST_F(ListOnDisplay, TenThousandRowsGetCellsOnlyForTheVisibleOnes) {
    show({});
    RowBook& book = first_;
    book.keys.resize(10000);
    std::iota(book.keys.begin(), book.keys.end(), 100);
    ASSERT_TRUE(set_list_model(view(), book.source()));
    ASSERT_TRUE(settle(book));

    EXPECT_EQ(list_row_count(view()), 10000u);
    const std::size_t cells = list_bound_rows(view()).size();
    // A 300 pixel viewport of 30 pixel rows, plus the few hundred items GTK keeps around it.
    EXPECT_LT(cells, 300u);
    EXPECT_LT(book.binds, 3 * cells);
    EXPECT_EQ(list_bound_rows(view()).front().row, 0u);
    expect_cells_show_their_rows(book);
}

TEST_F(ListOnDisplay, InsertsAndRemovesKeepRowsInOrderAndMountsFlat) {
    show({});
    RowBook& book = first_;
    book.keys = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    ASSERT_TRUE(set_list_model(view(), book.source()));
    ASSERT_TRUE(settle(book));
    const std::size_t mounted_before = book.mounted.size();

    // Row 2 comes in, row 5 (after the insert) goes: the source and the deltas agree.
    book.keys.insert(book.keys.begin() + 2, 99);
    book.keys.erase(book.keys.begin() + 5);
    list_apply_deltas(view(), {{ListDelta::Kind::Insert, 2, 0}, {ListDelta::Kind::Remove, 5, 0}});
    ASSERT_TRUE(settle(book));

    EXPECT_EQ(list_row_count(view()), 10u);
    EXPECT_EQ(book.mounted.size(), mounted_before);
    expect_cells_show_their_rows(book);

    // Deltas that do not fit reload the list from the source instead.
    book.keys.push_back(50);
    list_apply_deltas(view(), {{ListDelta::Kind::Remove, 40, 0}});
    ASSERT_TRUE(settle(book));
    EXPECT_EQ(list_row_count(view()), 11u);
    expect_cells_show_their_rows(book);
}

TEST_F(ListOnDisplay, ANewSourceReleasesWhatTheOldOneMounted) {
    show({});
    RowBook& first = first_;
    first.keys = {1, 2, 3, 4, 5};
    ASSERT_TRUE(set_list_model(view(), first.source()));
    ASSERT_TRUE(settle(first));
    ASSERT_FALSE(first.mounted.empty());

    RowBook& second = second_;
    second.keys = {7, 8, 9};
    ASSERT_TRUE(set_list_model(view(), second.source()));
    EXPECT_TRUE(first.mounted.empty()) << "the old source's cells were never let go";
    ASSERT_TRUE(settle(second));
    EXPECT_EQ(list_row_count(view()), 3u);
    expect_cells_show_their_rows(second);

    // A view that is not a list drops the source.
    ObjectRef label = ObjectRef::retain(gtk_label_new("x"));
    EXPECT_FALSE(set_list_model(label.as<GtkWidget>(), third_.source()));
}

TEST_F(ListOnDisplay, OnlyTheUsersScrollsReachTheSource) {
    show({});
    RowBook& book = first_;
    book.keys.resize(500);
    std::iota(book.keys.begin(), book.keys.end(), 0);
    // The list keeps the source past this test's frame: the count lives with the source.
    auto user_scrolls = std::make_shared<int>(0);
    auto source = std::const_pointer_cast<ListSource>(book.source());
    source->user_scrolled = [user_scrolls] { ++*user_scrolls; };
    ASSERT_TRUE(set_list_model(view(), source));
    ASSERT_TRUE(settle(book));
    GtkWidget* scrolled = list_scrolled_window(view());

    // The program's scroll to a far row moves the list without telling the source.
    ASSERT_TRUE(scroll_view_to(
        view(), ListScrollTarget{ListScrollTarget::Mode::Row, 400, scroll::RevealAlignment::Start, false}));
    ASSERT_TRUE(wait_until("the scroll to row 400 to arrive",
                           [&] { return !scroll::scroll_request_of(scrolled).has_value(); }));
    GtkAdjustment* vertical = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
    EXPECT_GT(gtk_adjustment_get_value(vertical), 0);
    EXPECT_EQ(*user_scrolls, 0);

    // A wheel step that can move the list is the user's (the vertical-only capture controller is
    // the user-scroll watch's).
    GtkEventController* wheel = nullptr;
    ObjectRef controllers = ObjectRef::adopt(gtk_widget_observe_controllers(scrolled));
    for (guint i = 0; i < g_list_model_get_n_items(controllers.as<GListModel>()); ++i) {
        ObjectRef item = ObjectRef::adopt(g_list_model_get_item(controllers.as<GListModel>(), i));
        if (GTK_IS_EVENT_CONTROLLER_SCROLL(item.get()) &&
            gtk_event_controller_get_propagation_phase(item.as<GtkEventController>()) == GTK_PHASE_CAPTURE &&
            gtk_event_controller_scroll_get_flags(item.as<GtkEventControllerScroll>()) ==
                GTK_EVENT_CONTROLLER_SCROLL_VERTICAL) {
            wheel = item.as<GtkEventController>();
        }
    }
    ASSERT_NE(wheel, nullptr);
    gboolean handled = TRUE;
    g_signal_emit_by_name(wheel, "scroll", 0.0, -1.0, &handled);
    EXPECT_EQ(*user_scrolls, 1);
}

}  // namespace
}  // namespace qel_toolkit_gtk
