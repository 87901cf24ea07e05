// Navigation pages and the per-thread state the navigation pieces share.
#include <memory>
#include <utility>

#include "qel_core/layout/decorators.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/nav/nav.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/tree/records.hpp"
#include "qel_pieces/nav.hpp"
#include "qel_reactive/reactive.hpp"

namespace qel_pieces::nav {

namespace tree = qel_core::tree;

NavPiecesState& nav_pieces_state() {
    thread_local NavPiecesState state;
    return state;
}

NavContext current_context() {
    auto contexts = nav_pieces_state().contexts.borrow_mut();
    if (contexts->empty()) return {};
    return contexts->back();
}

std::vector<VisibilityPredicate> visibility_snapshot() { return *nav_pieces_state().visibility.borrow_mut(); }

void note_depth_use() {
    NavPiecesState& state = nav_pieces_state();
    const std::uint64_t depth = state.contexts.borrow_mut()->size();
    ++(*state.depth_uses.borrow_mut())[depth];
    qel_reactive::on_cleanup(qel_reactive::current_owner(), [depth] {
        auto uses = nav_pieces_state().depth_uses.borrow_mut();
        std::uint64_t& count = (*uses)[depth];
        if (count > 0) --count;
    });
}

bool go_back() { return qel_core::nav::go_back(); }

PageSizes make_page_sizes() {
    return std::make_shared<qel::BorrowCell<PageSizeTable>>("qel-pieces: page sizes already borrowed");
}

NodeId mount_nav_page(const NodeId& parent, NavPageProps props, PageSizes sizes) {
    NodeId page = tree::mount_element_with_layout(parent, "qel.nav_page", std::move(props),
                                                  std::make_shared<qel_core::layout::NaturalLayout>(), {}, true);
    qel_reactive::OwnerKey owner = qel_reactive::current_owner();
    tree::add_event_handler(page, tree::make_handler([owner, sizes, page](const qel_core::NativeEvent& event) {
                                if (!qel_reactive::owner_alive(owner)) return;
                                if (event.kind != qel_core::EventKind::SizeChanged || !sizes) return;
                                const auto* pair = event.as<qel_core::event::Pair>();
                                if (!pair) return;
                                bool changed = false;
                                {
                                    auto table = sizes->borrow_mut();
                                    auto found = table->find(page);
                                    std::pair<double, double> size{pair->first, pair->second};
                                    if (found == table->end() || found->second != size) {
                                        (*table)[page] = size;
                                        changed = true;
                                    }
                                }
                                if (!changed) return;
                                qel_reactive::with_owner(owner, [&] {
                                    tree::mark_needs_layout(page);
                                    tree::set_tree_dirty();
                                    tree::run_layout();
                                });
                            }));
    return page;
}

}  // namespace qel_pieces::nav
