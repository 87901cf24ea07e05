// The dispatch of the kinds whose views arrange rows and pages (lists, trees, navigation and
// panes): each kind's props are recognised before its construction runs, and props of another
// type show the placeholder after the missing-renderer warning.

#include "structural_private.hpp"

#include "qel_spec/hooks.hpp"
#include "qel_spec/kinds.hpp"
#include "qel_toolkit_gtk/builder.hpp"
#include "qel_toolkit_gtk/list_view.hpp"
#include "qel_toolkit_gtk/navigation.hpp"
#include "qel_toolkit_gtk/textarea.hpp"
#include "qel_toolkit_gtk/tree_view.hpp"

namespace qel_toolkit_gtk::detail {

namespace {

ObjectRef adopt_structural_widget(GtkWidget* widget) {
    if (g_object_is_floating(widget)) return ObjectRef::retain(widget);
    return ObjectRef::adopt(widget);
}

template <class Props, class Build>
ObjectRef build_structural_recognised(std::string_view kind, const qel_core::AnyValue& props, Build&& build) {
    if (const Props* recognised = props.get_if<Props>()) return adopt_structural_widget(build(*recognised));
    qel_spec::warn_missing_renderer(kind, kToolkitName);
    return adopt_structural_widget(placeholder_view(kind));
}

constexpr qel_spec::BuiltinKind kStructuralTextArea = 6;
constexpr qel_spec::BuiltinKind kStructuralNav = 13;
constexpr qel_spec::BuiltinKind kStructuralList = 16;
constexpr qel_spec::BuiltinKind kStructuralTree = 18;

}  // namespace

std::optional<ObjectRef> build_structural_kind(std::string_view kind, const qel_core::AnyValue& props,
                                               std::uint64_t node) {
    switch (qel_spec::kind_index(kind)) {
        case kStructuralTextArea:
            return build_structural_recognised<textarea::TextAreaProps>(
                kind, props, [&](const textarea::TextAreaProps& area) { return textarea::build_text_area(area, node); });
        case kStructuralNav:
            // The other navigation styles are built elsewhere.
            if (const auto* nav = props.get_if<NavProps>(); nav != nullptr && nav->style == kNavigationViewStyle)
                return adopt_structural_widget(build_navigation_view(node));
            return std::nullopt;
        case kStructuralList:
            return build_structural_recognised<ListProps>(
                kind, props, [&](const ListProps& list) { return build_list(list, node); });
        case kStructuralTree:
            return build_structural_recognised<TreeProps>(
                kind, props, [&](const TreeProps& tree) { return build_tree(tree, node); });
        default:
            return std::nullopt;
    }
}

}  // namespace qel_toolkit_gtk::detail
