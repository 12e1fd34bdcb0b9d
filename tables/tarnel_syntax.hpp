// The spelling of Tarnel's markup, in one place for everything that writes or
// reads it: the Hangul group's edges, the markers of unmapped input and their
// hex digits, and the geta mark. The writer (convert/tarnel_writer.hpp) is
// the one that applies them; the table generator and the kernels' tables
// take their bytes from here.
#pragma once

#include <cstddef>
#include <string_view>

namespace hanfold::tarnel {

// A run of syllables is "\hg{" CODES "}".
inline constexpr std::string_view group_start = "\\hg{";
inline constexpr char group_end = '}';

// An unmapped KS code is "[0x" and its two bytes in lowercase hex and "]"; an
// unmapped byte of UTF-8 is "[0x" and that byte; a character that KS C 5601
// lacks is "[U+" and at least four uppercase digits and "]".
inline constexpr std::string_view code_marker_start = "[0x";
inline constexpr std::string_view scalar_marker_start = "[U+";
inline constexpr char marker_end = ']';
inline constexpr std::size_t code_marker_size = code_marker_start.size() + 4 + 1;
inline constexpr std::size_t byte_marker_size = code_marker_start.size() + 2 + 1;
inline constexpr int least_scalar_digits = 4;
inline constexpr int most_scalar_digits = 6;

inline constexpr std::string_view lower_hex_digits = "0123456789abcdef";
inline constexpr std::string_view upper_hex_digits = "0123456789ABCDEF";

// The two lowercase hex digits of every byte value, for a marker's bytes in
// one load each.
struct HexPairs {
    char of[256][2];
};
constexpr HexPairs make_lower_hex_pairs() {
    HexPairs pairs{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
        pairs.of[byte][0] = lower_hex_digits[byte >> 4];
        pairs.of[byte][1] = lower_hex_digits[byte & 15];
    }
    return pairs;
}
inline constexpr HexPairs lower_hex_pairs = make_lower_hex_pairs();

// What option i writes for each unmapped code: the geta mark in Shift_JIS.
inline constexpr char geta_mark[2] = {'\x81', '\xAC'};

} // namespace hanfold::tarnel
