#pragma once
// A cheap identity for a C++ type: the address of a per-type object. Used wherever a boxed value
// is recognised by its run-time type (reactive values, context values, element props).

namespace qel {

using TypeId = const void*;

namespace detail {
template <class T>
struct TypeTag {
    static constexpr char tag = 0;
};
}  // namespace detail

template <class T>
constexpr TypeId type_id() {
    return &detail::TypeTag<T>::tag;
}

}  // namespace qel
