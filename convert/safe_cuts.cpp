// SPDX-License-Identifier: MIT
#include "safe_cuts.hpp"

#include <algorithm>

namespace hanfold {

namespace {

bool is_ascii(unsigned char byte) {
    return byte < 0x80;
}

} // namespace

// An ASCII byte ends any two-byte code, so the byte after it begins a token;
// an ASCII token there closes any group, as the end of the text does.
bool ks_safe_before(const unsigned char* at) {
    return is_ascii(at[-1]) && is_ascii(at[0]);
}

// An ASCII byte is a whole character that ends any sequence and any run of
// jamo; an ASCII byte after it is no byte order mark.
bool utf8_safe_before(const unsigned char* at) {
    return is_ascii(at[-1]) && is_ascii(at[0]);
}

// A line feed is never the second byte of a pair. Not after a backslash,
// which takes the line feed. An empty line ends a group broken over lines and
// the chance of an optional argument; a full stop or a colon ends any group,
// is no markup, and leaves no construct open.
bool tarnel_safe_before(const unsigned char* at) {
    if (at[-1] != '\n' || at[-3] == '\\')
        return false;
    return at[-2] == '\n' || at[-2] == '.' || at[-2] == ':';
}

std::size_t first_safe_cut(const CutRule& rule, const unsigned char* text, std::size_t size,
                           std::size_t from) {
    for (std::size_t at = std::max(from, rule.lookbehind); at < size; ++at)
        if (rule.safe_before(text + at))
            return at;
    return no_cut;
}

} // namespace hanfold
