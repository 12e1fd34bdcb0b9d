// The byte classes of 64 bytes of UTF-8 that the reader's fast walk needs,
// as masks with bit n for byte n.
#pragma once

#include <cstdint>

namespace hanfold {

struct Utf8Classes {
    std::uint64_t high;         // 0x80 or more
    std::uint64_t continuation; // 80..BF
    std::uint64_t lead3;        // E1..EF: a three-byte lead with no overlong form
};

} // namespace hanfold
