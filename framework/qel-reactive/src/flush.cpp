// How a change travels: the write tail marks readers, effects wait in `pending`, the flush runs them
// in (phase, depth, creation) order under a per-effect re-run cap and a limit on drain passes, memos
// recompute lazily, and turn-end callbacks run after each drain.

#include <algorithm>

#include "qel/log.hpp"
#include "runtime_state.hpp"

namespace qel_reactive {

namespace {

void mark_locked(Runtime& runtime, NodeKey start, DirtyLevel level) {
    Node& origin = runtime.node(start);
    auto& stack = runtime.mark_stack;
    stack.clear();
    for (const Link& link : origin.subscribers) stack.push_back({link, level});
    while (!stack.empty()) {
        auto [link, at] = stack.back();
        stack.pop_back();
        Node* node = runtime.nodes.get(link.node);
        if (node == nullptr || (at <= node->level && !node->pass_marks_on)) continue;
        if (node->tracking && link.back >= node->cursor) continue;  // not read by the current run
        const NodeKey key = link.node;
        if (at > node->level) node->level = at;
        node->pass_marks_on = false;
        if (node->kind == NodeKind::Memo) {
            for (const Link& next : node->subscribers) stack.push_back({next, DirtyLevel::Check});
        } else if (node->kind == NodeKind::Effect && node->queued == 0) {
            node->queued = 1;
            runtime.pending.push_back(key);
        }
    }
}

// Marking stops at a memo already marked, so the marked memos between a dropped effect (dropped
// at the end of a failed turn or refused by the re-run cap) and the nodes that change next would
// keep those changes from reaching it. Their marks stay (they may be out of date) but each lets the
// next mark through once.
void reopen_marked_memos(Runtime& runtime, NodeKey dropped) {
    std::vector<NodeKey> walk{dropped};
    while (!walk.empty()) {
        const Node* reader = runtime.nodes.get(walk.back());
        walk.pop_back();
        if (reader == nullptr) continue;
        for (const Link& link : reader->sources) {
            Node* read = runtime.nodes.get(link.node);
            if (read == nullptr || read->kind != NodeKind::Memo) continue;
            if (read->level == DirtyLevel::Clean || read->pass_marks_on) continue;
            read->pass_marks_on = true;
            walk.push_back(link.node);
        }
    }
}

// Orders a taken queue by (phase, depth, serial); keys no longer live sort last. Marking walks a
// stack, so a queue often arrives in exactly reversed order: that case and the sorted one cost one
// pass instead of a sort.
void sort_queue(Runtime& runtime, std::vector<NodeKey>& queue) {
    if (queue.size() < 2) return;
    auto& entries = runtime.sort_scratch;
    entries.resize(queue.size());
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const NodeKey key = queue[i];
        if (const Node* node = runtime.nodes.get(key)) {
            entries[i] = {(std::uint64_t{static_cast<std::uint8_t>(node->phase)} << 32) | node->depth,
                          node->serial, key};
        } else {
            entries[i] = {~std::uint64_t{0}, ~std::uint64_t{0}, key};
        }
    }
    auto before = [](const Runtime::SortEntry& a, const Runtime::SortEntry& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.serial < b.serial;
    };
    if (std::is_sorted(entries.begin(), entries.end(), before)) return;
    if (std::is_sorted(entries.rbegin(), entries.rend(), before)) {
        std::reverse(queue.begin(), queue.end());
        return;
    }
    // Live keys have distinct serials; stale ones tie, and a stable sort keeps their order.
    std::stable_sort(entries.begin(), entries.end(), before);
    for (std::size_t i = 0; i < entries.size(); ++i) queue[i] = entries[i].key;
}

std::vector<NodeKey> take_queue(Runtime& runtime) {
    std::vector<NodeKey> queue;
    if (!runtime.queue_pool.empty()) {
        queue = std::move(runtime.queue_pool.back());
        runtime.queue_pool.pop_back();
    }
    queue.swap(runtime.pending);
    return queue;
}

void give_back_queue(std::vector<NodeKey>&& queue) {
    queue.clear();
    Held held;
    held->queue_pool.push_back(std::move(queue));
}

// Starts a run of `key` under the held runtime: unlinks its sources, takes its cleanups and, when
// there are none to run first and the node and its owner live, enters the run at once (observer
// pushed, owner current) so the common case needs no second acquisition.
struct RunStart {
    bool live = false;
    bool entered = false;
    OwnerKey owner;
    OwnerKey saved_owner;
    std::vector<OnceCallback> cleanups;
};

RunStart begin_run(Runtime& runtime, NodeKey key, Node& node) {
    RunStart start;
    start.owner = node.owner;
    if (!node.cleanups.empty()) {
        // Until the cleanups have run, last run's edges stay linked but unconfirmed, so that
        // writes made by the cleanups do not reach this node.
        runtime.begin_tracking(node);
        start.cleanups = std::move(node.cleanups);
        node.cleanups.clear();
        start.live = true;
        return start;
    }
    start.live = runtime.owner_alive(start.owner);
    if (start.live) {
        start.entered = true;
        start.saved_owner = std::exchange(runtime.current_owner, start.owner);
        runtime.observers.push_back(key);
        runtime.begin_tracking(node);
    } else {
        runtime.begin_tracking(node);
        runtime.end_tracking(key);
    }
    return start;
}

// Runs the cleanups a run start took, then enters the run if the node and its owner still live.
// Returns whether the run was entered.
bool finish_slow_run_start(NodeKey key, RunStart& start) {
    {
        // A failing cleanup ends the run: nothing more of last run's edges counts.
        struct DropUnconfirmed {
            NodeKey key;
            bool armed = true;
            ~DropUnconfirmed() {
                if (!armed) return;
                Held held;
                held->end_tracking(key);
            }
        } drop{key};
        for (OnceCallback& cleanup : start.cleanups) cleanup();
        Held held;
        if (!held->nodes.contains(key) || !held->owner_alive(start.owner)) return false;
        drop.armed = false;
        start.saved_owner = std::exchange(held->current_owner, start.owner);
        held->observers.push_back(key);
    }
    start.entered = true;
    return true;
}

inline bool finish_run_start(NodeKey key, RunStart& start) {
    return start.entered || finish_slow_run_start(key, start);
}

// Leaves a run entered by a run start, also when the body failed.
struct RunExit {
    const RunStart& start;
    ~RunExit() {
        if (start.entered) restore_after_run(start.saved_owner);
    }
};

// Runs an effect's cleanups and then its body under the effect as observer. Starts under the
// caller's hold on the runtime and releases it before any user code runs.
void run_effect_locked(Held& held, NodeKey key, Node& node) {
    if (!node.body) return;
    detail::Rc<detail::BodyBox> body = node.body;
    node.level = DirtyLevel::Clean;
    RunStart start = begin_run(*held, key, node);
    held.release();
    if (finish_run_start(key, start)) {
        struct Exit {
            OwnerKey saved;
            bool done = false;
            ~Exit() {
                if (!done) restore_after_run(saved);
            }
        } exit{start.saved_owner};
        body->function();
        exit.done = true;
        held.acquire();
        Runtime& runtime = *held;
        if (!runtime.observers.empty()) runtime.observers.pop_back();
        runtime.current_owner = start.saved_owner;
        if (Node* ran = runtime.nodes.get(key)) {
            runtime.end_tracking(*ran);
            ran->ran_at = runtime.tick;
        }
    } else {
        held.acquire();
        if (Node* ran = held->nodes.get(key)) ran->ran_at = held->tick;
    }
    ++held->tick;
}

// Whether any source of effect `key` changed after `ran_at`, bringing memo sources up to date on
// the way, up to the first that changed.
bool sources_changed(NodeKey key, std::uint64_t ran_at) {
    bool changed = false;
    Held held;
    for (std::size_t i = 0;; ++i) {
        Node* node = held->nodes.get(key);
        if (node == nullptr || i >= node->sources.size()) break;
        NodeKey source = node->sources[i].node;
        const Node* read = held->nodes.get(source);
        if (read != nullptr && read->kind == NodeKind::Memo && read->level != DirtyLevel::Clean) {
            held.release();
            update_node(source);
            held.acquire();
            read = held->nodes.get(source);
        }
        if (read != nullptr && read->changed_at > ran_at) {
            changed = true;
            break;
        }
    }
    return changed;
}

// One drain pass: runs queued effects until none is left. Effects queued meanwhile belong to the
// same pass and keep their re-run counts.
void drain(std::uint64_t pass) {
    for (;;) {
        std::vector<NodeKey> queue;
        {
            Held held;
            if (held->pending.empty()) return;
            queue = take_queue(*held);
            sort_queue(*held, queue);
        }
        std::size_t next = 0;
        try {
            for (; next < queue.size(); ++next) {
                const NodeKey key = queue[next];
                Held held;
                Node* node = held->nodes.get(key);
                if (node == nullptr) continue;
                if (node->pass != pass) {
                    node->pass = pass;
                    node->runs = 0;
                }
                node->queued = 0;
                if (++node->runs > kRerunCap) {
                    const bool first_refusal = node->runs == kRerunCap + 1;
                    const SourceLocation created_at = node->created_at;
                    node->level = DirtyLevel::Clean;
                    reopen_marked_memos(*held, key);
                    held.release();
                    if (first_refusal) {
                        QEL_LOG_WARN("qel_reactive",
                                     "qel-reactive: effect created at {} exceeded the re-run cap; "
                                     "skipping it for the rest of this drain (the next source write "
                                     "re-arms it)",
                                     created_at.to_string());
                    }
                    continue;
                }
                if (node->level == DirtyLevel::Clean) continue;
                if (node->level == DirtyLevel::Check) {
                    const std::uint64_t ran_at = node->ran_at;
                    held.release();
                    const bool changed = sources_changed(key, ran_at);
                    held.acquire();
                    node = held->nodes.get(key);
                    if (node == nullptr) continue;
                    if (!changed) {
                        node->level = DirtyLevel::Clean;
                        continue;
                    }
                }
                run_effect_locked(held, key, *node);
            }
        } catch (...) {
            // The failure ends the flush. Effects not reached go back to `pending`, so that
            // `end_turn` finds them and re-arms them instead of leaving them marked forever.
            Held held;
            for (std::size_t i = next + 1; i < queue.size(); ++i) held->pending.push_back(queue[i]);
            held.release();
            throw;
        }
        give_back_queue(std::move(queue));
    }
}

void take_turn_end() {
    std::vector<OnceCallback> once;
    std::vector<Callback> hooks;
    {
        Held held;
        held->flushing = false;
        held->scheduled = false;
        once.swap(held->turn_end_once);
        hooks = held->turn_end_hooks;
    }
    for (OnceCallback& callback : once) callback();
    for (const Callback& hook : hooks) (*hook)();
}

// Recomputes a memo. Starts under the caller's hold on the runtime and returns with it released;
// the cells it lets go of are dropped only after that.
void recompute_locked(Held& held, NodeKey key, Node& node) {
    if (!node.compute) return;
    detail::Rc<detail::ComputeBase> compute = node.compute;
    node.computing = true;
    RunStart start = begin_run(*held, key, node);
    held.release();

    detail::Rc<detail::ValueCell> fresh;
    {
        struct Abandon {
            NodeKey key;
            bool armed = true;
            ~Abandon() {
                if (!armed) return;
                Held held;
                if (Node* node = held->nodes.get(key)) node->computing = false;
            }
        } abandon{key};
        if (!finish_run_start(key, start)) return;
        struct Exit {
            OwnerKey saved;
            bool done = false;
            ~Exit() {
                if (!done) restore_after_run(saved);
            }
        } exit{start.saved_owner};
        fresh = compute->run();
        exit.done = true;
        abandon.armed = false;
    }

    detail::Rc<detail::ValueCell> old;
    bool equal = false;
    held.acquire();
    {
        Runtime& runtime = *held;
        if (!runtime.observers.empty()) runtime.observers.pop_back();
        runtime.end_tracking(key);
        runtime.current_owner = start.saved_owner;
        Node* memo = runtime.nodes.get(key);
        if (memo != nullptr) memo->computing = false;
        if (memo != nullptr && fresh) {
            old = memo->value;
            equal = old && compute->equal(*old, *fresh);
            memo->ran_at = runtime.tick;
            memo->level = DirtyLevel::Clean;
            if (!equal) {
                memo->value = fresh;
                memo->changed_at = runtime.tick;
                ++runtime.tick;
            }
        }
    }
    held.release();
    if (fresh) compute->recycle(equal ? std::move(fresh) : std::move(old));
}

}  // namespace

Callback write_tail_locked(Runtime& runtime, NodeKey key) {
    Node& node = runtime.node(key);
    node.changed_at = runtime.tick;
    ++runtime.tick;
    mark_locked(runtime, key, DirtyLevel::Dirty);
    if (runtime.batch_depth == 0 && !runtime.flushing && !runtime.scheduled) {
        runtime.scheduled = true;
        return runtime.scheduler_hook;
    }
    return nullptr;
}

void mark_subscribers(NodeKey node, DirtyLevel level) {
    Held held;
    mark_locked(*held, node, level);
}

NodeKey create_effect(Callback body, EffectPhase phase, SourceLocation created_at) {
    NodeKey key;
    OwnerKey owner;
    bool run;
    {
        Held held;
        OwnerKey scope = held->current_owner;
        Owner* live = held->owners.get(scope);
        Node effect;
        effect.kind = NodeKind::Effect;
        effect.owner = scope;
        effect.created_at = created_at;
        effect.serial = held->next_serial++;
        effect.depth = live != nullptr ? live->depth : 0;
        effect.phase = phase;
        if (body) effect.body = detail::make_rc<detail::BodyBox>(std::move(body));
        key = held->nodes.insert(std::move(effect));
        if (Owner* again = held->owners.get(scope)) again->nodes.push_back(key);
        owner = scope;
        run = live != nullptr;
    }
    if (run) {
        detail::Rc<detail::BodyBox> body_ref;
        {
            Held held;
            body_ref = held->node(key).body;
        }
        if (body_ref) run_under(key, owner, body_ref->function);
    }
    Held held;
    if (Node* node = held->nodes.get(key)) node->ran_at = held->tick;
    ++held->tick;
    return key;
}

void flush() {
    {
        Held held;
        if (held->flushing) return;
        held->flushing = true;
    }
    for (std::uint32_t pass_number = 0;; ++pass_number) {
        std::uint64_t pass;
        {
            Held held;
            pass = ++held->pass_serial;
        }
        drain(pass);
        take_turn_end();
        Held held;
        if (held->pending.empty()) return;
        held->flushing = true;
        if (pass_number + 1 == kPassLimit) {
            held->flushing = false;
            held.release();
            QEL_LOG_WARN("qel_reactive",
                         "qel-reactive: turn-end callbacks still scheduling work after {} rounds; "
                         "deferring the rest to the next turn",
                         kPassLimit);
            return;
        }
    }
}

void flush_now() {
    std::uint32_t saved;
    {
        Held held;
        saved = std::exchange(held->batch_depth, 0);
    }
    struct Restore {
        std::uint32_t saved;
        ~Restore() { restore_batch_depth(saved); }
    } restore{saved};
    flush();
}

void restore_batch_depth(std::uint32_t saved) {
    Held held;
    held->batch_depth = saved;
}

void end_turn() {
    std::vector<OnceCallback> dropped;
    {
        Held held;
        Runtime& runtime = *held;
        runtime.flushing = false;
        runtime.scheduled = false;
        runtime.batch_depth = 0;
        dropped.swap(runtime.turn_end_once);
        // Dropped effects lose their marks too: a mark without a queue entry would make marking pass
        // them by, and they would never run again.
        for (NodeKey key : runtime.pending) {
            if (Node* node = runtime.nodes.get(key)) {
                node->queued = 0;
                node->level = DirtyLevel::Clean;
            }
        }
        for (NodeKey key : runtime.pending) reopen_marked_memos(runtime, key);
        runtime.pending.clear();
        runtime.observers.clear();
        runtime.current_owner = runtime.root_owner;
    }
    // The dropped callbacks are destroyed here, unrun, outside the runtime.
}

void update_node(NodeKey key) {
    Held held;
    Node* node = held->nodes.get(key);
    if (node == nullptr || node->kind != NodeKind::Memo || node->level == DirtyLevel::Clean ||
        node->computing) {
        return;
    }
    if (node->level == DirtyLevel::Check) {
        // Every source is brought up to date (no early stop), since the memo may read them all.
        const std::uint64_t ran_at = node->ran_at;
        bool changed = false;
        for (std::size_t i = 0;; ++i) {
            node = held->nodes.get(key);
            if (node == nullptr || i >= node->sources.size()) break;
            const NodeKey source = node->sources[i].node;
            const Node* read = held->nodes.get(source);
            if (read != nullptr && read->kind == NodeKind::Memo && read->level != DirtyLevel::Clean &&
                !read->computing) {
                held.release();
                update_node(source);
                held.acquire();
                read = held->nodes.get(source);
            }
            if (read != nullptr && read->changed_at > ran_at) changed = true;
        }
        node = held->nodes.get(key);
        if (node == nullptr) return;
        if (!changed) {
            node->level = DirtyLevel::Clean;
            return;
        }
    }
    recompute_locked(held, key, *node);
}

void set_scheduler_hook(Callback hook) {
    Callback previous;
    Held held;
    previous = std::exchange(held->scheduler_hook, std::move(hook));
    held.release();
}

void add_turn_end_hook(Callback hook) {
    Held held;
    held->turn_end_hooks.push_back(std::move(hook));
}

void add_turn_end_once(OnceCallback callback) {
    Held held;
    held->turn_end_once.push_back(std::move(callback));
}

namespace detail {

std::uint32_t begin_batch() {
    Held held;
    return held->batch_depth++;
}

void end_batch() {
    bool run;
    {
        Held held;
        Runtime& runtime = *held;
        if (runtime.batch_depth > 0) --runtime.batch_depth;
        run = runtime.batch_depth == 0 && !runtime.flushing &&
              (!runtime.pending.empty() || !runtime.turn_end_once.empty());
    }
    if (run) flush();
}

}  // namespace detail

}  // namespace qel_reactive
