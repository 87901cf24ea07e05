#include <cstdlib>

#include "qel/log.hpp"
#include "qel_core/environment/size_classes.hpp"
#include "qel_core/nav/nav.hpp"
#include "qel_core/present/present.hpp"
#include "qel_reactive/runtime.hpp"
#include "tree_steps.hpp"

namespace qel_script::tree_steps {

// ---- navigation -------------------------------------------------------------------------------

Response navigate_to(std::string_view route, std::string failure) {
    qel_reactive::flush();
    if (!qel_core::nav::navigate(route)) return retry(std::move(failure));
    qel_reactive::flush();
    return Response::success();
}

Response deep_link(const proto::DeepLink& step) {
    const std::size_t scheme_end = step.url.find("://");
    std::string_view route = step.url;
    if (scheme_end != std::string::npos) route.remove_prefix(scheme_end + 3);
    return navigate_to(route, "no route for " + qel::quoted(step.url));
}

Response nav_back(const proto::NavBack& step) {
    if (step.native && !settled()) return retry("ui transitions still settling");
    if (qel_core::nav::go_back()) {
        qel_reactive::flush();
        return Response::success();
    }
    // On a wide layout a back with nothing to pop is accepted: the pages sit side by side.
    const qel_core::ambient::SizeClasses classes = qel_core::ambient::current_size_classes();
    if (classes.height_class != qel_core::ambient::HeightClass::Unknown &&
        classes.width_class != qel_core::ambient::WidthClass::Compact) {
        return Response::success();
    }
    return retry("nothing to pop");
}

Response assert_route(const proto::AssertRoute& step) {
    std::optional<std::string> current = qel_core::nav::current_route();
    if (current && *current == step.route) return Response::success();
    return retry("expected route " + qel::quoted(step.route) + ", current " + optional_text(current));
}

// ---- dialogs ----------------------------------------------------------------------------------

Response dialog_mode(const proto::SetDialogMode& step) {
    const auto mode = step.mode == proto::DialogMode::Scripted ? qel_core::present::DialogMode::Scripted
                                                               : qel_core::present::DialogMode::Native;
    if (!qel_core::present::set_dialog_mode(mode)) {
        return refuse("answer pending dialogs with respond before changing dialog_mode");
    }
    return Response::success();
}

Response assert_not_presented() {
    auto pending = qel_core::present::pending();
    if (!pending) return Response::success();
    return retry("unanswered presentation: " + qel::quoted(pending->second.title()));
}

Response assert_presented(const proto::AssertPresented& step) {
    auto pending = qel_core::present::pending();
    if (!pending) return retry("no modal presented");
    const std::string title = without_marks(pending->second.title());
    if (step.title && title != without_marks(*step.title)) {
        return retry("modal title " + qel::quoted(title) + " != expected " + qel::quoted(*step.title));
    }
    return Response::success();
}

// A relative path names a file in the temporary directory.
std::string answer_path(const std::string& path) {
    if (path.starts_with("/")) return path;
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    if (!base.ends_with("/")) base += "/";
    return base + path;
}

Response respond(const proto::Respond& step) {
    using qel_core::present::Response;
    auto pending = qel_core::present::pending();
    if (!pending) return retry("no modal to respond to");
    Response answer = Response::dismissed();
    if (step.dismiss) {
        answer = Response::dismissed();
    } else if (step.text) {
        answer = Response::text(*step.text);
    } else if (step.path) {
        answer = Response::paths({answer_path(*step.path)});
    } else if (step.button) {
        // The index is passed on as its two's-complement word.
        answer = Response::button(static_cast<std::uint64_t>(*step.button));
    }
    (void)qel_core::present::respond(pending->first, std::move(answer));
    qel_reactive::flush();
    return qel_script::Response::success();
}

}  // namespace qel_script::tree_steps
