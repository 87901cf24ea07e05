#pragma once
// Owning handles for GLib objects, so that every reference is released by a destructor instead of a
// hand-written unref. `ObjectRef` holds one strong GObject reference (any GObject: widgets, Pango
// layouts, pixbufs, SVG handles); `WeakRef` holds a GWeakRef that reads as null once the object is
// gone; the others own the plain GLib values the program gets "transfer full". Header-only: the
// includer links GLib.

#include "qel/c_handle.hpp"

#include <glib-object.h>

#include <utility>

namespace qel {

class ObjectRef {
public:
    ObjectRef() = default;
    // Takes over a reference the caller owns (a new object, or one returned "transfer full").
    static ObjectRef adopt(gpointer object) { return ObjectRef(object); }
    // Takes a new reference; a floating reference is sunk, so the handle owns it either way.
    static ObjectRef retain(gpointer object) {
        if (object != nullptr) g_object_ref_sink(object);
        return ObjectRef(object);
    }

    ObjectRef(const ObjectRef& other) : object_(other.object_) {
        if (object_ != nullptr) g_object_ref(object_);
    }
    ObjectRef(ObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ObjectRef& operator=(ObjectRef other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~ObjectRef() { reset(); }

    void reset() {
        if (gpointer old = std::exchange(object_, nullptr)) g_object_unref(old);
    }
    // Hands the reference to the caller.
    [[nodiscard]] gpointer release() { return std::exchange(object_, nullptr); }

    gpointer get() const { return object_; }
    template <class T>
    T* as() const {
        return static_cast<T*>(object_);
    }
    explicit operator bool() const { return object_ != nullptr; }
    friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.object_ == b.object_; }

private:
    explicit ObjectRef(gpointer object) : object_(object) {}
    gpointer object_ = nullptr;
};

class WeakRef {
public:
    WeakRef() { g_weak_ref_init(&ref_, nullptr); }
    explicit WeakRef(gpointer object) { g_weak_ref_init(&ref_, object); }
    WeakRef(const WeakRef& other) {
        ObjectRef live = other.lock();
        g_weak_ref_init(&ref_, live.get());
    }
    WeakRef& operator=(const WeakRef& other) {
        if (this != &other) {
            ObjectRef live = other.lock();
            g_weak_ref_set(&ref_, live.get());
        }
        return *this;
    }
    ~WeakRef() { g_weak_ref_clear(&ref_); }

    // A strong reference while the object lives, else an empty handle.
    ObjectRef lock() const { return ObjectRef::adopt(g_weak_ref_get(const_cast<GWeakRef*>(&ref_))); }
    void set(gpointer object) { g_weak_ref_set(&ref_, object); }
    bool alive() const { return static_cast<bool>(lock()); }

private:
    GWeakRef ref_;
};

using GBytesHandle = CHandle<GBytes, &g_bytes_unref>;
using GErrorHandle = CHandle<GError, &g_error_free>;
// A variant held by a full reference (not a floating one: sink it first, or hand it straight on).
using GVariantHandle = CHandle<GVariant, &g_variant_unref>;
using GDateTimeHandle = CHandle<GDateTime, &g_date_time_unref>;
// A null-terminated array of strings and the strings in it (a GStrv).
using GStrvHandle = CHandle<gchar*, &g_strfreev>;
// A block from GLib's allocator: strings, arrays.
template <class T>
using GMemory = CHandle<T, &g_free>;

}  // namespace qel
