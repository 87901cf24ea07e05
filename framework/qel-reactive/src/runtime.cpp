// Node and owner tables, dependency recording, reads and writes, owner scopes and their disposal.

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "qel/panic.hpp"
#include "runtime_state.hpp"

namespace qel_reactive {

namespace {

constexpr const char* kReentrantMessage =
    "qel-reactive: the reactive runtime is already in use on this thread (re-entrant use)";
constexpr const char* kTornDownMessage =
    "qel-reactive: the reactive runtime was used while its thread was being torn down";
constexpr const char* kWriteDuringReadMessage =
    "qel-reactive: wrote to a Signal while a with()/try_with() read of it is still in flight — the "
    "write would be lost. Finish the read closure first (copy the value out with get()) and write "
    "after it returns.";

thread_local bool t_torn_down QEL_REACTIVE_TLS_MODEL = false;

// Destroys the thread's runtime when the thread ends. Anything that reaches the runtime from then
// on (a value's destructor, say) finds it gone and fails loudly instead of touching freed memory.
struct ThreadRuntime {
    bool created = false;
    ~ThreadRuntime() {
        Runtime* runtime = t_runtime == &g_no_runtime ? nullptr : static_cast<Runtime*>(t_runtime);
        t_runtime = &g_no_runtime;
        t_torn_down = true;
        delete runtime;
    }
};
thread_local ThreadRuntime t_thread_runtime;

}  // namespace

constinit RuntimeGate g_no_runtime{true};
thread_local RuntimeGate* t_runtime QEL_REACTIVE_TLS_MODEL = &g_no_runtime;

Runtime& create_thread_runtime() {
    if (t_torn_down) qel::panic(kTornDownMessage);
    t_thread_runtime.created = true;
    Runtime* runtime = new Runtime();
    t_runtime = runtime;
    return *runtime;
}

Runtime& start_thread_runtime(RuntimeGate* gate) {
    if (gate != &g_no_runtime) reentrant_use();
    return create_thread_runtime();
}

void reentrant_use() { qel::panic(kReentrantMessage); }

std::string SourceLocation::to_string() const { return fmt::format("{}:{}:{}", file, line, column); }

void invalid_key() { qel::panic("qel-reactive: invalid key: the reactive node or owner was disposed"); }

Runtime::Runtime() {
    root_owner = owners.insert(Owner{});
    current_owner = root_owner;
}

void Runtime::record_read(Node& reader, Node& read) {
    auto& list = reader.sources;
    const std::uint32_t size = static_cast<std::uint32_t>(list.size());
    if (!reader.tracking) {
        for (const Link& link : list) {
            if (link.node == &read) return;
        }
    } else {
        std::uint32_t at = reader.cursor;
        // A run usually reads what the last one read, in the same order.
        if (at < size && list[at].node == &read) {
            ++reader.cursor;
            return;
        }
        for (std::uint32_t i = 0; i < at; ++i) {
            if (list[i].node == &read) return;
        }
        for (std::uint32_t i = at + 1; i < size; ++i) {
            if (list[i].node == &read) {
                swap_sources(reader, at, i);
                ++reader.cursor;
                return;
            }
        }
    }
    list.push_back(Link{&read, static_cast<std::uint32_t>(read.subscribers.size())});
    read.subscribers.push_back(Link{&reader, size});
    if (reader.tracking) {
        if (reader.cursor != size) swap_sources(reader, reader.cursor, size);
        ++reader.cursor;
    }
}

void Runtime::swap_sources(Node& reader, std::uint32_t a, std::uint32_t b) {
    if (a == b) return;
    auto& list = reader.sources;
    std::swap(list[a], list[b]);
    list[a].node->subscribers[list[a].back].back = a;
    list[b].node->subscribers[list[b].back].back = b;
}

void Runtime::unlink_unconfirmed(Node& reader) {
    while (reader.sources.size() > reader.cursor) {
        const Link link = reader.sources.back();
        reader.sources.pop_back();
        unlink_subscriber_at(*link.node, link.back);
    }
}

void Runtime::unlink_subscriber_at(Node& read, std::uint32_t position) {
    if (position >= read.subscribers.size()) return;
    read.subscribers[position] = read.subscribers.back();
    read.subscribers.pop_back();
    if (position < read.subscribers.size()) {
        const Link& moved = read.subscribers[position];
        moved.node->sources[moved.back].back = position;
    }
}

void Runtime::unlink_source_at(Node& reader, std::uint32_t position) {
    if (position >= reader.sources.size()) return;
    // The later entries move up one place rather than the last one into the hole: the check before
    // a re-run walks the sources in read order and stops at the first that changed. A running
    // observer's confirmed front shrinks by the entry and stays contiguous.
    if (reader.tracking && position < reader.cursor) --reader.cursor;
    auto& list = reader.sources;
    list.erase(position);
    for (std::uint32_t i = position; i < list.size(); ++i) {
        list[i].node->subscribers[list[i].back].back = i;
    }
}

// --- nodes ---------------------------------------------------------------------------------------

namespace {

NodeKey create_node_locked(Runtime& runtime, NodeKind kind, OwnerKey owner, SourceLocation created_at) {
    Node node;
    node.kind = kind;
    node.owner = owner;
    node.created_at = created_at;
    node.serial = runtime.next_serial++;
    Owner* scope = runtime.owners.get(owner);
    node.rank = queue_rank(node.phase, scope != nullptr ? scope->depth : 0);
    node.owned = scope != nullptr;
    node.plain_start = node.owned;
    NodeKey key = runtime.nodes.insert(std::move(node));
    runtime.nodes.live(key).key = key;
    if (scope != nullptr) scope->nodes.push_back(key);
    return key;
}

void add_dependency_locked(Runtime& runtime, NodeKey node) {
    Node* read = runtime.nodes.get(node);
    if (read == nullptr) {
        const NodeKey observer = runtime.observer_key;
        if (observer.version == 0 || observer == node) return;
        invalid_key();
    }
    runtime.track_read(*read);
}

}  // namespace

NodeKey create_node(NodeKind kind, OwnerKey owner, SourceLocation created_at) {
    Held held;
    return create_node_locked(*held, kind, owner, created_at);
}

void add_dependency(NodeKey node) {
    Held held;
    add_dependency_locked(*held, node);
}

bool node_alive(NodeKey node) {
    Held held;
    return held->nodes.contains(node);
}

void add_node_cleanup(NodeKey node, OnceCallback cleanup) {
    Held held;
    if (Node* found = held->nodes.get(node)) {
        found->cleanups.push_back(std::move(cleanup));
        found->plain_start = false;
        return;
    }
    held.release();
    // `cleanup` is dropped here, outside the runtime.
}

// --- owners --------------------------------------------------------------------------------------

OwnerKey current_owner() {
    Held held;
    return held->current_owner;
}

OwnerKey root_owner() {
    Held held;
    return held->root_owner;
}

OwnerKey create_child_owner_of(OwnerKey parent) {
    Held held;
    Owner owner;
    owner.parent = parent;
    Owner* scope = held->owners.get(parent);
    owner.depth = scope != nullptr ? scope->depth + 1 : 1;
    OwnerKey key = held->owners.insert(std::move(owner));
    // The insertion may have moved the table: look the parent up again.
    if (Owner* live_parent = held->owners.get(parent)) live_parent->children.push_back(key);
    return key;
}

OwnerKey create_child_owner() { return create_child_owner_of(current_owner()); }

OwnerKey create_root_owner() {
    Held held;
    return held->owners.insert(Owner{});
}

bool owner_alive(OwnerKey owner) {
    Held held;
    return held->owner_alive(owner);
}

void dispose_owner(OwnerKey key) {
    std::vector<OwnerKey> children;
    {
        Held held;
        Owner* owner = held->owners.get(key);
        if (owner == nullptr) return;
        children = owner->children;
    }
    for (OwnerKey child : children) dispose_owner(child);

    std::vector<OnceCallback> node_cleanups;
    std::vector<Node> dead_nodes;
    std::optional<Owner> removed;
    {
        Held held;
        Runtime& runtime = *held;
        // A child's cleanup may already have disposed this owner.
        removed = runtime.owners.remove(key);
        if (!removed) return;
        if (Owner* parent = runtime.owners.get(removed->parent)) {
            auto& siblings = parent->children;
            auto it = std::find(siblings.begin(), siblings.end(), key);
            if (it != siblings.end()) {
                *it = siblings.back();
                siblings.pop_back();
            }
        }
        dead_nodes.reserve(removed->nodes.size());
        for (NodeKey node_key : removed->nodes) {
            Node* node = runtime.nodes.get(node_key);
            if (node == nullptr) continue;
            for (const Link& link : node->sources) {
                runtime.unlink_subscriber_at(*link.node, link.back);
            }
            node->sources.clear();
            // A memo disposed inside its own computation: the run still compares its result with
            // the value, so the value is kept with what the run keeps alive until it ends.
            if (node->computing && node->running != 0 && node->kind == NodeKind::Memo && node->code &&
                node->home == ValueHome::Cell) {
                runtime.retired.emplace_back(node_key, node->value.take_cell());
            }
            for (OnceCallback& cleanup : node->cleanups) node_cleanups.push_back(std::move(cleanup));
            node->cleanups.clear();
            // Unlinking updates this node's own list as entries move, so walk a copy.
            const std::vector<Link> subscribers(node->subscribers.begin(), node->subscribers.end());
            for (const Link& link : subscribers) runtime.unlink_source_at(*link.node, link.back);
            node->subscribers.clear();
            // A node disposed while it runs stays the observer of its run until the run ends (reads
            // under it fail), and the code that is running lives until then too.
            if (runtime.observer == node) runtime.observer = nullptr;
            if (node->running != 0) {
                runtime.disposed_runs += node->running;
                if (node->code) runtime.retired.emplace_back(node_key, std::move(node->code));
            }
            dead_nodes.push_back(std::move(*runtime.nodes.remove(node_key)));
        }
        removed->children.clear();
    }
    // Values, bodies, computations and contexts may own arbitrary state whose destructors reach the
    // runtime, so they are dropped only now that it is released.
    dead_nodes.clear();
    removed->contexts.clear();
    for (OnceCallback& cleanup : node_cleanups) cleanup();
    for (OnceCallback& cleanup : removed->cleanups) cleanup();
}

void restore_owner(OwnerKey saved) {
    Held held;
    held->current_owner = saved;
}

void pop_observer() {
    Held held;
    Runtime& runtime = *held;
    if (runtime.untracked.empty()) return;
    const RunFrame frame = runtime.untracked.back();
    runtime.untracked.pop_back();
    runtime.leave_observer(frame, runtime.nodes.stamp() == frame.stamp);
}

void enter_run(RunFrame& frame, NodeKey observer, OwnerKey owner) {
    Held held;
    Node* node = held->nodes.get(observer);
    held->enter_observer(frame, observer, node, owner);
    if (node != nullptr) {
        ++node->running;
        held->begin_tracking(*node);
    } else {
        ++held->disposed_runs;
    }
}

void restore_after_run(const RunFrame& frame, NodeKey observer) {
    Held held;
    Runtime& runtime = *held;
    runtime.leave_observer(frame, runtime.nodes.stamp() == frame.stamp);
    if (Node* node = runtime.nodes.get(observer)) {
        --node->running;
        runtime.end_tracking(*node);
    } else if (observer.version != 0) {
        runtime.end_disposed_run();
    }
    if (!runtime.retired.empty()) [[unlikely]]
        drop_retired_locked(held, observer);
}

void drop_retired_locked(Held& held, NodeKey key) {
    std::vector<detail::Rc<detail::RcBase>> dropped;
    auto& retired = held->retired;
    for (std::size_t i = 0; i < retired.size();) {
        if (retired[i].first == key) {
            dropped.push_back(std::move(retired[i].second));
            retired[i] = std::move(retired.back());
            retired.pop_back();
        } else {
            ++i;
        }
    }
    if (dropped.empty()) return;
    held.release();
    dropped.clear();
    held.acquire();
}

// --- typed-handle support ------------------------------------------------------------------------

namespace detail {

ReadBorrow::ReadBorrow(ValueCell& cell) : cell_(cell) {
    if (cell.borrow < 0) qel::panic("qel-reactive: read of a Signal while its value is being written");
    ++cell.borrow;
}

NodeKey create_signal_node(Rc<ValueCell> value, SourceLocation created_at) {
    Held held;
    NodeKey key = create_node_locked(*held, NodeKind::Signal, held->current_owner, created_at);
    held->node(key).value.put_cell(std::move(value));
    return key;
}

NodeKey create_inline_signal_node(qel::TypeId type, std::uint64_t bits, SourceLocation created_at) {
    Held held;
    NodeKey key = create_node_locked(*held, NodeKind::Signal, held->current_owner, created_at);
    Node& node = held->node(key);
    node.home = ValueHome::Inline;
    node.inline_type = type;
    *node.value.bits() = bits;
    return key;
}

NodeKey create_memo_node(Rc<ComputeBase> compute, qel::TypeId inline_type, SourceLocation created_at) {
    Held held;
    NodeKey key = create_node_locked(*held, NodeKind::Memo, held->current_owner, created_at);
    Node& node = held->node(key);
    if (inline_type != nullptr) {
        node.home = ValueHome::InlinePending;
        node.inline_type = inline_type;
    }
    node.code = std::move(compute);
    // A memo without a computation never runs, so it never starts plainly: a run that does can
    // take its computation without asking.
    node.plain_start = node.owned && node.code;
    node.level = DirtyLevel::Dirty;  // computed on first read
    return key;
}

Rc<ValueCell> read_cell(NodeKey key, bool tracked) {
    Held held;
    Node* node = held->nodes.get(key);
    if (node == nullptr || node->home != ValueHome::Cell || node->value.cell() == nullptr) return {};
    if (tracked) held->track_read(*node);
    return Rc<ValueCell>(node->value.cell());
}

namespace {

// What a peek answers for `node`: its cell, or the word of a value kept in it.
template <bool kInline>
inline const void* peeked_value(Node& node) {
    if constexpr (kInline) {
        return node.value.bits();
    } else {
        return node.value.cell();
    }
}

template <bool kInline>
const void* peek_value(NodeKey key, qel::TypeId type, NodeCache& cache);

// A plain read runs no user code and frees nothing, so it checks the runtime for re-entrant use
// but does not take it. The paths of such reads that are not their common case are kept out of
// line, so that the common case needs no stack frame: the thread's first use of the runtime, and reads to be recorded in
// full (outside any run, or not in the order of the last run).
template <bool kInline>
[[gnu::noinline]] const void* peek_value_gated(NodeKey key, qel::TypeId type, NodeCache& cache) {
    start_thread_runtime(t_runtime);
    return peek_value<kInline>(key, type, cache);
}

template <bool kInline>
[[gnu::noinline]] const void* track_read_and_peek(Runtime& runtime, Node& node) {
    runtime.track_read(node);
    return peeked_value<kInline>(node);
}

// The node of `key` when its value is of type `type`, noted in `cache`; else null.
[[gnu::noinline]] Node* find_typed_node(Runtime& runtime, NodeKey key, qel::TypeId type, NodeCache& cache) {
    Node* node = runtime.nodes.get(key);
    if (node == nullptr || !node->holds(type)) return nullptr;
    cache = NodeCache{node, runtime.nodes.stamp()};
    return node;
}

// A read through a handle whose note of its node is out of date.
template <bool kInline>
[[gnu::noinline]] const void* peek_value_found(Runtime& runtime, NodeKey key, qel::TypeId type, NodeCache& cache) {
    Node* node = find_typed_node(runtime, key, type, cache);
    if (node == nullptr) return nullptr;
    if (!runtime.track_next_read(*node)) return track_read_and_peek<kInline>(runtime, *node);
    return peeked_value<kInline>(*node);
}

// A node's value keeps its type for the node's life (writes and recomputations of another type are
// refused), so an entry found through the handle's cache needs no type check.
template <bool kInline>
inline const void* peek_value(NodeKey key, qel::TypeId type, NodeCache& cache) {
    RuntimeGate* gate = t_runtime;
    if (gate->borrowed) [[unlikely]]
        return peek_value_gated<kInline>(key, type, cache);
    Runtime* runtime = static_cast<Runtime*>(gate);
    if (cache.stamp != runtime->nodes.stamp()) [[unlikely]]
        return peek_value_found<kInline>(*runtime, key, type, cache);
    Node* node = static_cast<Node*>(const_cast<void*>(cache.node));
    if (!runtime->track_next_read(*node)) [[unlikely]]
        return track_read_and_peek<kInline>(*runtime, *node);
    return peeked_value<kInline>(*node);
}

}  // namespace

const ValueCell* peek_cell(NodeKey key, qel::TypeId type, NodeCache& cache) {
    return static_cast<const ValueCell*>(peek_value<false>(key, type, cache));
}

const std::uint64_t* peek_inline(NodeKey key, qel::TypeId type, NodeCache& cache) {
    return static_cast<const std::uint64_t*>(peek_value<true>(key, type, cache));
}

namespace {

// The memo's entry, brought up to date and its read recorded; null when it is gone or has no value.
inline Node* read_memo_locked(Held& held, NodeKey key) {
    Node* node = held->nodes.get(key);
    if (node == nullptr) return nullptr;
    if (node->level != DirtyLevel::Clean && !node->computing && node->kind == NodeKind::Memo) {
        RunFrame outer = held->current_frame();
        node = update_marked_memo_locked(held, key, node, outer);
        if (node == nullptr) return nullptr;
    }
    if (!node->has_value()) return nullptr;
    held->track_read(*node);
    return node;
}

}  // namespace

Rc<ValueCell> read_memo_cell(NodeKey key) {
    Held held;
    Node* node = read_memo_locked(held, key);
    if (node == nullptr || node->home != ValueHome::Cell) return {};
    return Rc<ValueCell>(node->value.cell());
}

bool read_memo_inline(NodeKey key, qel::TypeId type, std::uint64_t& bits) {
    Held held;
    Node* node = read_memo_locked(held, key);
    if (node == nullptr || !node->holds(type) || node->home != ValueHome::Inline) return false;
    bits = *node->value.bits();
    return true;
}

bool begin_inline_read(NodeKey key, qel::TypeId type, std::uint64_t& bits) {
    Held held;
    Node* node = held->nodes.get(key);
    if (node == nullptr || node->home != ValueHome::Inline || !node->holds(type)) return false;
    held->track_read(*node);
    bits = *node->value.bits();
    ++node->inline_reads;
    return true;
}

void end_inline_read(NodeKey key) {
    Held held;
    if (Node* node = held->nodes.get(key); node != nullptr && node->inline_reads != 0) --node->inline_reads;
}

namespace {

// Bringing a memo up to date runs user code: that takes the runtime.
template <bool kInline>
[[gnu::noinline]] const void* peek_marked_memo_value(NodeKey key, qel::TypeId type, NodeCache& cache) {
    Held held;
    Node* node = read_memo_locked(held, key);
    if (node == nullptr || !node->holds(type)) return nullptr;
    cache = NodeCache{node, held->nodes.stamp()};
    return peeked_value<kInline>(*node);
}

// A memo read through a handle whose note of its node is out of date.
template <bool kInline>
[[gnu::noinline]] const void* peek_memo_value_found(Runtime& runtime, NodeKey key, qel::TypeId type, NodeCache& cache) {
    // A memo not computed yet has no value, and is brought up to date first.
    Node* node = runtime.nodes.get(key);
    if (node == nullptr) return nullptr;
    if (node->level != DirtyLevel::Clean && !node->computing && node->kind == NodeKind::Memo) {
        return peek_marked_memo_value<kInline>(key, type, cache);
    }
    return peek_value_found<kInline>(runtime, key, type, cache);
}

// A memo read on a thread whose gate was found held: the thread's first use (which takes the
// runtime as a marked memo's read does), or a re-entrant one.
template <bool kInline>
[[gnu::noinline]] const void* peek_memo_value_gated(RuntimeGate* gate, NodeKey key, qel::TypeId type,
                                                    NodeCache& cache) {
    if (gate != &g_no_runtime) reentrant_use();
    return peek_marked_memo_value<kInline>(key, type, cache);
}

template <bool kInline>
inline const void* peek_memo_value(NodeKey key, qel::TypeId type, NodeCache& cache) {
    RuntimeGate* gate = t_runtime;
    if (gate->borrowed) [[unlikely]]
        return peek_memo_value_gated<kInline>(gate, key, type, cache);
    Runtime* runtime = static_cast<Runtime*>(gate);
    if (cache.stamp != runtime->nodes.stamp()) [[unlikely]]
        return peek_memo_value_found<kInline>(*runtime, key, type, cache);
    Node* node = static_cast<Node*>(const_cast<void*>(cache.node));
    if (node->level != DirtyLevel::Clean && !node->computing && node->kind == NodeKind::Memo) {
        return peek_marked_memo_value<kInline>(key, type, cache);
    }
    if (!runtime->track_next_read(*node)) [[unlikely]]
        return track_read_and_peek<kInline>(*runtime, *node);
    return peeked_value<kInline>(*node);
}

}  // namespace

const ValueCell* peek_memo_cell(NodeKey key, qel::TypeId type, NodeCache& cache) {
    return static_cast<const ValueCell*>(peek_memo_value<false>(key, type, cache));
}

const std::uint64_t* peek_memo_inline(NodeKey key, qel::TypeId type, NodeCache& cache) {
    return static_cast<const std::uint64_t*>(peek_memo_value<true>(key, type, cache));
}

void read_of_disposed(SourceLocation created_at) {
    qel::panic(
        fmt::format("qel-reactive: read of disposed Signal created at {} (use try_with in closures that can "
                    "outlive their scope)",
                    created_at.to_string()));
}

}  // namespace detail

Callback write_tail_locked(Runtime& runtime, NodeKey key);

namespace detail {

void write_value(NodeKey key, qel::TypeId type, void* incoming, SwapFunction swap_in) {
    Callback hook;
    {
        Held held;
        Node* node = held->nodes.get(key);
        if (node == nullptr || node->home != ValueHome::Cell || node->value.cell() == nullptr) return;
        Rc<ValueCell> cell(node->value.cell());
        if (cell->borrow != 0) qel::panic(kWriteDuringReadMessage);
        bool matched = cell->type == type;
        if (matched) {
            cell->borrow = -1;
            struct Unborrow {
                ValueCell& cell;
                ~Unborrow() { cell.borrow = 0; }
            } unborrow{*cell};
            swap_in(*cell, incoming);
        }
        if (matched && held->nodes.contains(key)) hook = write_tail_locked(*held, key);
    }
    if (hook) (*hook)();
}

void write_inline(NodeKey key, qel::TypeId type, std::uint64_t bits) {
    Callback hook;
    {
        Held held;
        Node* node = held->nodes.get(key);
        if (node == nullptr || node->home != ValueHome::Inline) return;
        if (node->inline_reads != 0) qel::panic(kWriteDuringReadMessage);
        if (node->inline_type != type) return;
        *node->value.bits() = bits;
        hook = write_tail_locked(*held, key);
    }
    if (hook) (*hook)();
}

void notify_node(NodeKey key) {
    Callback hook;
    {
        Held held;
        Node* node = held->nodes.get(key);
        if (node == nullptr || !node->has_value()) return;
        std::uint64_t* count;
        if (node->home == ValueHome::Inline) {
            // A count kept in the node, as a trigger's is in its cell.
            if (node->inline_reads != 0) qel::panic(kWriteDuringReadMessage);
            if (node->inline_type != qel::type_id<std::uint64_t>()) return;
            count = node->value.bits();
        } else {
            ValueCell& cell = *node->value.cell();
            if (cell.borrow != 0) qel::panic(kWriteDuringReadMessage);
            if (cell.type != qel::type_id<std::uint64_t>()) return;
            count = &static_cast<TypedCell<std::uint64_t>&>(cell).value;
        }
        ++*count;
        hook = write_tail_locked(*held, key);
    }
    if (hook) (*hook)();
}

OwnerKey swap_current_owner(OwnerKey owner) {
    Held held;
    return std::exchange(held->current_owner, owner);
}

void push_observer(NodeKey observer) {
    Held held;
    Runtime& runtime = *held;
    RunFrame frame;
    runtime.enter_observer(frame, observer, observer.version == 0 ? nullptr : runtime.nodes.get(observer),
                           runtime.current_owner);
    runtime.untracked.push_back(frame);
}

void provide_context_box(OwnerKey owner, qel::TypeId type, std::shared_ptr<ContextBox> box) {
    std::shared_ptr<ContextBox> replaced;
    Held held;
    Owner* scope = held->owners.get(owner);
    if (scope == nullptr) {
        held.release();
        return;  // the value is dropped with `box`
    }
    for (auto& [entry_type, value] : scope->contexts) {
        if (entry_type == type) {
            replaced = std::exchange(value, std::move(box));
            held.release();
            return;  // `replaced` is dropped outside the runtime
        }
    }
    scope->contexts.emplace_back(type, std::move(box));
}

std::shared_ptr<ContextBox> find_context_box(OwnerKey start, qel::TypeId type) {
    Held held;
    OwnerKey key = start;
    while (Owner* scope = held->owners.get(key)) {
        for (const auto& [entry_type, value] : scope->contexts) {
            if (entry_type == type) return value;
        }
        key = scope->parent;
    }
    return nullptr;
}

void add_owner_cleanup(OwnerKey owner, OnceCallback cleanup) {
    Held held;
    if (Owner* scope = held->owners.get(owner)) {
        scope->cleanups.push_back(std::move(cleanup));
        return;
    }
    held.release();
}

}  // namespace detail

// --- inspection ----------------------------------------------------------------------------------

std::optional<NodeInfo> inspect_node(NodeKey key) {
    Held held;
    Node* node = held->nodes.get(key);
    if (node == nullptr) return std::nullopt;
    return NodeInfo{node->kind,   node->level,      node->phase,  node->queued != 0,    node->depth(),
                    node->serial, node->changed_at, node->ran_at, node->sources.size(), node->subscribers.size(),
                    node->owner};
}

std::optional<OwnerInfo> inspect_owner(OwnerKey key) {
    Held held;
    Owner* owner = held->owners.get(key);
    if (owner == nullptr) return std::nullopt;
    return OwnerInfo{owner->parent, owner->depth, owner->children.size(), owner->nodes.size()};
}

RuntimeInfo inspect_runtime() {
    Held held;
    const Runtime& runtime = *held;
    std::size_t observers = runtime.untracked.size() + runtime.disposed_runs;
    runtime.nodes.for_each([&observers](const Node& node) { observers += node.running; });
    return RuntimeInfo{runtime.nodes.live(),
                       runtime.owners.live(),
                       runtime.pending.size(),
                       runtime.turn_end_once.size(),
                       observers,
                       runtime.batch_depth,
                       runtime.flushing,
                       runtime.scheduled,
                       runtime.tick};
}

}  // namespace qel_reactive
