// What both code tables share: the shape of a KS code key.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hanfold::tables {

// Both bytes of every key lie in A1..FE, the 94 values of a KS C 5601 row.
inline constexpr unsigned ks_byte_first = 0xA1;
inline constexpr unsigned ks_byte_count = 94;

// A key as the tables hold it: lead byte, second byte, NUL.
struct KeyText {
    char bytes[3];
};

constexpr KeyText make_key(std::uint16_t code) {
    return KeyText{{static_cast<char>(code >> 8), static_cast<char>(code & 0xFFU), '\0'}};
}

} // namespace hanfold::tables
