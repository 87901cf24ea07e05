// How a change travels: the write tail marks readers, effects wait in `pending`, the flush runs them
// in (phase, depth, creation) order under a per-effect re-run cap and a limit on drain passes, memos
// recompute lazily, and turn-end callbacks run after each drain.

#include <algorithm>

#include "qel/log.hpp"
#include "runtime_state.hpp"

namespace qel_reactive {

// `update_marked_memo_locked` without giving the runtime back its state: a memo brought up to date
// leaves the observer and owner of its last run set, as effects run back to back in a drain do.
// Every run it makes enters from whatever is set and ends without restoring, so a check that
// recomputes a thousand memos restores once, at its end. Code that runs user code outside a run
// (cleanups, values destroyed) gives `outer` back first.
Node* update_marked_memo_unrestored(Held& held, NodeKey key, Node* node, RunFrame& outer);

namespace {

// An effect's place in the run order (phase, depth, serial) as one number, compared in one step.
using RunOrder = unsigned __int128;
inline RunOrder run_order(const Node& effect) { return RunOrder{effect.rank} << 64 | effect.serial; }

// The flags of an effect that is clean, not queued and not running: the one kind of reader a
// mark changes without further questions (an effect never passes marks on).
constexpr std::uint64_t kMarkTestedFlags = flag_bits(
    {.tracking = true, .kind = NodeKind{0xff}, .level = DirtyLevel{0xff}, .queued = true, .pass_marks_on = true});
constexpr std::uint64_t kIdleEffect = flag_bits({.kind = NodeKind::Effect});
constexpr std::uint64_t kCleanMemo = flag_bits({.kind = NodeKind::Memo});

// Marks the readers of `start` at `level`, and theirs in turn: effects are queued, and memos whose
// mark rose have their own readers marked (at Check). Marking changes no table, so the entries stay
// where they are until it ends.
// The memo found last among a node's readers is visited next rather than pushed, as it would be the
// next popped: a chain of memos then never touches the stack.
// The queue is written through a local pointer, with room made for each node's readers before they
// are visited, and the run order of its last entry is kept at hand: a mark queues a thousand readers
// of one signal. The queue takes the entries written so far back before anything that can fail.
void mark_locked(Runtime& runtime, NodeKey start, DirtyLevel level) {
    auto& memos = runtime.mark_stack;
    memos.clear();
    const Node* node = &runtime.node(start);
    EffectQueue& pending = runtime.pending;
    const bool was_empty = pending.empty();
    QueuedEffect* out = pending.end();
    QueuedEffect* room_end = pending.room_end();
    RunOrder last = 0;
    // Entries queued before are compared with through the last one's node, while it is known to
    // live; else the queue is sorted anyway.
    bool unordered = false;
    if (!was_empty) {
        if (runtime.pending_stamp == runtime.nodes.stamp()) {
            last = run_order(*out[-1].node);
        } else {
            unordered = true;
        }
    }
    const auto keep = [&] {
        if (was_empty && out != pending.begin()) runtime.pending_stamp = runtime.nodes.stamp();
        if (unordered) runtime.pending_unordered = true;
        pending.keep(out);
    };
    const auto make_room = [&](std::size_t entries) {
        if (static_cast<std::size_t>(room_end - out) < entries) [[unlikely]] {
            keep();
            out = pending.make_room(entries);
            room_end = pending.room_end();
        }
    };
    // Queues `reader`, for which there is room.
    const auto queue = [&](Node& reader) {
        const RunOrder order = run_order(reader);
        unordered |= order < last;
        last = order;
        *out++ = QueuedEffect{&reader, reader.key};
    };
    Node* last_memo;
    // A reader that is not an idle effect (see `kIdleEffect`), or any reader of a node with few.
    const auto mark_reader = [&](const Link& link, DirtyLevel level) __attribute__((always_inline)) {
        Node* reader = link.node;
        if (level <= reader->level && !reader->pass_marks_on) return;
        if (reader->tracking && link.back >= reader->cursor) return;  // not read by this run
        if (level > reader->level) reader->level = level;
        reader->pass_marks_on = false;
        if (reader->kind == NodeKind::Memo) {
            if (last_memo != nullptr) {
                if (out != pending.end()) keep();
                memos.push_back(last_memo);
            }
            last_memo = reader;
        } else if (reader->kind == NodeKind::Effect && reader->queued == 0) {
            reader->queued = 1;
            make_room(1);
            queue(*reader);
        }
    };
    for (;;) {
        // A node whose one reader is a clean memo not running (a link of a chain of memos) marks
        // it with one load and one store of its flags and goes on to it, as `mark_reader` would.
        if (node->subscribers.size() == 1) {
            Node* reader = node->subscribers.first_node();
            const std::uint64_t flags = reader->flag_word();
            if ((flags & kMarkTestedFlags) == kCleanMemo) {
                reader->set_flag_word(flags | flag_bits({.level = level}));
                node = reader;
                level = DirtyLevel::Check;
                continue;
            }
        }
        // A node read by many is usually a signal read by effects; a memo usually has few readers,
        // and then the test for an idle effect does not pay for itself.
        last_memo = nullptr;
        if (node->subscribers.size() <= EdgeList::kInline) {
            for (const Link& link : node->subscribers) mark_reader(link, level);
        } else {
            make_room(node->subscribers.size());
            const std::uint64_t marked_bits = flag_bits({.level = level, .queued = true});
            for (const Link& link : node->subscribers) {
                Node* reader = link.node;
                const std::uint64_t flags = reader->flag_word();
                if ((flags & kMarkTestedFlags) == kIdleEffect) [[likely]] {
                    reader->set_flag_word(flags | marked_bits);
                    queue(*reader);
                } else {
                    mark_reader(link, level);
                }
            }
        }
        node = last_memo;
        if (node == nullptr) {
            if (memos.empty()) break;
            node = memos.back();
            memos.pop_back();
        }
        level = DirtyLevel::Check;
    }
    keep();
}

// Marking stops at a memo already marked, so the marked memos between a dropped effect (dropped
// at the end of a failed turn or refused by the re-run cap) and the nodes that change next would
// keep those changes from reaching it. Their marks stay (they may be out of date) but each lets the
// next mark through once.
void reopen_marked_memos(Runtime& runtime, NodeKey dropped) {
    Node* start = runtime.nodes.get(dropped);
    if (start == nullptr) return;
    std::vector<const Node*> walk{start};
    while (!walk.empty()) {
        const Node* reader = walk.back();
        walk.pop_back();
        for (const Link& link : reader->sources) {
            Node* read = link.node;
            if (read->kind != NodeKind::Memo) continue;
            if (read->level == DirtyLevel::Clean || read->pass_marks_on) continue;
            read->pass_marks_on = true;
            walk.push_back(read);
        }
    }
}

// Puts `queue` in run order, reading each effect's place from its node. Entries of nodes no longer
// live go first: the drain skips them wherever they stand.
void sort_queue(Runtime& runtime, EffectQueue& queue, std::uint64_t queued_at) {
    struct Placed {
        RunOrder order;
        QueuedEffect entry;
    };
    const bool same_table = runtime.nodes.stamp() == queued_at;
    std::vector<Placed> placed;
    placed.reserve(queue.size());
    for (const QueuedEffect& entry : queue) {
        const Node* node = same_table ? entry.node : runtime.nodes.get(entry.key);
        placed.push_back(Placed{node != nullptr ? run_order(*node) : 0, entry});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.order < b.order; });
    std::size_t i = 0;
    for (const Placed& entry : placed) queue[i++] = entry.entry;
}

// Takes the queue, ordered by (phase, depth, serial). A queue usually arrives in order (marking
// queues a node's readers in creation order), and then it is not sorted at all.
EffectQueue take_queue(Runtime& runtime) {
    EffectQueue queue;
    if (!runtime.queue_pool.empty()) {
        queue = std::move(runtime.queue_pool.back());
        runtime.queue_pool.pop_back();
    }
    queue.swap(runtime.pending);
    if (std::exchange(runtime.pending_unordered, false)) sort_queue(runtime, queue, runtime.pending_stamp);
    return queue;
}

void give_back_queue(Held& held, EffectQueue&& queue) {
    queue.clear();
    held->queue_pool.push_back(std::move(queue));
}

// Starts a run of `key` under the held runtime and lets go of the runtime. When the node has no
// cleanups to run first and lives under a live owner (the common case), the run is entered at once
// (the node the observer, its owner current, reads tracked) with no second acquisition. Returns
// whether the run was entered; `frame` then holds what to give back when it ends.
bool start_run_slow(Held& held, NodeKey key, Node& node, RunFrame& frame);

inline bool start_run(Held& held, NodeKey key, Node& node, RunFrame& frame) {
    if (node.plain_start) [[likely]] {
        Runtime& runtime = *held;
        runtime.enter_observer(frame, key, &node, node.owner);
        ++node.running;
        runtime.begin_tracking(node);
        held.release();
        return true;
    }
    return start_run_slow(held, key, node, frame);
}

bool start_run_slow(Held& held, NodeKey key, Node& node, RunFrame& frame) {
    const OwnerKey owner = node.owner;
    held->begin_tracking(node);
    if (node.cleanups.empty()) {
        // Made under a dead owner: it never runs, and last run's edges no longer count.
        held->end_tracking(node);
        held.release();
        return false;
    }
    // Until the cleanups have run, last run's edges stay linked but unconfirmed, so that writes
    // made by the cleanups do not reach this node.
    std::vector<OnceCallback> cleanups = node.cleanups.take();
    node.plain_start = node.owned;
    held.release();
    // A failing cleanup ends the run: nothing more of last run's edges counts.
    struct DropUnconfirmed {
        NodeKey key;
        bool armed = true;
        ~DropUnconfirmed() {
            if (!armed) return;
            Held held;
            if (Node* node = held->nodes.get(key)) held->end_tracking(*node);
        }
    } drop{key};
    for (OnceCallback& cleanup : cleanups) cleanup();
    Held again;
    if (!again->nodes.contains(key) || !again->owner_alive(owner)) return false;
    drop.armed = false;
    Node& entry = again->nodes.live(key);
    again->enter_observer(frame, key, &entry, owner);
    ++entry.running;
    return true;
}

// Ends a run entered by `start_run` under the held runtime: the observer and owner before it come
// back and the sources the run did not read are unlinked. Returns the node if it still lives.
// `entry` is the node's entry when the run began.
inline Node* end_run_locked(Runtime& runtime, NodeKey key, const RunFrame& frame, Node* entry) {
    const bool same_table = runtime.nodes.stamp() == frame.stamp;
    runtime.leave_observer(frame, same_table);
    Node* node = same_table ? entry : runtime.nodes.get(key);
    if (node != nullptr) {
        --node->running;
        runtime.end_tracking(*node);
    } else {
        runtime.end_disposed_run();
    }
    return node;
}

// Runs an effect's cleanups and then its body under the effect as observer. Starts under the
// caller's hold on the runtime and releases it before any user code runs.
void run_effect_slow_locked(Held& held, NodeKey key, Node& node, detail::EffectBody* body) {
    RunFrame frame;
    if (start_run(held, key, node, frame)) {
        try {
            body->run();
        } catch (...) {
            restore_after_run(frame, key);
            throw;
        }
        held.acquire();
        Runtime& runtime = *held;
        if (Node* ran = end_run_locked(runtime, key, frame, &node)) {
            const std::uint64_t tick = runtime.tick;
            ran->ran_at = tick;
            runtime.tick = tick + 1;
            return;
        }
        if (!runtime.retired.empty()) [[unlikely]] {
            // Disposed while it ran: what the run still used goes now. (Only a disposed node's
            // run leaves anything there.)
            drop_retired_locked(held, key);
        }
    } else {
        held.acquire();
        if (Node* ran = held->nodes.get(key)) ran->ran_at = held->tick;
    }
    ++held->tick;
}

// Gives the runtime back the drain's own state, `outer`, which the drain keeps up to date as nodes
// are removed: effects run back to back leave the observer and owner of the last one set, and only
// what may call user code outside a run (cleanups, the log) and the drain's end need it back.
inline void refresh_outer(Runtime& runtime, RunFrame& outer, std::uint64_t stamp);
inline void restore_drain_state(Runtime& runtime, RunFrame& outer) {
    const std::uint64_t stamp = runtime.nodes.stamp();
    if (stamp != outer.stamp) [[unlikely]]
        refresh_outer(runtime, outer, stamp);
    runtime.current_owner = outer.owner;
    runtime.observer_key = outer.observer_key;
    runtime.observer = outer.observer;
}

// Notes that the node table changed since `outer` was taken: the saved observer's entry is looked
// up again.
inline void refresh_outer(Runtime& runtime, RunFrame& outer, std::uint64_t stamp) {
    if (outer.observer != nullptr) outer.observer = runtime.nodes.get(outer.observer_key);
    outer.stamp = stamp;
}

// Ends the run of effect `key` (entry `node` when it began) with the runtime taken back: the node
// is looked up again if the table changed meanwhile, and an effect disposed while it ran lets go
// of what the run still used. `key` is taken by reference so that the drain's queue entry is read
// only on that rare path.
[[gnu::always_inline]] inline void end_effect_run_locked(Held& held, Runtime& runtime, Node& node, const NodeKey& key,
                                                         RunFrame& outer) {
    const std::uint64_t stamp = runtime.nodes.stamp();
    Node* ran = &node;
    if (stamp != outer.stamp) [[unlikely]] {
        refresh_outer(runtime, outer, stamp);
        ran = runtime.nodes.get(key);
        if (ran == nullptr) {
            restore_drain_state(runtime, outer);
            runtime.end_disposed_run();
            // Disposed while it ran: what the run still used goes now.
            if (!runtime.retired.empty()) drop_retired_locked(held, key);
            ++runtime.tick;
            return;
        }
    }
    --ran->running;
    runtime.end_tracking(*ran);
    const std::uint64_t tick = runtime.tick;
    ran->ran_at = tick;
    runtime.tick = tick + 1;
}

// The same for an effect in a drain, which runs each effect from the state in `outer` (kept up to
// date here as nodes are removed): a run that needs nothing done before it enters without saving
// anything, and ends without giving anything back (the next run, or the drain's end, does).
inline void run_effect_locked(Held& held, Node& node, RunFrame& outer) {
    const NodeKey key = node.key;
    // Not shared for the run: disposal keeps the body of a running effect in `retired`.
    detail::EffectBody* const body = node.body();
    if (body == nullptr) return;
    node.level = DirtyLevel::Clean;
    if (!node.plain_start) [[unlikely]] {
        restore_drain_state(*held, outer);
        run_effect_slow_locked(held, key, node, body);
        return;
    }
    Runtime& runtime = *held;
    runtime.current_owner = node.owner;
    runtime.observer_key = node.key;
    runtime.observer = &node;
    ++node.running;
    runtime.begin_tracking(node);
    held.release();
    try {
        body->run();
    } catch (...) {
        restore_after_run(outer, key);
        throw;
    }
    held.retake();
    end_effect_run_locked(held, runtime, node, key, outer);
}

// An effect marked dirty and queued, that is not running and has nothing to do before its next run:
// the common case of the drain, which `run_ready_effect_locked` runs.
constexpr std::uint64_t kReadyEffect = flag_bits(
    {.kind = NodeKind::Effect, .level = DirtyLevel::Dirty, .queued = true, .plain_start = true, .owned = true});
// The same effect once its run has begun: clean, out of the queue and tracking its reads.
constexpr std::uint64_t kRunningEffect =
    flag_bits({.tracking = true, .kind = NodeKind::Effect, .plain_start = true, .owned = true});

// `run_effect_locked` for an effect whose flags are `kReadyEffect` (so it has a body), from queue
// entry `entry`: the flags change with one store. `runtime` is the held runtime.
[[gnu::always_inline]] inline void run_ready_effect_locked(Held& held, Runtime& runtime, Node& node,
                                                           const QueuedEffect& entry, RunFrame& outer) {
    detail::EffectBody* const body = node.body();
    node.set_flag_word(kRunningEffect);
    node.cursor = 0;
    ++node.running;
    runtime.current_owner = node.owner;
    runtime.observer_key = entry.key;
    runtime.observer = &node;
    runtime.borrowed = false;  // `held.release()`
    try {
        body->run();
    } catch (...) {
        restore_after_run(outer, entry.key);
        throw;
    }
    runtime.borrowed = true;  // `held.retake()`
    end_effect_run_locked(held, runtime, node, entry.key, outer);
}

// Whether any source of effect `key` changed after `ran_at`, bringing memo sources up to date on
// the way, up to the first that changed. Starts and ends under the caller's hold.
bool sources_changed_locked(Held& held, NodeKey key, Node* node, std::uint64_t ran_at, RunFrame& outer) {
    for (std::uint32_t i = 0; node != nullptr && i < node->sources.size(); ++i) {
        Node* read = node->sources[i].node;
        if (read->level != DirtyLevel::Clean && !read->computing) {  // a marked memo
            const std::uint64_t stamp = held->nodes.stamp();
            read = update_marked_memo_unrestored(held, read->key, read, outer);
            if (held->nodes.stamp() != stamp) node = held->nodes.get(key);
        }
        if (read != nullptr && read->changed_at > ran_at) return true;
    }
    return false;
}

// Takes one entry of the queue, `queued_at` its stamp, in drain pass `pass`, which began at tick
// `pass_start`: all cases, where the drain's own loop takes only the first run in a pass of an
// effect that is ready to run (see `kReadyEffect`) while the table still has the queue's stamp,
// and leaves the rest to this.
// The drain's loop notes no pass: an effect that ran since the pass began, which has no note of
// it, ran once in that loop (one made during the pass has the note, with no run counted).
[[gnu::noinline]] void drain_entry(Held& held, const QueuedEffect& entry, std::uint64_t queued_at, std::uint32_t pass,
                                   std::uint64_t pass_start, RunFrame& outer) {
    Node* node = held->nodes.stamp() == queued_at ? entry.node : held->nodes.get(entry.key);
    if (node == nullptr) return;
    if (node->pass != pass) {
        node->pass = pass;
        node->runs = node->ran_at >= pass_start ? 1 : 0;
    }
    if (++node->runs > kRerunCap) {
        node->queued = 0;
        const bool first_refusal = node->runs == kRerunCap + 1;
        const SourceLocation created_at = node->created_at;
        node->level = DirtyLevel::Clean;
        reopen_marked_memos(*held, entry.key);
        if (first_refusal) {
            restore_drain_state(*held, outer);
            held.release();
            QEL_LOG_WARN("qel_reactive",
                         "qel-reactive: effect created at {} exceeded the re-run cap; "
                         "skipping it for the rest of this drain (the next source write "
                         "re-arms it)",
                         created_at.to_string());
            held.acquire();
        }
        return;
    }
    node->queued = 0;
    if (node->level == DirtyLevel::Clean) return;
    if (node->level == DirtyLevel::Check) {
        // Bringing a memo up to date may run its cleanups, outside any run.
        restore_drain_state(*held, outer);
        const std::uint64_t stamp = held->nodes.stamp();
        const NodeKey key = entry.key;
        const bool changed = sources_changed_locked(held, key, node, node->ran_at, outer);
        if (held->nodes.stamp() != stamp) node = held->nodes.get(key);
        if (node == nullptr) return;
        if (!changed) {
            node->level = DirtyLevel::Clean;
            return;
        }
    }
    run_effect_locked(held, *node, outer);
}

// One drain pass: runs queued effects until none is left. Effects queued meanwhile belong to the
// same pass and keep their re-run counts.
void drain(std::uint32_t pass) {
    Held held;
    Runtime& runtime = *held;
    RunFrame outer{held->current_owner, held->observer_key, held->observer, held->nodes.stamp()};
    // Every run in this pass leaves its effect a later `ran_at`.
    const std::uint64_t pass_start = runtime.tick;
    for (;;) {
        if (held->pending.empty()) {
            restore_drain_state(*held, outer);
            return;
        }
        const std::uint64_t queued_at = held->pending_stamp;
        EffectQueue queue = take_queue(*held);
        // Nothing changes the taken queue until it has been run.
        const QueuedEffect* next = queue.begin();
        const QueuedEffect* const end = queue.end();
        try {
            for (; next != end; ++next) {
                const QueuedEffect& entry = *next;
                // The entry's key is read only on the rare paths: the node has its own.
                if (runtime.nodes.stamp() == queued_at) [[likely]] {
                    Node* node = entry.node;
                    if (node->ran_at < pass_start && node->flag_word() == kReadyEffect) [[likely]] {
                        run_ready_effect_locked(held, runtime, *node, entry, outer);
                        continue;
                    }
                }
                drain_entry(held, entry, queued_at, pass, pass_start, outer);
            }
        } catch (...) {
            // The failure ends the flush. Effects not reached go back to `pending`, so that
            // `end_turn` finds them and re-arms them instead of leaving them marked forever.
            if (!held.holding()) held.acquire();
            restore_drain_state(*held, outer);
            for (const QueuedEffect* left = next + 1; left < end; ++left) held->pending.push_back(*left);
            held->pending_unordered = true;
            held->pending_stamp = kStaleQueueStamp;
            throw;
        }
        give_back_queue(held, std::move(queue));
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

// Ends a memo's computation that failed or was refused.
void abandon_computation(NodeKey key) {
    Held held;
    if (Node* node = held->nodes.get(key)) node->computing = false;
}

// What a memo's run compares its result with: its cell, or a copy (in `copy`) of the word of a value
// kept in the node; null before the first run.
inline void* value_to_compare(Node& node, std::uint64_t& copy) {
    if (node.home == ValueHome::Inline) {
        copy = *node.value.bits();
        return &copy;
    }
    return node.home == ValueHome::Cell ? static_cast<void*>(node.value.cell()) : nullptr;
}

// The flags a memo's run sets while it computes, and those its end clears (with the mark).
constexpr std::uint64_t kPlainStartBit = flag_bits({.plain_start = true});
constexpr std::uint64_t kMemoRunBits = flag_bits({.tracking = true, .computing = true});
constexpr std::uint64_t kMemoRunEndBits = flag_bits({.tracking = true, .level = DirtyLevel{0xff}, .computing = true});

// Keeps the value of a run that changed it: the word it wrote, or the cell it made.
inline void store_run_value(Node& memo, const detail::RunResult& result) {
    if (memo.home == ValueHome::Inline) {
        *memo.value.bits() = result.bits;
    } else if (memo.home == ValueHome::InlinePending) {
        *memo.value.bits() = result.bits;
        memo.home = ValueHome::Inline;
    } else if (result.outcome == detail::RunOutcome::Replaced) {
        // Readers hold the old cell: they let go of it last, so this destroys no value.
        memo.value.put_cell(detail::fresh_cell(result));
    }
}

// Keeps the new cell of a run whose memo was disposed meanwhile with what the run keeps, which is
// destroyed with the runtime released.
inline void retire_run_value(Runtime& runtime, NodeKey key, const detail::RunResult& result) {
    if (result.outcome == detail::RunOutcome::Replaced) runtime.retired.emplace_back(key, detail::fresh_cell(result));
}

// Recomputes a memo. Starts and ends under the caller's hold, which it lets go of around the
// cleanups and the computation. Returns the node's entry as it is then (null when it is gone).
// This is the way for a memo with cleanups to run first, or made under a dead owner.
Node* recompute_slow_locked(Held& held, NodeKey key, Node& node) {
    // Not shared for the run: disposal keeps the computation of a running memo in `retired`.
    detail::ComputeBase* const compute = node.compute();
    if (compute == nullptr) return &node;
    node.computing = true;
    RunFrame frame;
    bool ran = false;
    detail::RunResult result{detail::RunOutcome::Same, 0};
    const std::uint64_t stamp = held->nodes.stamp();
    std::uint64_t copy = 0;
    void* const current = value_to_compare(node, copy);
    // A failed or refused run leaves the memo's value and mark as they were.
    try {
        ran = start_run(held, key, node, frame);
    } catch (...) {
        abandon_computation(key);
        throw;
    }
    if (ran) {
        try {
            result = compute->run(current);
        } catch (...) {
            restore_after_run(frame, key);
            abandon_computation(key);
            throw;
        }
    } else {
        abandon_computation(key);
    }

    held.acquire();
    Node* memo;
    if (ran) {
        Runtime& runtime = *held;
        memo = end_run_locked(runtime, key, frame, &node);
        if (memo != nullptr) {
            memo->computing = false;
            memo->ran_at = runtime.tick;
            memo->level = DirtyLevel::Clean;
            if (result.outcome != detail::RunOutcome::Same) {
                store_run_value(*memo, result);
                memo->changed_at = runtime.tick;
                ++runtime.tick;
            }
        } else {
            retire_run_value(runtime, key, result);
        }
    } else {
        memo = held->nodes.stamp() == stamp ? &node : held->nodes.get(key);
    }
    if (memo == nullptr && !held->retired.empty()) [[unlikely]] {
        // The memo was disposed while it computed: its computation and the values it keeps are
        // destroyed now, with the runtime released, as their destructors may reach it.
        drop_retired_locked(held, key);
    }
    return memo;
}

// The same for any memo, entering the run of one that needs nothing done before it from `outer`,
// the runtime's state, which the run gives back (and which is kept up to date as nodes are removed).
// `runtime` is the held runtime, passed on so that a walk recomputing one memo after another keeps it
// at hand rather than reading it out of the hold for each.
[[gnu::always_inline]] inline Node* recompute_locked(Held& held, Runtime& runtime, NodeKey key, Node& node,
                                                     RunFrame& outer) {
    const std::uint64_t flags = node.flag_word();
    if ((flags & kPlainStartBit) == 0) [[unlikely]] {
        restore_drain_state(runtime, outer);
        return recompute_slow_locked(held, key, node);
    }
    // Not shared for the run: disposal keeps the computation of a running memo in `retired`. A
    // memo that starts plainly has one.
    detail::ComputeBase* const compute = node.compute();
    // Computing and tracking its reads, with one store.
    node.set_flag_word(flags | kMemoRunBits);
    node.cursor = 0;
    ++node.running;
    std::uint64_t copy;  // set when compared with
    void* const current = value_to_compare(node, copy);
    runtime.current_owner = node.owner;
    runtime.observer_key = key;
    runtime.observer = &node;
    // `held.release()`, through the runtime at hand.
    runtime.borrowed = false;
    detail::RunResult result;
    // A failed run leaves the memo's value and mark as they were.
    try {
        result = compute->run(current);
    } catch (...) {
        restore_after_run(outer, key);
        abandon_computation(key);
        throw;
    }
    // `held.retake()`, through the runtime already at hand rather than the hold in memory.
    runtime.borrowed = true;
    // The observer and owner stay this run's until someone needs `outer` back.
    const std::uint64_t stamp = runtime.nodes.stamp();
    Node* memo = &node;
    if (stamp != outer.stamp) [[unlikely]] {
        refresh_outer(runtime, outer, stamp);
        memo = runtime.nodes.get(key);
        if (memo == nullptr) {
            restore_drain_state(runtime, outer);
            runtime.end_disposed_run();
            retire_run_value(runtime, key, result);
            // The memo was disposed while it computed: its computation and the values it keeps are
            // destroyed now, with the runtime released, as their destructors may reach it.
            if (!runtime.retired.empty()) drop_retired_locked(held, key);
            return nullptr;
        }
    }
    --memo->running;
    // `end_tracking` without its test (only this run ends the tracking it began, since the memo
    // cannot start another run while it computes), the end of the computation and the mark, with
    // one store. The run may have changed other flags (a cleanup added, a mark let through).
    memo->set_flag_word(memo->flag_word() & ~kMemoRunEndBits);
    if (memo->sources.size() > memo->cursor) runtime.unlink_unconfirmed(*memo);
    const std::uint64_t tick = runtime.tick;
    memo->ran_at = tick;
    if (result.outcome != detail::RunOutcome::Same) {
        memo->changed_at = tick;
        runtime.tick = tick + 1;
        store_run_value(*memo, result);
    }
    return memo;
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

namespace {

// A body given as a shared callback.
struct CallbackBody final : detail::EffectBody {
    explicit CallbackBody(Callback shared) : EffectBody(&call), shared(std::move(shared)) {}
    static void call(EffectBody& body) { (*static_cast<CallbackBody&>(body).shared)(); }
    Callback shared;
};

}  // namespace

NodeKey create_effect(Callback body, EffectPhase phase, SourceLocation created_at) {
    detail::Rc<detail::EffectBody> box;
    if (body) box = detail::make_rc<CallbackBody>(std::move(body));
    return detail::create_effect_node(std::move(box), phase, created_at);
}

NodeKey detail::create_effect_node(Rc<EffectBody> body, EffectPhase phase, SourceLocation created_at) {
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
        effect.phase = phase;
        effect.rank = queue_rank(phase, live != nullptr ? live->depth : 0);
        // Made during a drain pass: its first run there is its first in the pass, although its
        // `ran_at` is of the pass (see `drain_entry`).
        if (held->flushing) effect.pass = static_cast<std::uint32_t>(held->pass_serial);
        effect.owned = live != nullptr;
        // An effect without a body never runs, so it never starts plainly: the drain's test of
        // the flags for a ready effect then also answers that it has a body.
        effect.plain_start = effect.owned && body;
        effect.code = std::move(body);
        key = held->nodes.insert(std::move(effect));
        held->nodes.live(key).key = key;
        if (Owner* again = held->owners.get(scope)) again->nodes.push_back(key);
        owner = scope;
        run = live != nullptr;
    }
    if (run) {
        detail::Rc<detail::EffectBody> body_ref;
        {
            Held held;
            if (detail::EffectBody* found = held->node(key).body()) body_ref = detail::Rc<detail::EffectBody>(found);
        }
        if (body_ref) run_under(key, owner, [&body_ref] { body_ref->run(); });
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
        std::uint32_t pass;
        {
            Held held;
            pass = held->next_pass();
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
        for (const QueuedEffect& entry : runtime.pending) {
            if (Node* node = runtime.nodes.get(entry.key)) {
                node->queued = 0;
                node->level = DirtyLevel::Clean;
            }
        }
        for (const QueuedEffect& entry : runtime.pending) reopen_marked_memos(runtime, entry.key);
        runtime.pending.clear();
        runtime.pending_unordered = false;
        runtime.observer = nullptr;
        runtime.observer_key = kNoObserver;
        runtime.disposed_runs = 0;
        runtime.untracked.clear();
        runtime.current_owner = runtime.root_owner;
    }
    // The dropped callbacks are destroyed here, unrun, outside the runtime.
}

namespace {

// Whether `node` is a memo to check whose one source is a marked memo (not computing): a link of a
// chain of memos, which `update_memo_chain_locked` walks without a call per memo.
inline bool is_chain_link(const Node& node) {
    if (node.sources.size() != 1 || node.level != DirtyLevel::Check) return false;
    const Node* read = node.sources.first_node();
    return read->level != DirtyLevel::Clean && !read->computing;
}

// `update_marked_memo_locked` for a chain link `node` (memo `key`): walks down the chain while
// each memo is a link, brings the first memo that is not up to date the general way, then comes
// back up, each link recomputing only when the one below changed after the link's last run. The
// same steps in the same order as a call per link, without the call: a long chain costs one frame
// per `kChainSteps` links.
Node* update_memo_chain_locked(Held& held, NodeKey key, Node* node, RunFrame& outer) {
    static constexpr std::uint32_t kChainSteps = 64;
    struct Step {
        Node* node;
        NodeKey key;
        std::uint64_t ran_at;
    };
    // Left unset: each entry is written on the way down before it is read on the way up.
    struct Path {
        Path() {}
        union {
            Step steps[kChainSteps];
        };
    } storage;
    Step* const path = storage.steps;
    std::uint32_t depth = 0;
    Runtime& runtime = *held;
    const std::uint64_t stamp = runtime.nodes.stamp();
    // `is_chain_link` of each link, reading the link's source once for the test and the step.
    Node* read = node->sources.first_node();
    for (;;) {
        path[depth++] = Step{node, key, node->ran_at};
        node = read;
        key = node->key;
        if (depth == kChainSteps || node->sources.size() != 1 || node->level != DirtyLevel::Check) break;
        read = node->sources.first_node();
        if (read->level == DirtyLevel::Clean || read->computing) break;
    }
    Node* below = update_marked_memo_unrestored(held, key, node, outer);
    while (depth != 0) {
        const Step& step = path[--depth];
        const bool changed = below != nullptr && below->changed_at > step.ran_at;
        // A node removed meanwhile invalidates the entries kept on the way down: they are looked up.
        Node* link = step.node;
        if (runtime.nodes.stamp() != stamp) [[unlikely]] {
            link = runtime.nodes.get(step.key);
            if (link == nullptr) {
                below = nullptr;
                continue;
            }
        }
        if (!changed) {
            link->level = DirtyLevel::Clean;
            below = link;
        } else {
            below = recompute_locked(held, runtime, step.key, *link, outer);
        }
    }
    return below;
}

}  // namespace

Node* update_marked_memo_unrestored(Held& held, NodeKey key, Node* node, RunFrame& outer) {
    if (node->level == DirtyLevel::Check) {
        // A chain of links is walked without a call per link; a single link is checked the general
        // way, as the walk pays off from two links on.
        if (node->sources.size() == 1 && is_chain_link(*node->sources[0].node)) {
            const Node* read = node->sources[0].node;
            if (!read->computing) return update_memo_chain_locked(held, key, node, outer);
        }
        // Every source is brought up to date (no early stop), since the memo may read them all.
        // The memo is not running, so its list of sources changes only when a node is removed: a
        // removal shows as a table stamp other than the one `node` was found at (the list is read
        // afresh after each update, which costs no more than keeping it). That stamp is this
        // check's own: `outer`'s is brought up to date by whichever run or check first sees the
        // removal, and a check further down may have seen it first, its entry of this memo being
        // gone (or another node's) by then.
        // The first loop runs until a source is found to have changed after the memo's last run
        // (read from the node, so that nothing more is kept across the calls); the second brings
        // the rest up to date.
        Runtime& runtime = *held;
        std::uint64_t found_at = runtime.nodes.stamp();
        // The source at `i` brought up to date: null when it is gone, and `node` null when the memo
        // is.
        auto bring_up = [&] [[gnu::always_inline]] (std::uint32_t i) -> Node* {
            Node* read = node->sources[i].node;
            // Only memos among sources ever carry a mark (signals are never marked, effects never
            // read), so the mark alone tells a memo to bring up to date.
            if (read->level != DirtyLevel::Clean && !read->computing) {
                read = update_marked_memo_unrestored(held, read->key, read, outer);
                if (const std::uint64_t stamp = runtime.nodes.stamp(); stamp != found_at) [[unlikely]] {
                    found_at = stamp;
                    if (stamp != outer.stamp) refresh_outer(runtime, outer, stamp);
                    node = runtime.nodes.get(key);
                }
            }
            return read;
        };
        std::uint32_t i = 0;
        for (;; ++i) {
            if (i >= node->sources.size()) {
                node->level = DirtyLevel::Clean;
                return node;
            }
            const Node* read = bring_up(i);
            if (node == nullptr) return nullptr;
            if (read != nullptr && read->changed_at > node->ran_at) break;
        }
        for (++i; i < node->sources.size(); ++i) {
            bring_up(i);
            if (node == nullptr) return nullptr;
        }
    }
    return recompute_locked(held, *held, key, *node, outer);
}

Node* update_marked_memo_locked(Held& held, NodeKey key, Node* node, RunFrame& outer) {
    node = update_marked_memo_unrestored(held, key, node, outer);
    restore_drain_state(*held, outer);
    return node;
}

Node* update_memo_locked(Held& held, NodeKey key) {
    Node* node = held->nodes.get(key);
    if (node == nullptr || node->kind != NodeKind::Memo || node->level == DirtyLevel::Clean || node->computing) {
        return node;
    }
    RunFrame outer = held->current_frame();
    return update_marked_memo_locked(held, key, node, outer);
}

void update_node(NodeKey key) {
    Held held;
    update_memo_locked(held, key);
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
