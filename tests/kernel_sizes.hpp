// The sizes that the kernels' loop is built around (a chunk, a segment of
// chunks, the range tests' rows, the switch between walks), taken from the
// loop itself so that tests and fuzzing follow it when it changes. Nothing
// here is built for an instruction set: the loop's templates stay unused.
#pragma once

#include "kernels/kernel_base.hpp"
#include "kernels/walk_chunks.hpp"
