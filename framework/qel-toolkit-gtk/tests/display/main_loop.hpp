#pragma once
// Runs the default main context until a condition holds, for display tests.

#include <glib.h>

namespace qel_toolkit_gtk::testing {

// Iterates without blocking until `done()` or a bounded number of iterations; answers `done()`.
template <class Done>
bool iterate_until(Done done) {
    for (int i = 0; i < 20000 && !done(); ++i) g_main_context_iteration(nullptr, FALSE);
    return done();
}

}  // namespace qel_toolkit_gtk::testing
