#include <fmt/format.h>

#include "qel/log.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/list/actions.hpp"
#include "qel_core/menu/commands.hpp"
#include "qel_core/menu/menu.hpp"
#include "qel_core/nav/nav.hpp"
#include "qel_core/toolbar/toolbar.hpp"
#include "qel_core/tree/driver.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/windows/windows.hpp"
#include "qel_reactive/runtime.hpp"
#include "tree_steps.hpp"

namespace qel_script::tree_steps {

using qel_core::EventKind;

// ---- list rows --------------------------------------------------------------------------------

Response reorder(const proto::Reorder& step) {
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    auto moved = qel_core::list::reorder_row(*node, step.from, step.to);
    if (!moved)
        return refuse(fmt::format("reorder {} {}->{}: {}", qel::quoted(step.id), step.from, step.to, moved.error()));
    return Response::success();
}

Response delete_row(const proto::DeleteRow& step) {
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    auto deleted = qel_core::list::delete_row(*node, step.row);
    if (!deleted) return refuse(fmt::format("delete_row {} {}: {}", qel::quoted(step.id), step.row, deleted.error()));
    return Response::success();
}

Response swipe_row(const proto::SwipeRow& step) {
    using qel_core::list::SwipeEdge;
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    SwipeEdge edge = SwipeEdge::Trailing;
    if (step.edge && *step.edge == "leading") {
        edge = SwipeEdge::Leading;
    } else if (step.edge && *step.edge != "trailing") {
        return refuse("swipe_row " + qel::quoted(step.id) + ": edge " + qel::quoted(*step.edge) +
                      " (leading|trailing)");
    }
    std::optional<std::string> label = step.label;
    if (!label && step.key) label = localized_text(*step.key, std::nullopt);
    auto swiped = qel_core::list::swipe_row(*node, step.row, edge, step.action, label);
    if (!swiped) return refuse(fmt::format("swipe_row {} {}: {}", qel::quoted(step.id), step.row, swiped.error()));
    return Response::success();
}

// ---- tree rows --------------------------------------------------------------------------------

using qel_core::tree_driver::RowId;
using qel_core::tree_driver::TreeDriverHandle;

// A row key names a row by its decimal id; it must be one of the model's rows.
bool model_has_row(const TreeDriverHandle& model, std::optional<RowId> parent, RowId wanted, std::uint32_t depth) {
    if (!model->child_count || !model->child_id || depth > 64) return false;
    const std::uint64_t count = model->child_count(parent);
    for (std::uint64_t i = 0; i < count; ++i) {
        const RowId row = model->child_id(parent, i);
        if (row == wanted) return true;
        if (model->is_expandable && model->is_expandable(row) && model_has_row(model, row, wanted, depth + 1)) {
            return true;
        }
    }
    return false;
}

std::optional<RowId> find_row(const TreeDriverHandle& model, const std::string& key) {
    if (key.empty() || key.size() > 20) return std::nullopt;
    RowId row = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        const RowId next = row * 10 + static_cast<RowId>(c - '0');
        if (next / 10 != row) return std::nullopt;
        row = next;
    }
    if (!model_has_row(model, std::nullopt, row, 0)) return std::nullopt;
    return row;
}

std::optional<TreeDriverHandle> tree_model(NodeId node) {
    std::optional<TreeDriverHandle> model = qel_core::tree_driver::model_of(node);
    if (!model || !*model) return std::nullopt;
    return model;
}

Response expand(const proto::Expand& step) {
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    std::optional<TreeDriverHandle> model = tree_model(*node);
    if (!model) return refuse("expand " + qel::quoted(step.id) + ": no tree at this node");
    std::optional<RowId> row = find_row(*model, step.row);
    if (!row) return retry("expand " + qel::quoted(step.id) + ": no row " + qel::quoted(step.row));
    // The tree view opens or closes the row as its disclosure button would.
    qel_core::tree::tree_view_update_row(*node, *row, qel_core::AnyValue(), step.expanded);
    qel_reactive::flush();
    return Response::success();
}

Response tree_move(const proto::TreeMove& step) {
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    std::optional<TreeDriverHandle> model = tree_model(*node);
    if (!model) return refuse("tree_move " + qel::quoted(step.id) + ": no tree at this node");
    std::optional<RowId> row = find_row(*model, step.row);
    if (!row) return retry("tree_move " + qel::quoted(step.id) + ": no row " + qel::quoted(step.row));
    std::optional<RowId> parent;
    if (step.parent) {
        parent = find_row(*model, *step.parent);
        if (!parent) return retry("tree_move " + qel::quoted(step.id) + ": no parent row " + qel::quoted(*step.parent));
    }
    if (std::optional<std::string> refused = qel_core::nav::move_node(*node, *row, parent, step.index)) {
        return refuse("tree_move " + qel::quoted(step.id) + " " + qel::quoted(step.row) + ": " + *refused);
    }
    qel_reactive::flush();
    return Response::success();
}

// ---- menus ------------------------------------------------------------------------------------

struct MenuMatch {
    qel_core::menu::CommandId command = 0;
    bool enabled = true;
    std::vector<std::string> titles;
};

struct MenuQuery {
    std::string text;
    std::optional<std::string> key;
    std::optional<std::string> item_id;
    std::optional<std::vector<std::string>> path;
};

bool path_matches(const std::vector<std::string>& titles, const std::vector<std::string>& path) {
    if (titles.size() < path.size()) return false;
    const std::size_t skip = titles.size() - path.size();
    for (std::size_t i = 0; i < path.size(); ++i) {
        const std::string& title = titles[skip + i];
        if (title != path[i] && title != localized_text(path[i], std::nullopt)) return false;
    }
    return true;
}

void collect_menu_matches(const std::vector<qel_core::menu::MenuItem>& entries, const MenuQuery& query,
                          std::vector<std::string>& titles, std::vector<MenuMatch>& out) {
    for (const qel_core::menu::MenuItem& entry : entries) {
        if (const auto* submenu = entry.submenu()) {
            titles.push_back(submenu->title);
            collect_menu_matches(submenu->items, query, titles, out);
            titles.pop_back();
            continue;
        }
        const auto* action = entry.action();
        if (action == nullptr) continue;
        bool matched = false;
        if (query.item_id) {
            matched = action->element_id && *action->element_id == *query.item_id;
        } else {
            matched = (!action->label.empty() && action->label == query.text) ||
                      (query.key && qel_core::menu::standard_action_name(action->standard_action) == *query.key);
        }
        if (matched && query.path) matched = path_matches(titles, *query.path);
        if (matched) out.push_back(MenuMatch{action->command, action->enabled, titles});
    }
}

std::vector<MenuMatch> find_menu_items(const std::vector<qel_core::menu::MenuItem>& entries, const MenuQuery& query) {
    std::vector<std::string> titles;
    std::vector<MenuMatch> out;
    collect_menu_matches(entries, query, titles, out);
    return out;
}

// The item a menu step names: by its id, else by its shown text, else by the catalog key of that
// text; none when the step names none of them.
std::optional<MenuQuery> menu_query(const std::optional<std::string>& item_id, const std::optional<std::string>& item,
                                    const std::optional<std::string>& key,
                                    const std::optional<std::vector<std::string>>& path) {
    MenuQuery query;
    if (item_id) {
        query.item_id = item_id;
    } else if (item) {
        query.text = *item;
    } else if (key) {
        query.text = localized_text(*key, std::nullopt);
        query.key = key;
    } else {
        return std::nullopt;
    }
    query.path = path;
    return query;
}

Response activate_menu_command(qel_core::menu::CommandId command) {
    qel_core::menu::activate_item(command);
    qel_reactive::flush();
    return Response::success();
}

Response context_menu(const proto::ContextMenu& step) {
    if (step.if_present) {
        if (auto waiting = flush_and_check_settled()) return std::move(*waiting);
        if (!qel_core::tree::find_by_id(step.id)) return Response::success();
    }
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    std::optional<qel_core::tree::ContextMenuProvider> provider;
    for (std::optional<NodeId> at = *node; at && !provider; at = qel_core::tree::parent_of(*at)) {
        provider = qel_core::tree::context_menu_handler_of(*at);
        if (provider && !*provider) provider.reset();
    }
    if (!provider) return retry("context_menu " + qel::quoted(step.id) + ": the element has no menu");
    const std::vector<qel_core::menu::MenuItem> entries = (**provider)(0, 0);
    std::optional<MenuQuery> named = menu_query(step.item_id, step.item, step.key, step.path);
    if (!named) return refuse("context_menu: needs `item_id:`, `item:` or `key:`");
    const MenuQuery& query = *named;
    const std::string described = step.item_id ? "id " + qel::quoted(*step.item_id) : qel::quoted(query.text);
    const std::string where = "context_menu " + qel::quoted(step.id);
    std::vector<MenuMatch> matches = find_menu_items(entries, query);
    if (matches.empty()) return retry(where + ": no item " + described);
    if (matches.size() > 1) return refuse(where + ": " + described + " is ambiguous; add a path");
    if (matches[0].command == 0) return refuse(where + ": " + described + " runs a native command (no qel action)");
    if (!matches[0].enabled) return retry(where + ": " + described + " is disabled");
    return activate_menu_command(matches[0].command);
}

// The window service's own commands stand in for the standard items a menu bar does not show.
qel_core::menu::CommandId window_command_for_key(const std::string& key) {
    if (key == "qel_about") return qel_core::windows::about_command();
    if (key == "qel_preferences") return qel_core::windows::preferences_command();
    if (key == "qel_new_window") return qel_core::windows::new_window_command();
    if (key == "qel_check_for_updates") return qel_core::windows::check_for_updates_command();
    return 0;
}

Response menu(const proto::Menu& step) {
    std::optional<MenuQuery> named = menu_query(step.id, step.item, step.key, step.path);
    if (!named) return refuse("menu: needs `id:`, `item:` or `key:`");
    const MenuQuery& query = *named;
    std::vector<MenuMatch> matches = find_menu_items(qel_core::menu::app_menus_snapshot(), query);
    if (matches.empty() && step.key && !step.id && !step.item) {
        if (qel_core::menu::CommandId command = window_command_for_key(*step.key); command != 0) {
            return activate_menu_command(command);
        }
    }
    const std::string described = step.id ? "id " + qel::quoted(*step.id) : qel::quoted(query.text);
    if (matches.empty()) return retry("menu: no item " + described);
    if (matches.size() > 1) {
        std::vector<std::string> paths;
        for (const MenuMatch& match : matches) {
            std::string joined;
            for (std::size_t i = 0; i < match.titles.size(); ++i) joined += (i > 0 ? " ▸ " : "") + match.titles[i];
            paths.push_back(std::move(joined));
        }
        return refuse("menu: " + described + " is ambiguous — disambiguate with path: " + quoted_list(paths));
    }
    if (matches[0].command == 0) {
        return refuse("menu: " + described + " runs a native selector (no qel action) — not invokable from qelscript");
    }
    if (!matches[0].enabled) return retry("menu: " + described + " is disabled");
    return activate_menu_command(matches[0].command);
}

// ---- toolbar ----------------------------------------------------------------------------------

Response toolbar_search(const proto::Toolbar& step, const std::optional<std::string>& text) {
    std::optional<NodeId> field = qel_core::search_field_for_active_window();
    if (!field) return retry("toolbar: no item " + qel::quoted(step.item));
    if (!text) {
        return refuse("toolbar: qel::search rides the navigation surface here, which takes text (or key) only");
    }
    qel_core::input_text(*field, *text);
    qel_reactive::flush();
    if (step.submit) qel_core::tree::dispatch_event(*field, NativeEvent::simple(EventKind::TextCommitted));
    qel_reactive::flush();
    return Response::success();
}

Response toolbar(const proto::Toolbar& step) {
    using qel_core::toolbar::ToolbarEvent;
    using Tag = qel_core::toolbar::ToolbarItemKind::Tag;
    std::optional<std::string> text = step.key ? std::optional(localized_text(*step.key, step.args)) : step.text;
    const std::vector<qel_core::toolbar::ToolbarItem> items = qel_core::toolbar::snapshot();
    const auto found = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.id == step.item; });
    if (found == items.end()) {
        if (step.item == "qel::search") return toolbar_search(step, text);
        return retry("toolbar: no item " + qel::quoted(step.item));
    }
    const std::string name = qel::quoted(step.item);
    if (!found->enabled) return refuse("toolbar: " + name + " is disabled");
    if (found->action == 0) return refuse("toolbar: " + name + " has no command");
    const std::uint64_t handle = found->action;
    if (const auto* segmented = found->kind.as<qel_core::toolbar::SegmentedKind>()) {
        if (!step.index) return refuse("toolbar: " + name + " is segmented — say `index: <n>`");
        if (*step.index >= segmented->segments.size()) {
            return refuse(fmt::format("toolbar: {} has {} segments, asked for {}", name, segmented->segments.size(),
                                      *step.index));
        }
        qel_core::toolbar::handle_event(handle, ToolbarEvent{ToolbarEvent::Selected{*step.index}});
        qel_reactive::flush();
        return Response::success();
    }
    if (found->kind.tag() == Tag::Toggle && !step.on && !text) {
        return refuse("toolbar: " + name + " is a toggle — say `on: true` or `on: false`");
    }
    if (text) {
        qel_core::toolbar::apply_update_for_automation(handle, ToolbarEvent{ToolbarEvent::TextChanged{*text}});
        if (step.submit) {
            qel_reactive::flush();
            qel_core::toolbar::handle_event(handle, ToolbarEvent{ToolbarEvent::Submitted{*text}});
        }
        qel_reactive::flush();
        return Response::success();
    }
    if (step.submit) return refuse("toolbar: submitting " + name + " needs `text:` (or `key:`)");
    if (step.on) {
        qel_core::toolbar::handle_event(handle, ToolbarEvent{ToolbarEvent::Toggled{*step.on}});
    } else {
        qel_core::menu::activate_item(handle);
    }
    qel_reactive::flush();
    return Response::success();
}

// ---- web views --------------------------------------------------------------------------------

// No piece of this program embeds a web engine, so no element can evaluate a script.
Response web_eval(const proto::WebEval& step) {
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    return refuse("web_eval " + qel::quoted(step.id) +
                  ": not a web view (or no webview piece registered an evaluator)");
}

}  // namespace qel_script::tree_steps
