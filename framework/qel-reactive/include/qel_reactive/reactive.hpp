#pragma once
// Everything an app or piece uses of the reactive runtime.

#include "qel_reactive/poster.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_reactive/signal.hpp"
