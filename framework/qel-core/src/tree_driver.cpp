#include "qel_core/tree/driver.hpp"

#include <map>
#include <utility>

#include "qel/panic.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_reactive/reactive.hpp"

namespace qel_core::tree_driver {

namespace {

// How later values reach the cells the model built, per tree view and row.
struct TreeDriverPart {
    std::map<std::pair<std::uint64_t, RowId>, std::function<void(const AnyValue&)>> cell_updates;
};

TreeDriverPart& part() { return tree::TreeState::get().part<TreeDriverPart>(); }

template <class F>
bool node_call(F&& operation) {
    return tree::try_call([&](tree::NativeTree& installed) {
               std::forward<F>(operation)(installed);
               return true;
           })
        .value_or(false);
}

void mount_cell(NodeId node, const TreeDriverHandle& model, RowId row, const AnyValue& extra) {
    bool made = false;
    NodeId cell = tree::mount_tree_cell(node, row, [&made](NodeId fresh) {
        made = true;
        return fresh;
    });
    auto key = std::pair{node.to_u64(), row};
    if (!made) {
        auto found = part().cell_updates.find(key);
        if (found != part().cell_updates.end() && found->second) {
            auto update = found->second;
            update(extra);
        }
    } else if (model->build_cell) {
        BuiltCell built = model->build_cell(cell, row);
        part().cell_updates[key] = built.update;
        tree::register_tree_row_cell(node, row, cell, AnyValue(built.content.to_u64()));
    }
    qel_reactive::flush();
    (void)tree::try_call([&](tree::NativeTree& installed) { return installed.measure_tree_row_cell(node, row); });
}

template <class Slot>
const Slot& required(const Slot& slot) {
    if (!slot) qel::panic("mapped from Some");
    return slot;
}

}  // namespace

CallbackTable build(NodeId node, TreeDriverHandle model) {
    CallbackTable table;
    table.child_count = [model](std::optional<RowId> parent) {
        return model->child_count ? model->child_count(parent) : 0;
    };
    table.child_id = [model](std::optional<RowId> parent, std::uint64_t index) {
        return model->child_id ? model->child_id(parent, index) : RowId{0};
    };
    table.is_expandable = [model](RowId row) { return model->is_expandable && model->is_expandable(row); };
    table.is_header = [model](RowId row) { return model->is_header && model->is_header(row); };
    table.cell_torn_down = [model](void* widget) {
        if (model->cell_torn_down) model->cell_torn_down(widget);
    };
    table.cell = [node, model](RowId row, const AnyValue& extra) { mount_cell(node, model, row, extra); };
    table.invalidate_cell = [node](RowId row) {
        return node_call([&](tree::NativeTree& installed) { installed.invalidate_tree_row_cell(node, row); });
    };
    table.set_cell_width = [node](RowId row, double width) {
        return node_call([&](tree::NativeTree& installed) { installed.set_tree_row_cell_width(node, row, width); });
    };
    table.set_cell_size = [node](RowId row, double width, double height) {
        return node_call(
            [&](tree::NativeTree& installed) { installed.set_tree_row_cell_size(node, row, width, height); });
    };
    table.cell_height = [node](RowId row) {
        return tree::try_call([&](tree::NativeTree& installed) { return installed.tree_row_cell_height(node, row); })
            .value_or(std::nullopt)
            .value_or(0.0);
    };
    table.row_selected = [model](std::optional<RowId> row) {
        if (model->row_selected) model->row_selected(row);
    };
    if (model->refuse_selection) {
        table.refuse_selection = [model](RowId row) { return required(model->refuse_selection)(row); };
    }
    if (model->refuse_selection_first && model->selection_refused) {
        table.refuse_selection_first = [model](RowId row) { return required(model->refuse_selection_first)(row); };
        table.selection_refused = [model](RowId row) { required(model->selection_refused)(row); };
    }
    return table;
}

void install_model(NodeId node, TreeDriverHandle model) { tree::install_tree_model(node, AnyValue(std::move(model))); }

std::optional<TreeDriverHandle> model_of(NodeId node) {
    std::optional<AnyValue> model = tree::tree_model_of(node);
    if (!model) return std::nullopt;
    if (const auto* handle = model->get_if<TreeDriverHandle>()) return *handle;
    return std::nullopt;
}

void update(NodeId node, std::uint64_t value) { tree::tree_view_update(node, AnyValue(value)); }

}  // namespace qel_core::tree_driver
