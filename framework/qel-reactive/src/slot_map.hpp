#pragma once
// A generational slot map: keys are (index, version); a removed entry's version advances, so a key
// held across the removal never matches again, even after the slot is reused.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "qel/panic.hpp"

namespace qel_reactive {

template <class Key, class T>
class SlotMap {
public:
    SlotMap() {
        slots_.emplace_back();
        size_ = 1;
    }  // slot 0 is reserved: no live key has index 0

    Key insert(T value) {
        if (free_head_ != 0) {
            std::uint32_t index = free_head_;
            Slot& slot = slots_[index];
            free_head_ = slot.next_free;
            slot.version |= 1u;  // even (removed) becomes odd (live)
            slot.value.emplace(std::move(value));
            ++live_;
            return Key{index, slot.version};
        }
        if (slots_.size() >= 0xFFFF'FFFFull) qel::panic("qel-reactive: reactive table is full");
        if (slots_.size() == slots_.capacity()) ++stamp_;
        slots_.push_back(Slot{1, 0, std::move(value)});
        size_ = static_cast<std::uint32_t>(slots_.size());
        ++live_;
        return Key{static_cast<std::uint32_t>(slots_.size() - 1), 1};
    }

    // Live slots have odd versions and every key handed out is odd, so a matching odd version is a
    // live entry; the reserved slot 0 has version 0 and matches nothing.
    T* get(Key key) {
        if (key.index >= size_) [[unlikely]] return nullptr;
        Slot& slot = slots_.data()[key.index];
        if (slot.version != key.version || (key.version & 1u) == 0) return nullptr;
        return &*slot.value;
    }

    // The entry of a key known to be live, without the checks of `get`: for keys held by structures
    // that are unlinked before their entry is removed (dependency edges). Checked in debug builds.
    T& live(Key key) {
#ifndef NDEBUG
        if (get(key) == nullptr) qel::panic("qel-reactive: a dependency edge outlived its node");
#endif
        return *slots_.data()[key.index].value;
    }

    bool contains(Key key) const {
        return key.index < size_ && slots_[key.index].version == key.version && (key.version & 1u) != 0;
    }

    std::optional<T> remove(Key key) {
        if (get(key) == nullptr) return std::nullopt;
        Slot& slot = slots_[key.index];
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

    // Changes whenever a pointer from `get` may have gone bad (the table moved or an entry was
    // removed): while it stays the same, such pointers are still good.
    std::uint64_t stamp() const { return stamp_; }

private:
    struct Slot {
        std::uint32_t version = 0;
        std::uint32_t next_free = 0;
        std::optional<T> value;
    };
    std::vector<Slot> slots_;
    std::uint32_t size_ = 0;
    std::uint32_t free_head_ = 0;
    std::uint32_t live_ = 0;
    std::uint64_t stamp_ = 0;
};

}  // namespace qel_reactive
