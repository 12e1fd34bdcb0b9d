// SPDX-License-Identifier: MIT
// Where a text may be cut so that its two parts, each converted by a fresh
// reader to its own end, give exactly what the whole gives: the input loop
// converts the parts side by side. Each reader has one rule; a rule reads the
// byte after the cut and at most `lookbehind` bytes before it.
#pragma once

#include <cstddef>

namespace hanfold {

struct CutRule {
    std::size_t lookbehind;
    // Whether a cut right before `at` is safe; at[-lookbehind] is readable.
    bool (*safe_before)(const unsigned char* at);
};

// KS text: before an ASCII byte after an ASCII byte.
bool ks_safe_before(const unsigned char* at);
// UTF-8 text: before an ASCII byte after an ASCII byte.
bool utf8_safe_before(const unsigned char* at);
// Tarnel text: after an empty line, or after a line that ends in a full stop
// or a colon.
bool tarnel_safe_before(const unsigned char* at);

inline constexpr CutRule ks_cuts{1, ks_safe_before};
inline constexpr CutRule utf8_cuts{1, utf8_safe_before};
inline constexpr CutRule tarnel_cuts{3, tarnel_safe_before};

inline constexpr std::size_t no_cut = static_cast<std::size_t>(-1);

// The first safe cut of text[0, size) at or after `from`, or no_cut. Only
// cuts with `lookbehind` bytes of the text before them are seen.
std::size_t first_safe_cut(const CutRule& rule, const unsigned char* text, std::size_t size,
                           std::size_t from);

} // namespace hanfold
