#include "qel_core/tree/shield.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "qel/borrow_cell.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_reactive/reactive.hpp"

namespace qel_core::shield {

namespace {

struct KindToken {
    std::uint64_t token = 0;
    std::uint8_t bits = 0;
};

struct ShieldPart {
    std::uint64_t counter = 1;
    qel::BorrowCell<std::vector<std::uint64_t>> tokens{"qel: shield tokens already borrowed"};
    qel::BorrowCell<std::vector<KindToken>> kinds{"qel: shield kinds already borrowed"};
    std::optional<qel_reactive::Trigger> trigger;
};

ShieldPart& part() { return tree::TreeState::get().part<ShieldPart>(); }

// Created under the root owner so that it outlives every component that reads it.
qel_reactive::Trigger trigger() {
    ShieldPart& shield = part();
    if (!shield.trigger) {
        shield.trigger =
            qel_reactive::with_owner(qel_reactive::root_owner(), [] { return qel_reactive::create_trigger(); });
    }
    return *shield.trigger;
}

std::uint64_t next_token() { return part().counter++; }

std::uint8_t held_mask() {
    auto kinds = part().kinds.borrow_mut();
    std::uint8_t mask = 0;
    for (const KindToken& entry : *kinds) mask |= entry.bits;
    return mask;
}

void send_mask(std::uint8_t mask) {
    tree::TreeState& state = tree::TreeState::get();
    if (!state.tree.tree && !state.tree.borrowed) return;
    if (state.tree.borrowed) {
        // Raised from inside a tree operation: the mask follows once that operation is over.
        tree::defer([] { send_mask(held_mask()); });
        return;
    }
    tree::call([&](tree::NativeTree& installed) { installed.set_input_shield(mask); });
}

}  // namespace

std::uint64_t raise() {
    std::uint64_t token = next_token();
    part().tokens.borrow_mut()->push_back(token);
    trigger().notify();
    return token;
}

void lower(std::uint64_t token) {
    {
        auto tokens = part().tokens.borrow_mut();
        std::erase(*tokens, token);
    }
    trigger().notify();
}

std::uint64_t raise_kind(std::uint8_t bits) {
    std::uint64_t token = next_token();
    part().kinds.borrow_mut()->push_back(KindToken{token, bits});
    apply();
    return token;
}

void lower_kind(std::uint64_t token) {
    {
        auto kinds = part().kinds.borrow_mut();
        std::erase_if(*kinds, [&](const KindToken& entry) { return entry.token == token; });
    }
    apply();
}

void apply() {
    send_mask(held_mask());
    trigger().notify();
}

bool is_raised() {
    trigger().track();
    return !part().tokens.borrow_mut()->empty();
}

}  // namespace qel_core::shield
