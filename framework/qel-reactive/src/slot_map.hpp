#pragma once
// A generational slot map: keys are (index, version); a removed entry's version advances, so a key
// held across the removal never matches again, even after the slot is reused. Entries live in
// fixed blocks that never move, so a pointer to a live entry stays good until that entry is
// removed; a look-up reads only the dense table of versions and entry addresses.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "qel/panic.hpp"

namespace qel_reactive {

// Each table's stamps start at a base of their own, so that a stamp taken from one table (by a
// handle used on another thread by mistake, say) never matches another's.
inline std::uint64_t next_stamp_base() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed) << 40;
}

template <class Key, class T>
class SlotMap {
public:
    SlotMap() : stamp_(next_stamp_base()) {
        heads_.push_back(Head{});
        heads_.back().entry = at(0);
        size_ = 1;
    }  // slot 0 is reserved: no live key has index 0
    SlotMap(const SlotMap&) = delete;
    SlotMap& operator=(const SlotMap&) = delete;
    // Destroys the live entries block by block, each block's from its last slot back.
    ~SlotMap() {
        for (std::uint32_t block = 0; block < blocks_.size(); ++block) {
            const std::uint32_t first = block << kBlockBits;
            for (std::uint32_t index = std::min(size_, first + kBlockMask + 1); index-- > first;) {
                if ((heads_[index].version & 1u) != 0) std::destroy_at(heads_[index].entry);
            }
        }
    }

    Key insert(T value) {
        std::uint32_t index = free_head_;
        if (index != 0) {
            free_head_ = heads_[index].next_free;
        } else {
            if (heads_.size() >= 0xFFFF'FFFFull) qel::panic("qel-reactive: reactive table is full");
            index = static_cast<std::uint32_t>(heads_.size());
            Head head;
            head.entry = at(index);
            heads_.push_back(head);
            size_ = index + 1;
        }
        Head& head = heads_[index];
        head.version |= 1u;  // even (removed) becomes odd (live)
        std::construct_at(head.entry, std::move(value));
        ++live_;
        return Key{index, head.version};
    }

    // Live slots have odd versions and every key handed out is odd, so a matching odd version is a
    // live entry; the reserved slot 0 has version 0 and matches nothing.
    T* get(Key key) {
        if (key.index >= size_) [[unlikely]]
            return nullptr;
        const Head& head = heads_.data()[key.index];
        if (head.version != key.version || (key.version & 1u) == 0) return nullptr;
        T* entry = head.entry;
        if (entry == nullptr) __builtin_unreachable();  // an address: tells callers it is not null
        return entry;
    }

    // The entry of a key known to be live, without the checks of `get`. Checked in debug builds.
    T& live(Key key) {
#ifndef NDEBUG
        if (get(key) == nullptr) qel::panic("qel-reactive: a key outlived its entry");
#endif
        return *heads_.data()[key.index].entry;
    }

    bool contains(Key key) const {
        return key.index < size_ && heads_[key.index].version == key.version && (key.version & 1u) != 0;
    }

    std::optional<T> remove(Key key) {
        if (get(key) == nullptr) return std::nullopt;
        Head& head = heads_[key.index];
        std::optional<T> value = std::move(*head.entry);
        std::destroy_at(head.entry);
        head.version += 1;
        ++stamp_;
        head.next_free = free_head_;
        free_head_ = key.index;
        --live_;
        return value;
    }

    std::uint32_t live() const { return live_; }

    // Calls `visit` on every live entry.
    template <class F>
    void for_each(F&& visit) const {
        for (std::uint32_t index = 1; index < size_; ++index) {
            if ((heads_[index].version & 1u) != 0) visit(*heads_[index].entry);
        }
    }

    template <class F>
    void for_each_mutable(F&& visit) {
        for (std::uint32_t index = 1; index < size_; ++index) {
            if ((heads_[index].version & 1u) != 0) visit(*heads_[index].entry);
        }
    }

    // Changes whenever a pointer from `get` may have gone bad (an entry was removed): while it
    // stays the same, such pointers are still good.
    std::uint64_t stamp() const { return stamp_; }

private:
    static constexpr std::uint32_t kBlockBits = 8;
    static constexpr std::uint32_t kBlockMask = (1u << kBlockBits) - 1;

    struct Head {
        std::uint32_t version = 0;
        std::uint32_t next_free = 0;
        T* entry = nullptr;  // constructed while `version` is odd
    };

    // A block's storage: an entry is constructed in its slot while the slot is live (its version
    // is odd), so that the table adds nothing to an entry's size.
    struct Slot {
        Slot() {}
        ~Slot() {}
        union {
            T value;
        };
    };

    // The storage of slot `index`, allocating its block when it is the first of one.
    T* at(std::uint32_t index) {
        if ((index & kBlockMask) == 0) {
            blocks_.push_back(std::make_unique<Slot[]>(std::size_t{1} << kBlockBits));
        }
        return &blocks_[index >> kBlockBits][index & kBlockMask].value;
    }

    std::vector<Head> heads_;
    std::vector<std::unique_ptr<Slot[]>> blocks_;
    std::uint32_t size_ = 0;  // of `heads_`, kept apart so that a look-up need not work it out
    std::uint32_t free_head_ = 0;
    std::uint32_t live_ = 0;
    std::uint64_t stamp_;
};

}  // namespace qel_reactive
