#pragma once
// A generational slot map: keys are (index, version); a removed entry's version advances, so a key
// held across the removal never matches again, even after the slot is reused. Entries live in
// fixed blocks that never move, so a pointer to a live entry stays good until that entry is removed.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "qel/panic.hpp"

namespace qel_reactive {

template <class Key, class T>
class SlotMap {
public:
    SlotMap() {
        grow();
        size_ = 1;
    }  // slot 0 is reserved: no live key has index 0

    Key insert(T value) {
        if (free_head_ != 0) {
            std::uint32_t index = free_head_;
            Slot& slot = at(index);
            free_head_ = slot.next_free;
            slot.version |= 1u;  // even (removed) becomes odd (live)
            slot.value.emplace(std::move(value));
            ++live_;
            return Key{index, slot.version};
        }
        if (size_ == 0xFFFF'FFFFu) qel::panic("qel-reactive: reactive table is full");
        if ((size_ & kBlockMask) == 0) grow();
        const std::uint32_t index = size_;
        Slot& slot = at(index);
        slot.version = 1;
        slot.value.emplace(std::move(value));
        ++size_;
        ++live_;
        return Key{index, 1};
    }

    // Live slots have odd versions and every key handed out is odd, so a matching odd version is a
    // live entry; the reserved slot 0 has version 0 and matches nothing.
    T* get(Key key) {
        if (key.index >= size_) [[unlikely]] return nullptr;
        Slot& slot = at(key.index);
        if (slot.version != key.version || (key.version & 1u) == 0) return nullptr;
        return &*slot.value;
    }

    // The entry of a key known to be live, without the checks of `get`. Checked in debug builds.
    T& live(Key key) {
#ifndef NDEBUG
        if (get(key) == nullptr) qel::panic("qel-reactive: a key outlived its entry");
#endif
        return *at(key.index).value;
    }

    bool contains(Key key) const {
        if (key.index >= size_) return false;
        const Slot& slot = blocks_[key.index >> kBlockBits][key.index & kBlockMask];
        return slot.version == key.version && (key.version & 1u) != 0;
    }

    std::optional<T> remove(Key key) {
        if (get(key) == nullptr) return std::nullopt;
        Slot& slot = at(key.index);
        std::optional<T> value = std::move(slot.value);
        slot.value.reset();
        slot.version += 1;
        ++stamp_;
        slot.next_free = free_head_;
        free_head_ = key.index;
        --live_;
        return value;
    }

    std::uint32_t live() const { return live_; }

    // Changes whenever a pointer from `get` may have gone bad (an entry was removed): while it stays
    // the same, such pointers are still good.
    std::uint64_t stamp() const { return stamp_; }

private:
    static constexpr std::uint32_t kBlockBits = 8;
    static constexpr std::uint32_t kBlockMask = (1u << kBlockBits) - 1;

    struct Slot {
        std::uint32_t version = 0;
        std::uint32_t next_free = 0;
        std::optional<T> value;
    };

    Slot& at(std::uint32_t index) { return blocks_.data()[index >> kBlockBits][index & kBlockMask]; }
    void grow() { blocks_.push_back(std::make_unique<Slot[]>(std::size_t{1} << kBlockBits)); }

    std::vector<std::unique_ptr<Slot[]>> blocks_;
    std::uint32_t size_ = 0;
    std::uint32_t free_head_ = 0;
    std::uint32_t live_ = 0;
    std::uint64_t stamp_ = 0;
};

}  // namespace qel_reactive
