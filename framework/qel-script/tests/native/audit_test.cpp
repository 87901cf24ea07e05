// The accessibility audit over the bound tree and GTK's own accessibility layer, where no
// accessibility bus is read: what the element tree declared is what GTK exposes (a button's value
// read in its name, after the label) until a widget is changed behind the tree's back, and then the
// audit names each difference.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "qel_bound_tree/bound_tree.hpp"
#include "qel_core/layout/layout.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_script/tree_executor.hpp"
#include "qel_script_protocol/step.hpp"
#include "qel_test/main_loop.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"
#include "qel_toolkit_gtk/widgets.hpp"

namespace {

using qel_core::NodeId;
using qel_script::Response;

Response run(qel_script::TreeExecutor& executor, std::string_view json) {
    auto step = qel_script_protocol::deserialize(json);
    if (!step) return Response::failure("undecodable step", false);
    return executor.execute(std::move(*step), 1);
}

TEST(AccessibilityAuditOnGtk, PassesWhatTheTreeDeclaredAndNamesWhatWasChangedBehindItsBack) {
    ASSERT_TRUE(gtk_init_check());
    adw_init();
    qel::ObjectRef root_view = qel::ObjectRef::retain(qel_toolkit_gtk::new_qel_fixed());
    qel_core::tree::BoundTree& tree =
        qel_core::tree::BoundTree::install(qel_toolkit_gtk::GtkToolkit{}, root_view, 400, 300);
    const NodeId root = *tree.root_node();
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
    gtk_window_set_child(GTK_WINDOW(window), root_view.as<GtkWidget>());
    gtk_window_present(GTK_WINDOW(window));

    qel_pieces::leaves::ButtonProps props;
    props.title = "Play";
    const NodeId button =
        tree.create_element("qel.button", qel_core::AnyValue(props), std::make_shared<qel_core::layout::LeafLayout>(),
                            {}, true, false, qel_reactive::current_owner(), {});
    tree.append_child(root, button);
    qel_core::Accessibility record;
    record.label = "Start the game";
    record.value = "Level 3";
    tree.set_accessibility(button, record);
    tree.set_element_id(button, "play");
    tree.run_layout();
    auto* view = static_cast<GtkWidget*>(tree.view_of(button));
    ASSERT_TRUE(qel_test::wait_until("the button mapped", [&] { return gtk_widget_get_mapped(view); }));

    qel_script::TreeExecutor executor;
    EXPECT_EQ(run(executor, R"({"op":"a11y_audit"})"), Response::success());
    EXPECT_EQ(run(executor, R"({"op":"a11y_audit","id":"play"})"), Response::success());

    // Planted behind the tree's back: another name and label on the widget.
    gtk_widget_set_name(view, "elsewhere");
    gtk_accessible_update_property(GTK_ACCESSIBLE(view), GTK_ACCESSIBLE_PROPERTY_LABEL, "Stop", -1);
    const Response reply = run(executor, R"({"op":"a11y_audit"})");
    EXPECT_FALSE(reply.ok);
    EXPECT_FALSE(reply.retryable);
    EXPECT_EQ(reply.error.value_or(""), R"(a11y_audit: play: native identifier Some("elsewhere") ≠ "play"; )"
                                        R"(play: label Some("Stop") ≠ expected "Start the game Level 3")");

    gtk_window_destroy(GTK_WINDOW(window));
    qel_core::tree::install(nullptr);
}

}  // namespace
