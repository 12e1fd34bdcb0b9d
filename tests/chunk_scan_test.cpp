// The token starts of a chunk, computed for all 64 bytes at once, against a
// walk over the bytes.
#include <gtest/gtest.h>

#include <cstdint>

#include "chunk_scan.hpp"
#include "random.hpp"

namespace hanfold::testing {
namespace {

std::uint64_t walked_starts(std::uint64_t high) {
    std::uint64_t starts = 0;
    for (int at = 0; at < 64; at += ((high >> at) & 1U) != 0 ? 2 : 1)
        starts |= std::uint64_t{1} << at;
    return starts;
}

TEST(ChunkScan, TokenStartsMatchAWalk) {
    Random random(64);
    for (int n = 0; n < 200000; ++n) {
        // Dense, sparse and mixed masks: runs of high bytes of every length.
        const std::uint64_t a = random.next();
        const std::uint64_t b = random.next();
        const std::uint64_t high = n % 3 == 0 ? a : n % 3 == 1 ? a & b : a | b;
        ASSERT_EQ(token_starts(high), walked_starts(high)) << std::hex << high;
        const int last = 63 - std::countl_zero(walked_starts(high));
        ASSERT_EQ(last_token_is_code(high), ((high >> last) & 1U) != 0) << std::hex << high;
    }
    for (const std::uint64_t high : {std::uint64_t{0}, ~std::uint64_t{0}, std::uint64_t{1},
                                     std::uint64_t{1} << 63, ~std::uint64_t{0} >> 1})
        EXPECT_EQ(token_starts(high), walked_starts(high)) << std::hex << high;
}

} // namespace
} // namespace hanfold::testing
