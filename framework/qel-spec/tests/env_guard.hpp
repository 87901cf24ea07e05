#pragma once
// Sets environment variables for one test and restores them afterwards.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qel/testing/scoped_env.hpp"

namespace qel_spec::test {

using ScopedEnv = qel::testing::ScopedEnv;

}  // namespace qel_spec::test
