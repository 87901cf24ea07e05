#pragma once
// The per-thread reactive runtime: node and owner tables, dependency recording, owner scopes, the
// flush. Typed handles built on these operations live in signal.hpp; thread-crossing posters in
// poster.hpp.
//
// Every operation acts on the calling thread's runtime, which is created on first use. The runtime
// is held only for short steps and released around every call into user code (bodies, cleanups,
// hooks), so user code may freely create, read, write and dispose nodes.

#include "qel/type_id.hpp"

#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>

namespace qel_reactive {

struct NodeKey {
    std::uint32_t index = 0;
    std::uint32_t version = 0;
    friend constexpr bool operator==(NodeKey, NodeKey) = default;
};

struct OwnerKey {
    std::uint32_t index = 0;
    std::uint32_t version = 0;
    friend constexpr bool operator==(OwnerKey, OwnerKey) = default;
};

// "No parent": the parent of root owners.
inline constexpr OwnerKey kNullOwner{0xFFFF'FFFFu, 1};
// Pushed on the observer stack by untracked sections: reads under it subscribe nothing.
inline constexpr NodeKey kNoObserver{0, 0};

enum class NodeKind : std::uint8_t { Signal = 0, Memo = 1, Effect = 2 };
enum class DirtyLevel : std::uint8_t { Clean = 0, Check = 1, Dirty = 2 };
enum class EffectPhase : std::uint8_t { Render = 0, User = 1 };

// Where the code that created a node stands; named in fatal messages.
struct SourceLocation {
    const char* file = "<unknown>";
    std::uint32_t line = 0;
    std::uint32_t column = 0;

    static SourceLocation from(const std::source_location& location) {
        return {location.file_name(), location.line(), location.column()};
    }
    std::string to_string() const;  // file:line:column
};

// A callback that can be kept and called any number of times; shared by copies.
using Callback = std::shared_ptr<const std::function<void()>>;
// A callback that runs at most once.
using OnceCallback = std::move_only_function<void()>;

// --- nodes and owners -------------------------------------------------------------------------

NodeKey create_node(NodeKind kind, OwnerKey owner, SourceLocation created_at);
// Records that the running observer read `node`.
void add_dependency(NodeKey node);
bool node_alive(NodeKey node);
// Appends a one-shot cleanup to a node; it runs before the node re-runs and when it is disposed.
// Dropped unrun when the node is gone.
void add_node_cleanup(NodeKey node, OnceCallback cleanup);

OwnerKey current_owner();
OwnerKey root_owner();
OwnerKey create_child_owner();
OwnerKey create_child_owner_of(OwnerKey parent);
OwnerKey create_root_owner();
bool owner_alive(OwnerKey owner);
void dispose_owner(OwnerKey owner);

// Scope-guard steps: they restore a saved piece of runtime state (used on normal and failing exits).
void restore_owner(OwnerKey saved);
void pop_observer();
void restore_batch_depth(std::uint32_t saved);

// --- scheduling ---------------------------------------------------------------------------------

// Creates an effect under the current owner and runs it once before returning.
NodeKey create_effect(Callback body, EffectPhase phase, SourceLocation created_at);
void mark_subscribers(NodeKey node, DirtyLevel level);
// Drains queued effects; does nothing while a flush is already draining.
void flush();
// Flushes even inside a batch.
void flush_now();
// Resets the per-turn state after a contained failure, so that the next turn starts clean. Effects
// that were waiting are dropped and become schedulable again by their next source change.
void end_turn();
// Brings a memo up to date.
void update_node(NodeKey node);

// Asked once per turn, after the first write outside any batch or flush, to arrange a flush.
void set_scheduler_hook(Callback hook);
// Persistent callbacks run at the end of every flush.
void add_turn_end_hook(Callback hook);
// One-shot callbacks run at the next turn end.
void add_turn_end_once(OnceCallback callback);

// --- inspection (diagnostics and tests) --------------------------------------------------------

struct NodeInfo {
    NodeKind kind;
    DirtyLevel level;
    EffectPhase phase;
    bool queued;
    std::uint32_t depth;
    std::uint64_t serial;
    std::uint64_t changed_at;
    std::uint64_t ran_at;
    std::size_t source_count;
    std::size_t subscriber_count;
    OwnerKey owner;
};
std::optional<NodeInfo> inspect_node(NodeKey node);

struct OwnerInfo {
    OwnerKey parent;
    std::uint32_t depth;
    std::size_t child_count;
    std::size_t node_count;
};
std::optional<OwnerInfo> inspect_owner(OwnerKey owner);

struct RuntimeInfo {
    std::size_t live_nodes;
    std::size_t live_owners;
    std::size_t pending;
    std::size_t turn_end_once;
    std::size_t observers;
    std::uint32_t batch_depth;
    bool flushing;
    bool scheduled;
    std::uint64_t tick;
};
RuntimeInfo inspect_runtime();

}  // namespace qel_reactive
