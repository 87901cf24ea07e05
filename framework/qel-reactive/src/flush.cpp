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
    for (const Link& link : origin.subscribers) stack.emplace_back(link.node, level);
    while (!stack.empty()) {
        auto [key, at] = stack.back();
        stack.pop_back();
        Node* node = runtime.nodes.get(key);
        if (node == nullptr || at <= node->level) continue;
        node->level = at;
        if (node->kind == NodeKind::Memo) {
            for (const Link& link : node->subscribers) stack.emplace_back(link.node, DirtyLevel::Check);
        } else if (node->kind == NodeKind::Effect && node->queued == 0) {
            node->queued = 1;
            runtime.pending.push_back(key);
        }
    }
}

// Orders a taken queue by (phase, depth, serial); keys no longer live sort last.
void sort_queue(Runtime& runtime, std::vector<NodeKey>& queue) {
    if (queue.size() < 2) return;
    auto& entries = runtime.sort_scratch;
    entries.clear();
    for (std::uint32_t i = 0; i < queue.size(); ++i) {
        if (const Node* node = runtime.nodes.get(queue[i])) {
            entries.push_back({static_cast<std::uint8_t>(node->phase), node->depth, node->serial, i, queue[i]});
        } else {
            entries.push_back({255, 0xFFFF'FFFFu, ~std::uint64_t{0}, i, queue[i]});
        }
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        if (a.phase != b.phase) return a.phase < b.phase;
        if (a.depth != b.depth) return a.depth < b.depth;
        if (a.serial != b.serial) return a.serial < b.serial;
        return a.position < b.position;
    });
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

// Runs an effect's cleanups and then its body under the effect as observer.
void run_effect(NodeKey key) {
    Callback body;
    std::vector<OnceCallback> cleanups;
    OwnerKey owner;
    {
        Held held;
        Node* node = held->nodes.get(key);
        if (node == nullptr || !node->body) return;
        body = node->body;
        held->clear_sources(key);
        node = held->nodes.get(key);
        cleanups = std::move(node->cleanups);
        node->cleanups.clear();
        node->level = DirtyLevel::Clean;
        owner = node->owner;
    }
    for (OnceCallback& cleanup : cleanups) cleanup();
    bool run;
    {
        Held held;
        run = held->nodes.contains(key) && held->owner_alive(owner);
    }
    if (run) run_under(key, owner, *body);
    Held held;
    if (Node* node = held->nodes.get(key)) node->ran_at = held->tick;
    ++held->tick;
}

// Whether any source of `key` changed after `ran_at`, bringing memo sources up to date on the way.
// With `stop_early`, stops at the first changed source.
bool sources_changed(NodeKey key, std::uint64_t ran_at, bool stop_early) {
    bool changed = false;
    for (std::size_t i = 0;; ++i) {
        NodeKey source;
        {
            Held held;
            Node* node = held->nodes.get(key);
            if (node == nullptr || i >= node->sources.size()) break;
            source = node->sources[i].node;
        }
        update_node(source);
        Held held;
        const Node* read = held->nodes.get(source);
        if (read != nullptr && read->changed_at > ran_at) {
            changed = true;
            if (stop_early) break;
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
                NodeKey key = queue[next];
                DirtyLevel level;
                std::uint64_t ran_at;
                std::optional<SourceLocation> capped;
                {
                    Held held;
                    Node* node = held->nodes.get(key);
                    if (node == nullptr) continue;
                    if (node->pass != pass) {
                        node->pass = pass;
                        node->runs = 0;
                    }
                    if (++node->runs > kRerunCap) {
                        if (node->runs == kRerunCap + 1) capped = node->created_at;
                        node->queued = 0;
                        node->level = DirtyLevel::Clean;
                    } else {
                        node->queued = 0;
                    }
                    level = node->level;
                    ran_at = node->ran_at;
                }
                if (capped) {
                    QEL_LOG_WARN("qel_reactive",
                                 "qel-reactive: effect created at {} exceeded the re-run cap; skipping "
                                 "it for the rest of this drain (the next source write re-arms it)",
                                 capped->to_string());
                    continue;
                }
                if (level == DirtyLevel::Clean) continue;
                if (level == DirtyLevel::Check) {
                    if (!sources_changed(key, ran_at, true)) {
                        Held held;
                        if (Node* node = held->nodes.get(key)) node->level = DirtyLevel::Clean;
                        continue;
                    }
                }
                run_effect(key);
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

void recompute(NodeKey key) {
    detail::Rc<detail::ComputeBase> compute;
    std::vector<OnceCallback> cleanups;
    OwnerKey owner;
    {
        Held held;
        Node* node = held->nodes.get(key);
        if (node == nullptr || !node->compute) return;
        compute = node->compute;
        held->clear_sources(key);
        node = held->nodes.get(key);
        cleanups = std::move(node->cleanups);
        node->cleanups.clear();
        owner = node->owner;
    }
    for (OnceCallback& cleanup : cleanups) cleanup();
    {
        Held held;
        Node* node = held->nodes.get(key);
        if (node == nullptr || !held->owner_alive(owner)) return;
        node->computing = true;
    }
    detail::Rc<detail::ValueCell> fresh;
    struct EndComputing {
        NodeKey key;
        ~EndComputing() {
            Held held;
            if (Node* node = held->nodes.get(key)) node->computing = false;
        }
    };
    {
        EndComputing end{key};
        run_under(key, owner, [&] { fresh = compute->run(); });
    }
    if (!fresh) return;

    detail::Rc<detail::ValueCell> old;
    {
        Held held;
        Node* node = held->nodes.get(key);
        if (node == nullptr) return;
        old = node->value;
    }
    bool equal = old && compute->equal(*old, *fresh);
    {
        Held held;
        Node* node = held->nodes.get(key);
        if (node == nullptr) return;
        node->ran_at = held->tick;
        node->level = DirtyLevel::Clean;
        if (!equal) {
            node->value = fresh;
            node->changed_at = held->tick;
            ++held->tick;
        }
    }
    compute->recycle(equal ? std::move(fresh) : std::move(old));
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
        effect.body = std::move(body);
        key = held->nodes.insert(std::move(effect));
        if (Owner* again = held->owners.get(scope)) again->nodes.push_back(key);
        owner = scope;
        run = live != nullptr;
    }
    if (run) {
        Callback body_ref;
        {
            Held held;
            body_ref = held->node(key).body;
        }
        run_under(key, owner, *body_ref);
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
        runtime.pending.clear();
        runtime.observers.clear();
        runtime.current_owner = runtime.root_owner;
    }
    // The dropped callbacks are destroyed here, unrun, outside the runtime.
}

void update_node(NodeKey key) {
    DirtyLevel level;
    std::uint64_t ran_at;
    {
        Held held;
        Node* node = held->nodes.get(key);
        if (node == nullptr || node->kind != NodeKind::Memo || node->level == DirtyLevel::Clean ||
            node->computing) {
            return;
        }
        level = node->level;
        ran_at = node->ran_at;
    }
    if (level == DirtyLevel::Check && !sources_changed(key, ran_at, false)) {
        Held held;
        if (Node* node = held->nodes.get(key)) node->level = DirtyLevel::Clean;
        return;
    }
    recompute(key);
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
