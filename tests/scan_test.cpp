// Every scanner this machine can run against a walk over the bytes: the
// high-bit mask of a chunk, and the step from one token to the next.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "random.hpp"
#include "scan.hpp"
#if defined(__SSE2__)
#include "scan/sse2.hpp"
#endif
#if defined(__aarch64__) && defined(__ARM_NEON) && defined(__AARCH64EL__)
#include "scan/neon.hpp"
#endif

namespace hanfold::testing {
namespace {

std::uint64_t walked_mask(const unsigned char* p) {
    std::uint64_t mask = 0;
    for (int n = 0; n < 64; ++n)
        mask |= std::uint64_t{p[n] >= 0x80} << n;
    return mask;
}

struct Scanner {
    std::string name;
    std::function<std::uint64_t(const unsigned char*)> high_bit_mask;
};

std::vector<Scanner> scanners() {
    std::vector<Scanner> all = {{"portable", scan_portable::high_bit_mask}};
#if defined(__SSE2__)
    all.push_back({"sse2", scan_sse2::high_bit_mask});
#endif
#if defined(__aarch64__) && defined(__ARM_NEON) && defined(__AARCH64EL__)
    all.push_back({"neon", scan_neon::high_bit_mask});
#endif
    return all;
}

class ScannerTest : public ::testing::TestWithParam<Scanner> {};

// Chunks of every density at every alignment, with the bytes just below and
// at 0x80 that a sign or carry slip would confuse.
TEST_P(ScannerTest, MaskMatchesAWalk) {
    Random random(64);
    std::vector<unsigned char> buffer(64 + 16);
    static constexpr unsigned char edges[] = {0x00, 0x7F, 0x80, 0xFF, 0x01, 0xFE};
    for (int n = 0; n < 20000; ++n) {
        const std::size_t high_percent = random.below(101);
        for (auto& byte : buffer) {
            const bool high = random.below(100) < high_percent;
            byte = random.below(4) == 0
                       ? edges[random.below(6)]
                       : static_cast<unsigned char>(random.below(128) | (high ? 0x80U : 0U));
        }
        const unsigned char* chunk = buffer.data() + random.below(16);
        ASSERT_EQ(GetParam().high_bit_mask(chunk), walked_mask(chunk)) << "chunk " << n;
    }
}

TEST_P(ScannerTest, EachByteAloneSetsItsBit) {
    for (int at = 0; at < 64; ++at)
        for (const unsigned char byte : {0x80, 0xFF, 0x7F}) {
            unsigned char chunk[64] = {};
            chunk[at] = byte;
            ASSERT_EQ(GetParam().high_bit_mask(chunk), walked_mask(chunk)) << at;
        }
}

INSTANTIATE_TEST_SUITE_P(Available, ScannerTest, ::testing::ValuesIn(scanners()),
                         [](const auto& info) { return info.param.name; });

TEST(Scan, NextTokenSkipsTheSecondHalfOfACode) {
    Random random(65);
    for (int n = 0; n < 100000; ++n) {
        const std::uint64_t high = random.next();
        const std::size_t at = random.below(64);
        ASSERT_EQ(next_token(high, at), at + ((high >> at) & 1U ? 2 : 1))
            << std::hex << high << " at " << std::dec << at;
    }
}

} // namespace
} // namespace hanfold::testing
