// SPDX-License-Identifier: MIT
// Tarnel text back to UTF-8, written for clarity, not speed: the whole input
// at once, one byte at a time, the context of "[" carried forward, every
// table looked up by a walk over lists built afresh from the hand-written
// sources and the two generated tables, and a group split by trying every
// syllable code. The oracle of the hanunfold tests and fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "kernels/kernel.hpp"
#include "tarnel_reader.hpp"

namespace hanfold::testing {

struct Unfolded {
    std::string text;
    std::uint64_t problems = 0;
    std::uint64_t first_problem = 0;
    bool operator==(const Unfolded&) const = default;
};

// For test failures: the text escaped and cut short, and the counts.
void PrintTo(const Unfolded& unfolded, std::ostream* os);

Unfolded reference_unfold(std::string_view input, UnfoldOptions options,
                          std::size_t group_limit = TarnelReader::default_group_limit);

// The converter fed `input` in blocks cut at the given sizes, taken in turn
// and repeated; each block a copy of exactly its size, and each output with
// exactly the room the converter asks for it and what waits, so that the
// sanitizers see any load or store past either. The reader runs the given
// kernel's paths, or the chosen kernel's.
Unfolded unfold_in_blocks(std::string_view input, UnfoldOptions options,
                          const std::vector<std::size_t>& block_sizes,
                          std::size_t group_limit = TarnelReader::default_group_limit,
                          const Kernel& kernel = default_kernel());

inline Unfolded unfold_whole(std::string_view input, UnfoldOptions options = {},
                             const Kernel& kernel = default_kernel()) {
    return unfold_in_blocks(input, options, {input.size() + 1}, TarnelReader::default_group_limit,
                            kernel);
}

} // namespace hanfold::testing
