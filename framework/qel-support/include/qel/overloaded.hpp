#pragma once
// One visitor out of several lambdas, for std::visit over a variant.

namespace qel {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

}  // namespace qel
