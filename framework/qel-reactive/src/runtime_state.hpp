#pragma once
// The runtime's tables and the short-lived exclusive access to them. Internal to qel-reactive.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "qel_reactive/detail.hpp"
#include "qel_reactive/runtime.hpp"
#include "slot_map.hpp"

namespace qel_reactive {

inline constexpr std::uint32_t kRerunCap = 100;
inline constexpr std::uint32_t kPassLimit = 8;

struct Node;

// One side of a dependency edge. `back` is the position of the matching entry in the other node's
// list, so that either side can be unlinked in constant time (a signal read by a thousand effects
// must not cost a thousand comparisons per effect run). Entries never move and every edge is
// unlinked before either of its nodes is removed, so an edge holds the other node's entry itself.
// Packed to 12 bytes, so that two edges fit in a list's 24 bytes of inline storage.
struct [[gnu::packed]] Link {
    Node* node;
    std::uint32_t back;
};
static_assert(sizeof(Link) == 12);

// A node's list of edges on one side. The first few are kept in the node itself, where the walks
// that visit every node (marking, the check before a re-run, the tracked reads of a run) find them
// on a line they load anyway; a longer list (a signal read by a thousand effects) moves to the heap,
// its address then kept where the inline entries were. 32 bytes, so that a memo's two lists and
// what a run needs fit the node's first two cache lines.
// Entries are moved only by the list's own operations, never by the node's, except while the node
// is built or removed, when it has no edges.
class EdgeList {
public:
    static constexpr std::uint32_t kInline = 2;

    EdgeList() {}
    EdgeList(const EdgeList&) = delete;
    EdgeList& operator=(const EdgeList&) = delete;
    EdgeList(EdgeList&& other) noexcept : size_(other.size_), capacity_(other.capacity_) {
        if (other.on_heap()) {
            heap_ = other.heap_;
        } else {
            std::copy_n(other.inline_, other.size_, inline_);
        }
        other.size_ = 0;
        other.capacity_ = kInline;
    }
    EdgeList& operator=(EdgeList&& other) noexcept {
        if (this != &other) {
            this->~EdgeList();
            new (this) EdgeList(std::move(other));
        }
        return *this;
    }
    ~EdgeList() {
        if (on_heap()) ::operator delete(heap_);
    }

    Link* data() { return on_heap() ? heap_ : inline_; }
    const Link* data() const { return on_heap() ? heap_ : inline_; }
    std::uint32_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Link* begin() { return data(); }
    Link* end() { return data() + size_; }
    const Link* begin() const { return data(); }
    const Link* end() const { return data() + size_; }
    Link& operator[](std::uint32_t i) { return data()[i]; }
    const Link& operator[](std::uint32_t i) const { return data()[i]; }
    Link& back() { return data()[size_ - 1]; }
    // The node of the first entry of a list that has one.
    Node* first_node() const { return data()[0].node; }

    void push_back(Link link) {
        if (size_ == capacity_) [[unlikely]]
            grow();
        data()[size_++] = link;
    }
    void pop_back() { --size_; }
    void clear() { size_ = 0; }
    // Removes the entry at `position`, keeping the order of the others.
    void erase(std::uint32_t position) {
        Link* links = data();
        std::copy(links + position + 1, links + size_, links + position);
        --size_;
    }

private:
    bool on_heap() const { return capacity_ > kInline; }
    void grow() {
        const std::uint32_t capacity = capacity_ * 2;
        Link* links = static_cast<Link*>(::operator new (std::size_t{capacity} * sizeof(Link)));
        std::copy_n(data(), size_, links);
        if (on_heap()) ::operator delete(heap_);
        heap_ = links;
        capacity_ = capacity;
    }

    union {
        Link inline_[kInline];
        Link* heap_;
    };
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = kInline;
};
static_assert(sizeof(EdgeList) == 32);

// Where a node keeps its value: in a shared cell (none yet while it is null), or as the word of a
// small plain value (see detail::kInlineValue) in the node itself, which a memo has only once it
// has computed.
enum class ValueHome : std::uint8_t { Cell, Inline, InlinePending };

// A node's value, as its node's `home` says: a counted reference to a cell, or a value's word. A
// moved-from slot holds neither.
class ValueSlot {
public:
    ValueSlot() = default;
    ValueSlot(const ValueSlot&) = delete;
    ValueSlot& operator=(const ValueSlot&) = delete;
    ValueSlot(ValueSlot&& other) noexcept : bits_(std::exchange(other.bits_, 0)) {}
    ValueSlot& operator=(ValueSlot&&) = delete;

    detail::ValueCell* cell() const { return cell_; }
    std::uint64_t* bits() { return &bits_; }
    const std::uint64_t* bits() const { return &bits_; }
    // Takes the reference to a cell out of the slot, leaving it empty.
    detail::Rc<detail::ValueCell> take_cell() {
        return detail::Rc<detail::ValueCell>::adopt(std::exchange(cell_, nullptr));
    }
    // Puts a cell in, returning the one it replaces.
    detail::Rc<detail::ValueCell> put_cell(detail::Rc<detail::ValueCell> cell) {
        return detail::Rc<detail::ValueCell>::adopt(std::exchange(cell_, cell.release()));
    }

private:
    union {
        detail::ValueCell* cell_;
        std::uint64_t bits_ = 0;
    };
};

// A node's cleanups, kept apart from the node (one word in it): most nodes never have any.
class NodeCleanups {
public:
    bool empty() const { return list_ == nullptr || list_->empty(); }
    void push_back(OnceCallback cleanup) {
        if (list_ == nullptr) list_ = std::make_unique<std::vector<OnceCallback>>();
        list_->push_back(std::move(cleanup));
    }
    OnceCallback* begin() { return list_ == nullptr ? nullptr : list_->data(); }
    OnceCallback* end() { return list_ == nullptr ? nullptr : list_->data() + list_->size(); }
    void clear() {
        if (list_ != nullptr) list_->clear();
    }
    // Takes the cleanups out, leaving none.
    std::vector<OnceCallback> take() {
        if (list_ == nullptr) return {};
        return std::exchange(*list_, {});
    }

private:
    std::unique_ptr<std::vector<OnceCallback>> list_;
};

// An effect's place in the run order: its phase in the high word, its owner's depth in the low one.
inline std::uint64_t queue_rank(EffectPhase phase, std::uint32_t depth) {
    return (std::uint64_t{static_cast<std::uint8_t>(phase)} << 32) | depth;
}

// Laid out by cache line (the entry starts on one): first what reads, checks and marking touch on
// every node they pass (with the first sources inline); then what a run needs, with the first
// readers inline for the marking that passes through the node; then what only effects being queued,
// creation and disposal read. A memo brought up to date and marked touches the first two lines
// only: with more, a graph of a few thousand memos no longer fits the core's cache.
struct alignas(64) Node {
    EdgeList subscribers;
    // The eight flags from `tracking` to `owned` are one aligned word (see `flag_word`): marking
    // and the drain decide the common case of an effect with one load and one comparison, and
    // make its change with one store.
    bool tracking = false;
    NodeKind kind = NodeKind::Signal;
    DirtyLevel level = DirtyLevel::Clean;
    std::uint8_t queued = 0;
    bool computing = false;  // a memo inside its own computation (a cycle)
    // No cleanups wait to run before the next run, and the node was made under a live owner: a run
    // can start at once. Cleared when a cleanup is added. Never set for an effect without a body.
    bool plain_start = false;
    // A marked memo whose readers lost their marks (effects dropped at the end of a failed turn):
    // the memo keeps its mark, since its value may be out of date, but the next mark that reaches
    // it passes on to its readers once more although the memo is already at that level.
    bool pass_marks_on = false;
    // Created under a live owner. Disposing an owner removes its nodes, so while this node lives
    // its owner does too; a node made under a dead owner never runs.
    bool owned = false;
    EffectPhase phase = EffectPhase::User;
    ValueHome home = ValueHome::Cell;
    // Runs of this node in progress (it is the observer of each, or was until a nested one began):
    // a node disposed meanwhile keeps its body or computation until they end.
    std::uint16_t running = 0;
    // While a memo or effect runs, the sources it has read so far in this run are the first `cursor`
    // entries of `sources`; the rest are last run's, kept linked in case they are read again and
    // unlinked when the run ends. Marking ignores those unconfirmed entries, so the edges that count
    // during a run are exactly the ones the run has made.
    std::uint32_t cursor = 0;
    std::uint64_t changed_at = 0;
    NodeKey key;  // this node's own key

    EdgeList sources;
    std::uint64_t ran_at = 0;
    ValueSlot value;
    // A memo's computation or an effect's body (as `kind` says): see `compute` and `body`.
    detail::Rc<detail::RcBase> code;
    OwnerKey owner;

    // An effect's place in the run order (see `queue_rank`), kept whole for the marking that queues
    // it: its phase and its owner's depth.
    std::uint64_t rank = 0;
    std::uint64_t serial = 0;
    // Re-run accounting of the current drain pass: `runs` counts only while `pass` is current (the
    // low word of the runtime's pass serial, never 0; see `next_pass`). The first run of an effect
    // in a pass that the drain's own loop takes is not noted here but told by `ran_at`.
    std::uint32_t pass = 0;
    std::uint32_t runs = 0;
    SourceLocation created_at;
    NodeCleanups cleanups;
    // The type of a value kept in the node, and the reads of it in flight that refuse writes (as a
    // cell's borrow does).
    qel::TypeId inline_type = nullptr;
    std::uint32_t inline_reads = 0;

    Node() = default;
    Node(Node&&) noexcept = default;
    Node& operator=(Node&&) = delete;
    ~Node() {
        if (home == ValueHome::Cell) value.take_cell();
    }

    std::uint32_t depth() const { return static_cast<std::uint32_t>(rank); }

    // The flags as one word, `tracking` in its lowest byte (see `flag_bits`).
    std::uint64_t flag_word() const {
        std::uint64_t word;
        std::memcpy(&word, reinterpret_cast<const char*>(this) + kFlagsAt, sizeof word);
        return word;
    }
    void set_flag_word(std::uint64_t word) {
        std::memcpy(reinterpret_cast<char*>(this) + kFlagsAt, &word, sizeof word);
    }
    static constexpr std::size_t kFlagsAt = 32;

    bool has_value() const { return home == ValueHome::Cell ? value.cell() != nullptr : home == ValueHome::Inline; }
    // Whether the node holds a value of type `type`.
    bool holds(qel::TypeId type) const {
        if (home == ValueHome::Cell) return value.cell() != nullptr && value.cell()->type == type;
        return home == ValueHome::Inline && inline_type == type;
    }

    // The computation of a node known to be a memo, the body of one known to be an effect (null
    // for a node made without one).
    detail::ComputeBase* compute() const { return static_cast<detail::ComputeBase*>(code.get()); }
    detail::EffectBody* body() const { return static_cast<detail::EffectBody*>(code.get()); }
};
static_assert(offsetof(Node, key) == 56 && offsetof(Node, sources) == 64 && offsetof(Node, owner) == 120 &&
              offsetof(Node, rank) == 128 && sizeof(Node) == 192);
static_assert(offsetof(Node, tracking) == Node::kFlagsAt && offsetof(Node, kind) == Node::kFlagsAt + 1 &&
              offsetof(Node, level) == Node::kFlagsAt + 2 && offsetof(Node, queued) == Node::kFlagsAt + 3 &&
              offsetof(Node, computing) == Node::kFlagsAt + 4 && offsetof(Node, plain_start) == Node::kFlagsAt + 5 &&
              offsetof(Node, pass_marks_on) == Node::kFlagsAt + 6 && offsetof(Node, owned) == Node::kFlagsAt + 7);
static_assert(std::endian::native == std::endian::little);

// A value of `Node::flag_word`, flag by flag.
struct NodeFlags {
    bool tracking = false;
    NodeKind kind = NodeKind::Signal;
    DirtyLevel level = DirtyLevel::Clean;
    bool queued = false;
    bool computing = false;
    bool plain_start = false;
    bool pass_marks_on = false;
    bool owned = false;
};
constexpr std::uint64_t flag_bits(const NodeFlags& f) {
    auto byte = [](auto value, int at) { return std::uint64_t{static_cast<std::uint8_t>(value)} << (8 * at); };
    return byte(f.tracking, 0) | byte(f.kind, 1) | byte(f.level, 2) | byte(f.queued, 3) | byte(f.computing, 4) |
           byte(f.plain_start, 5) | byte(f.pass_marks_on, 6) | byte(f.owned, 7);
}

// An effect waiting in the queue. `node` is the effect's entry when it was queued: good while the
// node table's stamp is still the one the queue was started at; else the key finds it, if it lives.
// Its place in the run order is read from the node (effects cannot change their phase, depth or
// serial), which marking has at hand when it queues the effect.
struct QueuedEffect {
    Node* node;
    NodeKey key;
};
static_assert(sizeof(QueuedEffect) == 16);

// The effects waiting to run, in a buffer that marking writes through a pointer: it makes room for
// every reader of a node at once, writes the entries of the effects it queues and keeps those.
class EffectQueue {
public:
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    QueuedEffect* data() { return data_.get(); }
    QueuedEffect* begin() { return data_.get(); }
    QueuedEffect* end() { return data_.get() + size_; }
    const QueuedEffect* begin() const { return data_.get(); }
    const QueuedEffect* end() const { return data_.get() + size_; }
    QueuedEffect& operator[](std::size_t i) { return data_[i]; }
    void push_back(const QueuedEffect& entry) {
        if (size_ == capacity_) [[unlikely]]
            grow(size_ + 1);
        data_[size_++] = entry;
    }
    void clear() { size_ = 0; }
    void swap(EffectQueue& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }
    // Room for `more` entries after the last, whose start is returned; `keep` then ends the queue
    // after the entries written there.
    QueuedEffect* make_room(std::size_t more) {
        if (capacity_ - size_ < more) [[unlikely]]
            grow(size_ + more);
        return data_.get() + size_;
    }
    void keep(const QueuedEffect* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    // The end of the room the queue has without growing.
    QueuedEffect* room_end() { return data_.get() + capacity_; }

private:
    void grow(std::size_t needed) {
        const std::size_t capacity = std::max({needed, capacity_ * 2, std::size_t{16}});
        auto entries = std::make_unique_for_overwrite<QueuedEffect[]>(capacity);
        std::copy_n(data_.get(), size_, entries.get());
        data_ = std::move(entries);
        capacity_ = capacity;
    }

    std::unique_ptr<QueuedEffect[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// A queue stamp no table reaches: the queue's entries must be looked up by key.
inline constexpr std::uint64_t kStaleQueueStamp = ~std::uint64_t{0};

// What a run or an untracked section replaced, given back when it ends: the current owner and the
// running observer before it, and the node table's stamp then (while the table keeps it, the
// saved observer's entry is still good; else it is looked up again, and a disposed observer comes
// back as its key alone, so that reads under it fail).
struct RunFrame {
    OwnerKey owner;
    NodeKey observer_key;
    Node* observer;
    std::uint64_t stamp;
};

struct Owner {
    std::vector<OwnerKey> children;
    std::vector<NodeKey> nodes;
    std::vector<OnceCallback> cleanups;
    std::vector<std::pair<qel::TypeId, std::shared_ptr<detail::ContextBox>>> contexts;
    OwnerKey parent = kNullOwner;
    std::uint32_t depth = 0;
};

[[noreturn]] void invalid_key();

// Whether a thread's runtime is held. A thread that has no runtime yet (or no longer has one) sees a
// gate that is always held, so the check every step makes for re-entrant use also catches the
// thread's first use.
struct RuntimeGate {
    bool borrowed = false;
};

struct Runtime : RuntimeGate {
    Runtime();

    SlotMap<NodeKey, Node> nodes;
    SlotMap<OwnerKey, Owner> owners;
    // The top of the observer stack: the running observer, whose reads are recorded, or kNoObserver
    // (no run, or an untracked section). `observer` is its entry, null for kNoObserver and once the
    // observer has been disposed. The entries below are kept by the runs and untracked sections
    // that covered them (in their RunFrame), so a run enters and leaves without touching a list.
    Node* observer = nullptr;
    NodeKey observer_key = kNoObserver;
    // Runs still in progress of nodes disposed meanwhile. With the runs of live nodes (their
    // `running`) and the untracked sections, the entries above the bottom of the observer stack:
    // only inspection asks for that figure, so no run keeps a count of its own.
    std::uint32_t disposed_runs = 0;
    std::vector<RunFrame> untracked;  // the frames of the untracked sections in progress
    EffectQueue pending;
    bool pending_unordered = false;  // an effect was queued after one that runs after it
    // The node table's stamp when the first of `pending` was queued: while the table still has it,
    // no queued entry's node has been removed.
    std::uint64_t pending_stamp = kStaleQueueStamp;
    std::vector<Callback> turn_end_hooks;
    std::vector<OnceCallback> turn_end_once;
    OwnerKey root_owner;
    OwnerKey current_owner;
    std::uint64_t tick = 1;
    std::uint64_t next_serial = 0;
    Callback scheduler_hook;
    std::uint32_t batch_depth = 0;
    bool flushing = false;
    bool scheduled = false;

    std::uint64_t pass_serial = 0;
    // The next drain pass: the low word of the pass serial, which nodes keep. When that word wraps,
    // every node's note of its last pass is cleared, so that no pass is ever taken for another.
    std::uint32_t next_pass() {
        std::uint32_t pass = static_cast<std::uint32_t>(++pass_serial);
        if (pass == 0) [[unlikely]] {
            nodes.for_each_mutable([](Node& node) { node.pass = 0; });
            pass = static_cast<std::uint32_t>(++pass_serial);
        }
        return pass;
    }
    // Scratch space reused by marking (which calls no user code, so it does not re-enter): the
    // memos whose readers are still to be marked.
    std::vector<Node*> mark_stack;
    // What a run of a node disposed while it ran still uses (its body or computation), by the
    // node's key: freed when that run ends, with the runtime released.
    std::vector<std::pair<NodeKey, detail::Rc<detail::RcBase>>> retired;
    // Spare effect queues: a flush can nest (from a turn-end callback), so each drain takes its own.
    std::vector<EffectQueue> queue_pool;

    Node& node(NodeKey key) {
        Node* found = nodes.get(key);
        if (found == nullptr) [[unlikely]]
            invalid_key();
        return *found;
    }
    // Makes `node` (null for kNoObserver) the running observer and `owner` current, saving what
    // they replace in `frame`.
    void enter_observer(RunFrame& frame, NodeKey key, Node* node, OwnerKey owner) {
        frame.owner = std::exchange(current_owner, owner);
        frame.observer_key = std::exchange(observer_key, key);
        frame.observer = std::exchange(observer, node);
        frame.stamp = nodes.stamp();
    }
    // The state a run entered now would give back when it ends.
    RunFrame current_frame() const { return RunFrame{current_owner, observer_key, observer, nodes.stamp()}; }
    // Gives back what `frame` saved; `same_table` tells whether the table's stamp is still the
    // frame's.
    void leave_observer(const RunFrame& frame, bool same_table) {
        current_owner = frame.owner;
        observer_key = frame.observer_key;
        observer = same_table || frame.observer == nullptr ? frame.observer : nodes.get(frame.observer_key);
    }
    // Notes the end of a run of a node that was disposed while it ran.
    void end_disposed_run() {
        if (disposed_runs != 0) --disposed_runs;
    }
    // Records that the running observer, if any, read `read`.
    void track_read(Node& read) {
        Node* reader = observer;
        if (reader == nullptr) [[unlikely]] {
            if (observer_key.version == 0) return;
            invalid_key();  // the observer was disposed while it ran
        }
        // A run usually reads what the last one read, in the same order. (No node reads itself
        // through an edge, so a match is never the reader's own read.)
        if (reader->tracking) {
            const std::uint32_t cursor = reader->cursor;
            if (cursor != reader->sources.size() && reader->sources[cursor].node == &read) {
                ++reader->cursor;
                return;
            }
        }
        if (reader == &read) return;
        record_read(*reader, read);
    }
    // The common case of `track_read`: a tracked run reading its next source as its last run
    // did. Answers whether it was that case (and the read is recorded); else `track_read` is due.
    bool track_next_read(const Node& read) {
        Node* reader = observer;
        if (reader == nullptr || !reader->tracking) return false;
        const std::uint32_t cursor = reader->cursor;
        if (cursor == reader->sources.size() || reader->sources[cursor].node != &read) return false;
        ++reader->cursor;
        return true;
    }
    // Records that `reader` read `read` (once per run).
    void record_read(Node& reader, Node& read);
    void unlink_subscriber_at(Node& read, std::uint32_t position);
    // Removes the edge at `position` of the reader's sources, keeping the others in read order
    // (and a running observer's confirmed entries in front).
    void unlink_source_at(Node& reader, std::uint32_t position);
    void swap_sources(Node& reader, std::uint32_t a, std::uint32_t b);
    // Starts a run's tracking of reads.
    void begin_tracking(Node& reader) {
        reader.tracking = true;
        reader.cursor = 0;
    }
    // Ends it: unlinks the sources this run did not read.
    void end_tracking(Node& reader) {
        if (!reader.tracking) return;
        reader.tracking = false;
        if (reader.sources.size() > reader.cursor) unlink_unconfirmed(reader);
    }
    void unlink_unconfirmed(Node& reader);
    bool owner_alive(OwnerKey key) { return owners.contains(key); }
};

// Exclusive access to the calling thread's runtime for one short step. User code never runs while
// it is held; a second acquisition on the same thread is a re-entrant use and fatal.
[[noreturn]] void reentrant_use();
Runtime& create_thread_runtime();
// The runtime of a thread whose gate was found held: its first use creates it, any other use is
// re-entrant and fatal.
Runtime& start_thread_runtime(RuntimeGate* gate);

// Initial-exec: every reactive step looks the runtime up, and the general TLS model would make each
// lookup a call. Our libraries are linked into the program, never loaded later with dlopen. Not in
// the sanitizer build: there the compiler tests the null check of the variable's address on the
// flags of the TLS add, which the linker rewrites into an instruction that sets none, and the
// sanitizer reports a null load that never happened.
#if defined(QEL_REACTIVE_GENERAL_TLS)
#define QEL_REACTIVE_TLS_MODEL
#else
#define QEL_REACTIVE_TLS_MODEL [[gnu::tls_model("initial-exec")]]
#endif
extern thread_local RuntimeGate* t_runtime QEL_REACTIVE_TLS_MODEL;
// The gate of a thread without a runtime: always held.
extern RuntimeGate g_no_runtime;

class Held {
public:
    Held() {
        RuntimeGate* gate = t_runtime;
        Runtime* runtime = gate->borrowed ? &start_thread_runtime(gate) : static_cast<Runtime*>(gate);
        runtime->borrowed = true;
        runtime_ = runtime;
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    // Holds are scoped and never nest, so when one ends no other is held: it ends the runtime's
    // borrow whether or not it was let go of, and letting go needs no note of its own.
    ~Held() { runtime_->borrowed = false; }
    void release() { runtime_->borrowed = false; }
    void acquire() {
        if (runtime_->borrowed) [[unlikely]]
            reentrant_use();
        runtime_->borrowed = true;
    }
    // Takes the runtime back after user code returned normally: every hold that code took was
    // scoped to it and has ended, so the runtime cannot be held.
    void retake() { runtime_->borrowed = true; }
    bool holding() const { return runtime_->borrowed; }
    Runtime* operator->() const { return runtime_; }
    Runtime& operator*() const { return *runtime_; }

private:
    Runtime* runtime_;
};

// Frees what `retired` keeps for the run of `key`, which has ended. Starts and ends under the hold,
// which it lets go of while the values are destroyed.
void drop_retired_locked(Held& held, NodeKey key);

// Brings memo `key` up to date. Starts and ends under the caller's hold, which it lets go of around
// the memo's computation and cleanups. Returns the node's entry as it is then (null when it is gone);
// also for a node that is not a memo.
Node* update_memo_locked(Held& held, NodeKey key);
// The same for `node`, the entry of memo `key`, known to be marked and not computing. `outer` is the
// runtime's state (as `current_frame` gives it), which each run the update makes gives back: kept
// up to date as nodes are removed.
Node* update_marked_memo_locked(Held& held, NodeKey key, Node* node, RunFrame& outer);

// Runs `body` with `observer` as the running observer and `owner` current; both are restored also
// when the body fails. Called with the runtime released.
template <class Body>
void run_under(NodeKey observer, OwnerKey owner, Body&& body);

// Enters a run of `observer` under `owner`, and ends it (`frame` as `enter_run` filled it); each
// takes the runtime for the step.
void enter_run(RunFrame& frame, NodeKey observer, OwnerKey owner);
void restore_after_run(const RunFrame& frame, NodeKey observer);

template <class Body>
void run_under(NodeKey observer, OwnerKey owner, Body&& body) {
    RunFrame frame;
    enter_run(frame, observer, owner);
    struct Restore {
        const RunFrame& frame;
        NodeKey observer;
        ~Restore() { restore_after_run(frame, observer); }
    } restore{frame, observer};
    body();
}

}  // namespace qel_reactive
