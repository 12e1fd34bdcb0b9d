// The input loop: standard input in large blocks, through a converter, to
// standard output through one large buffer.
#pragma once

#include "converter.hpp"

namespace hanfold {

// Converts everything readable from `in_fd` to `out_fd`. Returns the exit
// status: 0 at the end of input, 1 after a read or write error, which is
// reported in one line on standard error. A descriptor that the caller left
// non-blocking is waited on, not given up.
int run_filter(Converter& converter, int in_fd, int out_fd);

} // namespace hanfold
