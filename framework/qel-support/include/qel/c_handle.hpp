#pragma once
// Sole ownership of an object from a C library that is released by one function (`cairo_destroy`,
// `g_bytes_unref`, `g_free`, ...): the one deleter behind every such handle, so that no release is
// written by hand.

#include <memory>

namespace qel {

template <auto Release>
struct CRelease {
    template <class T>
    void operator()(T* object) const noexcept {
        Release(object);
    }
};

template <class T, auto Release>
using CHandle = std::unique_ptr<T, CRelease<Release>>;

}  // namespace qel
