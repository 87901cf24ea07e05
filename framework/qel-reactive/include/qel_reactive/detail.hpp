#pragma once
// Machinery behind the typed handles. Not for use outside qel-reactive's own headers.

#include "qel/type_id.hpp"
#include "qel_reactive/runtime.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

namespace qel_reactive::detail {

// Reference counting for values that never leave their thread: no atomics on the read path.
class RcBase {
public:
    RcBase() = default;
    RcBase(const RcBase&) = delete;
    RcBase& operator=(const RcBase&) = delete;
    virtual ~RcBase() = default;

    std::uint32_t ref_count() const { return refs_; }

private:
    template <class T>
    friend class Rc;
    mutable std::uint32_t refs_ = 0;
};

template <class T>
class Rc {
public:
    Rc() = default;
    explicit Rc(T* object) : object_(object) { retain(); }
    Rc(const Rc& other) : object_(other.object_) { retain(); }
    Rc(Rc&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <class U>
    Rc(Rc<U> other) : object_(other.release()) {}
    ~Rc() { reset(); }

    // Takes over a reference the caller already counted (one given up by `release`).
    static Rc adopt(T* object) {
        Rc rc;
        rc.object_ = object;
        return rc;
    }

    Rc& operator=(Rc other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }

    void reset() {
        if (object_ != nullptr && --object_->refs_ == 0) delete object_;
        object_ = nullptr;
    }
    T* release() { return std::exchange(object_, nullptr); }
    T* get() const { return object_; }
    T& operator*() const { return *object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    template <class U>
    friend class Rc;
    void retain() {
        if (object_ != nullptr) ++object_->refs_;
    }
    T* object_ = nullptr;
};

template <class T, class... Args>
Rc<T> make_rc(Args&&... args) {
    return Rc<T>(new T(std::forward<Args>(args)...));
}

// A node's value with its type identity and borrow counter: 0 free, n > 0 while n reads are in
// flight, -1 while a write replaces the value. Shared, so a reader holding it is unaffected when
// the node's value is replaced by another cell.
struct ValueCell : RcBase {
    explicit ValueCell(qel::TypeId type) : type(type) {}
    std::int64_t borrow = 0;
    qel::TypeId type;
};

template <class T>
struct TypedCell final : ValueCell {
    template <class... Args>
    explicit TypedCell(Args&&... args) : ValueCell(qel::type_id<T>()), value(std::forward<Args>(args)...) {}
    T value;
};

// Keeps a read borrow on a cell for the lifetime of the guard.
class ReadBorrow {
public:
    explicit ReadBorrow(ValueCell& cell);
    ReadBorrow(const ReadBorrow&) = delete;
    ReadBorrow& operator=(const ReadBorrow&) = delete;
    ~ReadBorrow() { --cell_.borrow; }

private:
    ValueCell& cell_;
};

// Values small and plain enough to be kept in the node itself, as the bytes of one word: copying
// them runs no code, and reading one needs neither a cell of its own nor a share of one.
template <class T>
inline constexpr bool kInlineValue = std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(std::uint64_t) &&
                                     alignof(T) <= alignof(std::uint64_t);

template <class T>
std::uint64_t store_inline(const T& value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    return bits;
}

template <class T>
T load_inline(const std::uint64_t* bits) {
    std::array<unsigned char, sizeof(T)> bytes;
    std::memcpy(bytes.data(), bits, sizeof(T));
    return std::bit_cast<T>(bytes);
}

// What a memo's run did with its value.
enum class RunOutcome : std::uint8_t {
    Same,      // the comparison held the new value equal to the old one: nothing changed
    Written,   // the new value was written into the memo's cell, which nobody else held, or is `bits`
    Replaced,  // the new value is in a new cell (see `RunResult::bits`), to replace the one others hold
};

// What a memo's run gives back. Two words, so that it comes back in registers: the next memo of a
// chain reads the value as soon as it is stored, and a trip through memory on the way would add to
// every link.
struct RunResult {
    RunOutcome outcome;
    // The new value's word, for a value kept in the node that was Written; for one Replaced, the
    // address of its new cell, with a reference the caller takes over (see `fresh_cell`).
    std::uint64_t bits;
};

// A new cell handed back through a run's result, with its reference.
inline RunResult replaced_by(Rc<ValueCell> cell) {
    return {RunOutcome::Replaced, reinterpret_cast<std::uintptr_t>(cell.release())};
}
inline Rc<ValueCell> fresh_cell(const RunResult& result) {
    return Rc<ValueCell>::adopt(reinterpret_cast<ValueCell*>(static_cast<std::uintptr_t>(result.bits)));
}

// A memo's computation and comparison.
struct ComputeBase : RcBase {
    // Runs the computation with the runtime released and stores its result unless the memo's
    // comparison holds it equal to the value in `current` (null before the first run). For a value
    // kept in the node, `current` is a copy of its word and the result comes back as the result's
    // `bits`; else `current` is the memo's cell, which stays alive throughout, also when the memo is
    // disposed meanwhile (disposal keeps it until the run ends). Nothing else is kept here: the
    // object is read by every run, and the fewer lines it spans the more of a large graph stays in
    // the cache.
    virtual RunResult run(void* current) = 0;
};

// An effect's body, counted without atomics: the flush holds it while it runs, so an effect that
// disposes its own owner does not free the code that is running.
// The code is reached through a plain function pointer rather than a virtual call: one load
// fewer, and no guess at the likely type for the compiler to test first.
struct EffectBody : RcBase {
    using Invoke = void (*)(EffectBody& body);
    explicit EffectBody(Invoke invoke) : invoke(invoke) {}
    void run() { invoke(*this); }
    const Invoke invoke;
};

// A body stored as it was given: one indirect call reaches the code.
template <class F>
struct TypedEffectBody final : EffectBody {
    template <class G>
    explicit TypedEffectBody(G&& function) : EffectBody(&call), function(std::forward<G>(function)) {}
    static void call(EffectBody& body) { static_cast<TypedEffectBody&>(body).function(); }
    F function;
};

// Creates an effect running `body` (none: the effect never runs its code) under the current owner
// and runs it once before returning.
NodeKey create_effect_node(Rc<EffectBody> body, EffectPhase phase, SourceLocation created_at);

template <class F>
NodeKey create_typed_effect(F&& body, EffectPhase phase, SourceLocation created_at) {
    return create_effect_node(make_rc<TypedEffectBody<std::decay_t<F>>>(std::forward<F>(body)), phase, created_at);
}

NodeKey create_signal_node(Rc<ValueCell> value, SourceLocation created_at);
NodeKey create_inline_signal_node(qel::TypeId type, std::uint64_t bits, SourceLocation created_at);
// `inline_type`: the type of a value kept in the node (see kInlineValue); null for one in a cell.
NodeKey create_memo_node(Rc<ComputeBase> compute, qel::TypeId inline_type, SourceLocation created_at);

// The node's value cell, with a dependency recorded for the running observer when `tracked`; null
// when the node is gone or has no value.
Rc<ValueCell> read_cell(NodeKey node, bool tracked);
// The same for a memo, brought up to date first.
Rc<ValueCell> read_memo_cell(NodeKey node);
// A handle's note of where its node's entry is, taken when the node's value was last found to be of
// the handle's type: good while the runtime's node table keeps the stamp it was taken at (no node
// has been removed since). Tables on different threads never share a stamp.
struct NodeCache {
    const void* node = nullptr;
    std::uint64_t stamp = ~std::uint64_t{0};
};

// As `read_cell` (tracked) and `read_memo_cell`, without taking a share of the cell, for a value
// of type `type` (null also when the node's value is of another type): the pointer is good only
// until the caller next runs code that may reach the runtime or free values. `cache` is the
// reading handle's.
const ValueCell* peek_cell(NodeKey node, qel::TypeId type, NodeCache& cache);
const ValueCell* peek_memo_cell(NodeKey node, qel::TypeId type, NodeCache& cache);
// The same for a value kept in the node: its word.
const std::uint64_t* peek_inline(NodeKey node, qel::TypeId type, NodeCache& cache);
const std::uint64_t* peek_memo_inline(NodeKey node, qel::TypeId type, NodeCache& cache);

// A tracked read of a signal's value kept in the node, copied to `bits`, for a reader that calls
// code on it: until `end_inline_read`, a write to the signal is refused as one to a borrowed cell
// is. False (nothing begun) when the node is gone or its value is of another type.
bool begin_inline_read(NodeKey node, qel::TypeId type, std::uint64_t& bits);
void end_inline_read(NodeKey node);
// The same for a memo, brought up to date first; nothing to end.
bool read_memo_inline(NodeKey node, qel::TypeId type, std::uint64_t& bits);
// Replaces a value kept in the node and notifies its readers. Does nothing on a node that is gone.
void write_inline(NodeKey node, qel::TypeId type, std::uint64_t bits);

// Replaces the node's value through `swap_in`, which exchanges the cell's value with the one at
// `incoming`: the caller's variable then holds the old value and destroys it after the runtime was
// released. Does nothing on a node that is gone.
using SwapFunction = void (*)(ValueCell& cell, void* incoming);
void write_value(NodeKey node, qel::TypeId type, void* incoming, SwapFunction swap_in);

// Adds one to a trigger's revision and notifies its readers.
void notify_node(NodeKey node);

[[noreturn]] void read_of_disposed(SourceLocation created_at);

OwnerKey swap_current_owner(OwnerKey owner);
void push_observer(NodeKey observer);
std::uint32_t begin_batch();  // returns the depth before the batch
void end_batch();

struct ContextBox {
    virtual ~ContextBox() = default;
};
template <class T>
struct TypedContext final : ContextBox {
    explicit TypedContext(T value) : value(std::move(value)) {}
    T value;
};
void provide_context_box(OwnerKey owner, qel::TypeId type, std::shared_ptr<ContextBox> box);
std::shared_ptr<ContextBox> find_context_box(OwnerKey start, qel::TypeId type);

void add_owner_cleanup(OwnerKey owner, OnceCallback cleanup);

}  // namespace qel_reactive::detail
