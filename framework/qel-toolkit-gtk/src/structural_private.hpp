#pragma once
// The constructions of the kinds that arrange rows and pages, entered from the view builder.

#include <cstdint>
#include <optional>
#include <string_view>

#include "qel_core/tree/any_value.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"

namespace qel_toolkit_gtk::detail {

// The view of `kind` when it is one of these kinds (a placeholder for props of another type);
// none for every other kind.
std::optional<ObjectRef> build_structural_kind(std::string_view kind, const qel_core::AnyValue& props,
                                               std::uint64_t node);

}  // namespace qel_toolkit_gtk::detail
