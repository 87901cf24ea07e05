#pragma once
// A per-thread map from a native widget (by address) to one value, which forgets the widget's entry
// by itself when the backend announces that the widget is gone, and at the latest when the widget is
// finalised, so that a new widget that happens to get the same address starts with no entry.
//
// Creating a map registers a forget listener on the thread's widget listener list; the broadcast
// (`qel_spec::notify_thread_listeners`) calls every listener with the widget. A key's first entry in
// a map also puts the map on the widget's finalisation watch (`watch_finalisation`). Keys are
// therefore GObjects. The map never holds a reference to the key widget; values may hold references
// of their own. The listener, the watches and the registry share the map, which goes when the
// listener and the registry have both gone (at thread exit).
//
// Every operation borrows the map; a lookup hands out a copy and ends its borrow before it returns,
// and an on-remove callback or a removed value runs after the borrow has ended, so either may use
// the same map again.

#include "qel_spec/hooks.hpp"
#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace qel_toolkit_gtk {

// What a widget's finalisation tells: the widget's key is gone.
class FinalisationListener {
public:
    virtual void widget_finalised(std::uint64_t key) = 0;

protected:
    ~FinalisationListener() = default;
};

// Tells `listener` when `widget` (a GObject) is finalised, unless the listener has gone by then.
// Watching the same widget twice with one listener tells it once.
void watch_finalisation(const void* widget, const std::shared_ptr<FinalisationListener>& listener);

}  // namespace qel_toolkit_gtk

namespace qel_spec {

template <class V>
class WidgetMap {
public:
    using Key = std::uint64_t;
    using OnRemove = std::shared_ptr<const std::function<void(V)>>;

    WidgetMap() : WidgetMap(create()) {}

    // The registry's constructor: an empty map, whose forget listener joins the thread's list.
    static WidgetMap create(OnRemove on_remove = nullptr) {
        auto shared = std::make_shared<Shared>();
        shared->on_remove = std::move(on_remove);
        add_thread_listener(std::make_shared<const std::function<void(void*)>>(
            [shared](void* widget) { forget_in(*shared, qel_toolkit_gtk::widget_key(widget)); }));
        return WidgetMap(std::move(shared));
    }

    // Inserts or replaces; the replaced value goes back to the caller.
    std::optional<V> insert(const void* widget, V value) {
        std::optional<V> old;
        {
            auto map = shared_->map.borrow_mut();
            auto [it, inserted] = map->try_emplace(key(widget), std::move(value));
            if (!inserted) {
                old.emplace(std::move(it->second));
                it->second = std::move(value);
                return old;
            }
        }
        qel_toolkit_gtk::watch_finalisation(widget, shared_);
        return old;
    }

    std::optional<V> get(const void* widget) const {
        auto map = shared_->map.borrow();
        auto it = map->find(key(widget));
        if (it == map->end()) return std::nullopt;
        return it->second;
    }

    bool contains(const void* widget) const { return shared_->map.borrow()->contains(key(widget)); }

    // Runs `f` on the entry under the exclusive borrow; none (or false for a void `f`) without one.
    template <class F>
    auto with(const void* widget, F&& f) {
        using R = std::invoke_result_t<F, V&>;
        auto map = shared_->map.borrow_mut();
        auto it = map->find(key(widget));
        if constexpr (std::is_void_v<R>) {
            if (it == map->end()) return false;
            std::forward<F>(f)(it->second);
            return true;
        } else {
            if (it == map->end()) return std::optional<R>();
            return std::optional<R>(std::forward<F>(f)(it->second));
        }
    }

    // Takes the entry out (or starts from a default value), runs `f` with the map free, puts the
    // value back.
    template <class F>
    decltype(auto) update(const void* widget, F&& f) {
        V value{};
        {
            auto map = shared_->map.borrow_mut();
            if (auto node = map->extract(key(widget))) value = std::move(node.mapped());
        }
        struct PutBack {
            Shared& shared;
            Key key;
            V& value;
            ~PutBack() { shared.map.borrow_mut()->insert_or_assign(key, std::move(value)); }
        };
        // Watched before `f` runs, so a value put back for a new key is forgotten like any other.
        qel_toolkit_gtk::watch_finalisation(widget, shared_);
        PutBack put_back{*shared_, key(widget), value};
        return std::forward<F>(f)(value);
    }

    // With an on-remove callback the value goes to it and nothing comes back.
    std::optional<V> remove(const void* widget) { return remove_in(*shared_, key(widget)); }

    // Visits every entry in no particular order under a shared borrow.
    template <class F>
    void for_each(F&& f) const {
        auto map = shared_->map.borrow();
        for (const auto& [entry_key, value] : *map) f(entry_key, value);
    }

    // What the broadcast does: remove the entry and drop what comes back.
    void forget(const void* widget) { forget_in(*shared_, key(widget)); }

    std::size_t size() const { return shared_->map.borrow()->size(); }

private:
    struct Shared final : qel_toolkit_gtk::FinalisationListener {
        qel_toolkit_gtk::RefCell<std::unordered_map<Key, V>> map;
        OnRemove on_remove;
        void widget_finalised(Key widget) override { forget_in(*this, widget); }
    };

    explicit WidgetMap(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    static Key key(const void* widget) { return qel_toolkit_gtk::widget_key(widget); }

    static std::optional<V> remove_in(Shared& shared, Key widget) {
        std::optional<V> removed;
        {
            auto map = shared.map.borrow_mut();
            auto node = map->extract(widget);
            if (!node) return std::nullopt;
            removed.emplace(std::move(node.mapped()));
        }
        if (shared.on_remove) {
            (*shared.on_remove)(std::move(*removed));
            return std::nullopt;
        }
        return removed;
    }
    static void forget_in(Shared& shared, Key widget) { (void)remove_in(shared, widget); }

    std::shared_ptr<Shared> shared_;
};

}  // namespace qel_spec
