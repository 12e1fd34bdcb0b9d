// The sizes that the kernels' walks are built around (a chunk, a segment of
// chunks, the switch between walks, the margin), taken from the walks' own
// constants so that tests and fuzzing follow them when they change.
#pragma once

#include "isa/chunk.hpp"
#include "kernels/kernel.hpp"
#include "kernels/walk_sizes.hpp"
