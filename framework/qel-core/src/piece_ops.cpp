#include "qel_core/tree/piece_ops.hpp"

#include <map>
#include <utility>

#include "qel/borrow_cell.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"

namespace qel_core::piece_ops {

namespace {

struct PieceOpsPart {
    qel::BorrowCell<std::map<std::pair<std::string, std::string>, PieceOpHandler>> registry{
        "qel: piece operation registry already borrowed"};
};

PieceOpsPart& part() { return tree::TreeState::get().part<PieceOpsPart>(); }

}  // namespace

void register_op(std::string kind, std::string operation, PieceOpHandler handler) {
    auto registry = part().registry.borrow_mut();
    (*registry)[{std::move(kind), std::move(operation)}] = std::move(handler);
}

std::optional<PieceOpHandler> handler_for(const std::string& kind, const std::string& operation) {
    auto registry = part().registry.borrow_mut();
    auto found = registry->find({kind, operation});
    if (found == registry->end() || !found->second) return std::nullopt;
    return found->second;
}

bool invoke(NodeId node, const std::string& operation, std::uint64_t first, std::uint64_t second, AnyValue payload) {
    std::optional<std::string> kind = tree::kind_of(node);
    if (!kind) return false;
    // The registry is released before the handler runs, so a handler may invoke further operations.
    std::optional<PieceOpHandler> handler = handler_for(*kind, operation);
    if (!handler) return false;
    (**handler)(node, first, second, std::move(payload));
    return true;
}

}  // namespace qel_core::piece_ops
