// SPDX-License-Identifier: MIT
// The two-byte characters of JIS X 0208 as the system's SHIFT_JIS decoder
// reads them: {Shift_JIS code, Unicode scalar} for the 6,879 codes it decodes,
// in code order (jis_x0208.inc, written by make_jis_x0208). unfold_tables.cpp
// proves its invariants.
#pragma once

#include <cstdint>

namespace hanfold::tables {

struct SjisUnicodePair {
    std::uint16_t sjis;
    std::uint32_t scalar;
};

inline constexpr SjisUnicodePair sjis_unicode_pairs[] = {
#include "jis_x0208.inc"
};

} // namespace hanfold::tables
