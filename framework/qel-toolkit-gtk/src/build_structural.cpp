// The dispatch of the kinds whose views arrange rows and pages (lists, trees, navigation and
// panes): each kind's props are recognised before its construction runs, and props of another
// type show the placeholder after the missing-renderer warning.

#include "structural_private.hpp"

#include "qel_spec/hooks.hpp"
#include "qel_spec/kinds.hpp"
#include "qel_toolkit_gtk/builder.hpp"
#include "qel_toolkit_gtk/list_view.hpp"
#include "qel_core/windows/windows.hpp"
#include "qel_pieces/nav.hpp"
#include "qel_toolkit_gtk/navigation.hpp"
#include "qel_toolkit_gtk/structure.hpp"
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

constexpr qel_spec::BuiltinKind kStructuralTextArea = qel_spec::BuiltinKind::TextArea;
constexpr qel_spec::BuiltinKind kStructuralNav = qel_spec::BuiltinKind::Nav;
constexpr qel_spec::BuiltinKind kStructuralNavPage = qel_spec::BuiltinKind::NavPage;
constexpr qel_spec::BuiltinKind kStructuralNavMenu = qel_spec::BuiltinKind::NavMenu;
constexpr qel_spec::BuiltinKind kStructuralList = qel_spec::BuiltinKind::List;
constexpr qel_spec::BuiltinKind kStructuralTree = qel_spec::BuiltinKind::Tree;
constexpr qel_spec::BuiltinKind kStructuralCover = qel_spec::BuiltinKind::Cover;
constexpr qel_spec::BuiltinKind kStructuralInspector = qel_spec::BuiltinKind::Inspector;
constexpr qel_spec::BuiltinKind kStructuralInspectorPane = qel_spec::BuiltinKind::InspectorPane;
constexpr qel_spec::BuiltinKind kStructuralSplit = qel_spec::BuiltinKind::Split;
constexpr qel_spec::BuiltinKind kStructuralSplitPane = qel_spec::BuiltinKind::SplitPane;

// A cover's three flags, whichever layer made it: the first and third ask for dismissal by
// Escape, the second for the lower half of the window.
struct CoverFlags {
    bool known = false;
    bool first = false;
    bool half = false;
    bool third = false;
};

CoverFlags cover_flags(const qel_core::AnyValue& props) {
    if (const auto* window = props.get_if<qel_core::windows::CoverNodeProps>())
        return {true, window->wide, false, false};
    if (const auto* piece = props.get_if<qel_pieces::nav::CoverProps>())
        return {true, piece->sheet, piece->full_screen, piece->large};
    return {};
}

// Kinds whose props of another type still build the view, from defaults.
template <class Props>
Props props_or_default(const qel_core::AnyValue& props) {
    if (const Props* recognised = props.get_if<Props>()) return *recognised;
    return Props{};
}

}  // namespace

std::optional<ObjectRef> build_structural_kind(std::string_view kind, const qel_core::AnyValue& props,
                                               std::uint64_t node) {
    switch (qel_spec::kind_index(kind)) {
        case kStructuralTextArea:
            return build_structural_recognised<textarea::TextAreaProps>(
                kind, props,
                [&](const textarea::TextAreaProps& area) { return textarea::build_text_area(area, node); });
        case kStructuralNav:
            return adopt_structural_widget(build_nav(props_or_default<NavProps>(props), node));
        case kStructuralNavPage: {
            // Without props of its own the page goes to the content column and has no flag.
            const auto* page = props.get_if<qel_pieces::nav::NavPageProps>();
            if (page == nullptr) return adopt_structural_widget(build_nav_page({}, 2, std::nullopt, node));
            return adopt_structural_widget(
                build_nav_page(page->title, static_cast<std::uint8_t>(page->column), page->page_flag, node));
        }
        case kStructuralNavMenu:
            return build_structural_recognised<NavMenuProps>(
                kind, props, [&](const NavMenuProps& menu) { return build_nav_menu(menu, node); });
        case kStructuralCover: {
            const CoverFlags flags = cover_flags(props);
            if (!flags.known) qel_spec::warn_missing_renderer(kind, kToolkitName);
            return adopt_structural_widget(build_cover(flags.half, flags.first || flags.third, node));
        }
        case kStructuralInspector:
            return adopt_structural_widget(build_inspector(props_or_default<InspectorProps>(props), node));
        case kStructuralSplit:
            return adopt_structural_widget(build_split(props_or_default<SplitProps>(props), node));
        case kStructuralInspectorPane:
        case kStructuralSplitPane:
            return adopt_structural_widget(build_pane(props_or_default<PaneProps>(props),
                                                      qel_spec::kind_index(kind) == kStructuralInspectorPane, node));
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
