// Activation: everything between the main window being built and being shown.

#include "activation.hpp"
#include "capture_host.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "qel/log.hpp"
#include "qel_bound_tree/bound_tree.hpp"
#include "qel_core/environment/ambient.hpp"
#include "qel_core/environment/size_classes.hpp"
#include "qel_core/diagnostics/autodrive.hpp"
#include "qel_core/environment/documents.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/tree/frame.hpp"
#include "qel_core/input/gesture.hpp"
#include "qel_core/environment/image.hpp"
#include "qel_core/environment/lifecycle.hpp"
#include "qel_core/list/list.hpp"
#include "qel_core/menu/menu.hpp"
#include "qel_core/nav/nav.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/environment/urls.hpp"
#include "qel_core/windows/windows.hpp"
#include "qel_reactive/poster.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_toolkit_gtk/env.hpp"
#include "qel_toolkit_gtk/events.hpp"

namespace qel_core::app {

namespace {

// Gives the autodrive script time to find a laid-out, painted window.
constexpr std::uint32_t kAutodriveDelayMs = 800;

void root_event(const NativeEvent& event) {
    if (event.kind != EventKind::OpenRoute) return;
    if (const auto* route = event.as<std::string>()) qel_core::nav::open_route_forward(*route);
}

// Hands the current route to the tree whenever it changed during the turn.
void install_route_reporter() {
    auto last = std::make_shared<std::optional<std::string>>();
    auto report = [last] {
        std::string route = qel_core::nav::current_route().value_or("");
        if (*last == route) return;
        *last = route;
        qel_core::nav::publish_route();
    };
    report();
    qel_reactive::add_turn_end_hook(std::make_shared<const std::function<void()>>(std::move(report)));
}

void layout_pass() {
    qel_core::tree::set_tree_dirty();
    qel_core::tree::run_layout();
}

}  // namespace

void on_activate(qel_toolkit_gtk::LaunchRecord record, const RootBuilder& root) {
    qel_toolkit_gtk::set_event_sink([](std::uint64_t target, NativeEvent event) {
        qel_core::list::dispatch_list_event(NodeId::from_u64(target), std::move(event));
    });
    // The services that plug into the tree state must be there before the tree is installed.
    qel_core::gesture::connect();
    qel_core::nav::connect();
    qel_core::lifecycle::connect();
    qel_core::windows::set_frame_store(qel_core::windows::frames_file_store());
    qel_core::frame::set_frame_host(std::make_shared<qel_core::frame::TreeFrameHost>());

    qel_core::tree::BoundTree& bound = qel_core::tree::BoundTree::install(
        std::move(record.toolkit), std::move(record.root_view), record.content_width, record.content_height);
    // Steps of an automation driver run against this tree and capture this window.
    qel_script::set_step_executor(std::make_shared<qel_script::TreeExecutor>(gtk_capture_host(bound.toolkit())));
    const NodeId root_node = qel_core::tree::root_node().value();
    (void)qel_core::image::capabilities();
    qel_core::refresh_reduce_motion();
    qel_core::ambient::set_size_classes(
        root_node, qel_core::ambient::classify_window_size(root_node, record.content_width, record.content_height));
    qel_core::tree::add_event_handler(root_node, qel_core::tree::make_handler(root_event));

    const qel_reactive::OwnerKey scope =
        qel_reactive::with_owner(qel_reactive::root_owner(), [] { return qel_reactive::create_child_owner(); });
    qel_core::windows::register_main_window(root_node, scope);
    qel_reactive::with_owner(scope, [&] { qel_pieces::build(root(), root_node); });
    qel_core::tree::mark_all_needs_layout();
    layout_pass();
    qel_reactive::add_turn_end_hook(std::make_shared<const std::function<void()>>([] {
        if (qel_core::tree::has_tree()) qel_core::tree::run_layout();
    }));

    qel_core::menu::refresh_app_menus();
    qel_core::status::refresh_status();
    qel_core::documents::set_link_sink([](std::string link) { qel_core::urls::post_url(link); });
    qel_reactive::post_main([] { qel_core::documents::deliver_pending_documents(); });
    if (std::optional<std::string> url = qel_toolkit_gtk::env_var("QEL_OPEN_URL")) qel_core::urls::post_url(*url);
    qel_reactive::post_main([] { qel_core::urls::drain_urls(); });
    qel_core::nav::install_open_url_hook();
    qel_core::lifecycle::emit(qel_core::lifecycle::Phase::DidLaunch);
    qel_reactive::post_main([] {
        qel_core::nav::apply_launch_deep_link();
        install_route_reporter();
    });
    if (std::optional<std::string> script = qel_toolkit_gtk::env_var("QEL_AUTODRIVE")) {
        qel_reactive::post_delayed(kAutodriveDelayMs,
                                   [script = std::move(*script)] { qel_core::autodrive::run(script); });
    }
}

}  // namespace qel_core::app
