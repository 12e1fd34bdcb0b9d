// What every kernel's file includes before its instruction-set region.
#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "isa/chunk.hpp"
#include "kernel.hpp"
#include "ks_token.hpp"
#include "syllable_texts.hpp"
#include "target.hpp"
#include "tarnel_writer.hpp"
#include "token_table.hpp"
#include "utf8_scalar.hpp"

namespace hanfold {

// The walks' paths that a kernel adds, none here: a kernel derives from this
// and sets the flags of those it has (walk_chunks.hpp and walk_utf8.hpp name
// them and check each against the members it needs).
struct BaselinePaths {
    static constexpr bool code_range_tests = false;
    static constexpr bool syllable_run_texts = false;
    static constexpr bool hanja_spelling = false;
    static constexpr bool segment_walk = false;
    static constexpr bool syllable_path = false;
    static constexpr bool sparse_scalars = false;
    static constexpr bool utf8_syllable_path = false;
};

} // namespace hanfold

#define HANFOLD_KERNEL_BASE 1
