// Every scanner this machine can run against a walk over the bytes: the
// high-bit mask of a chunk, UTF-8's byte classes and scalars, and the step
// from one token to the next.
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

// Byte n sets bit n. The comparison is widened to 64 bits before the shift, since an int could not
// be shifted by up to 63.
std::uint64_t walked_mask(const unsigned char* p) {
    std::uint64_t mask = 0;
    for (int n = 0; n < 64; ++n)
        mask |= std::uint64_t{p[n] >= 0x80} << n;
    return mask;
}

// One implementation's functions under a common type, so that each test body runs unchanged on all
// of them; `name` ends up in the test's name.
struct Scanner {
    std::string name;
    std::function<std::uint64_t(const unsigned char*)> high_bit_mask;
    std::function<Utf8Classes(const unsigned char*)> utf8_classes;
    std::function<void(const unsigned char*, std::uint16_t (&)[64])> utf8_scalars;
};

std::vector<Scanner> scanners() {
    // The portable scanner is there on every build, so the suite has at least one instance. The
    // vector ones are added under the same conditions as their headers are included.
    std::vector<Scanner> all = {{"portable", scan_portable::high_bit_mask,
                                 scan_portable::utf8_classes, scan_portable::utf8_scalars}};
#if defined(__SSE2__)
    all.push_back(
        {"sse2", scan_sse2::high_bit_mask, scan_sse2::utf8_classes, scan_sse2::utf8_scalars});
#endif
#if defined(__aarch64__) && defined(__ARM_NEON) && defined(__AARCH64EL__)
    all.push_back(
        {"neon", scan_neon::high_bit_mask, scan_neon::utf8_classes, scan_neon::utf8_scalars});
#endif
    return all;
}

class ScannerTest : public ::testing::TestWithParam<Scanner> {};

// Chunks of every density at every alignment, with the bytes just below and
// at 0x80 that a sign or carry slip would confuse.
TEST_P(ScannerTest, MaskMatchesAWalk) {
    Random random(64);
    // A chunk starts at offset 0 to 15, so its last byte is at most at 15 + 63 = 78, within the 80
    // bytes.
    std::vector<unsigned char> buffer(64 + 16);
    static constexpr unsigned char edges[] = {0x00, 0x7F, 0x80, 0xFF, 0x01, 0xFE};
    for (int n = 0; n < 20000; ++n) {
        // Drawn once a round, so that some chunks are nearly all ASCII and others nearly all high
        // bytes.
        const std::size_t high_percent = random.below(101);
        for (auto& byte : buffer) {
            const bool high = random.below(100) < high_percent;
            // About a quarter of the bytes are edge values whatever the density, so high bytes
            // turn up even in a round of 0 percent.
            byte = random.below(4) == 0
                       ? edges[random.below(6)]
                       : static_cast<unsigned char>(random.below(128) | (high ? 0x80U : 0U));
        }
        const unsigned char* chunk = buffer.data() + random.below(16);
        ASSERT_EQ(GetParam().high_bit_mask(chunk), walked_mask(chunk)) << "chunk " << n;
    }
}

// With all other bytes zero, 0x80 and 0xFF must set the one bit at their place and 0x7F none,
// which shows a swapped or shifted lane that random chunks would make hard to read.
TEST_P(ScannerTest, EachByteAloneSetsItsBit) {
    for (int at = 0; at < 64; ++at)
        for (const unsigned char byte : {0x80, 0xFF, 0x7F}) {
            unsigned char chunk[64] = {};
            chunk[at] = byte;
            ASSERT_EQ(GetParam().high_bit_mask(chunk), walked_mask(chunk)) << at;
        }
}

// UTF-8's byte classes and the scalars at each place, against a walk, on
// bytes at the edges of each class.
TEST_P(ScannerTest, Utf8ClassesAndScalarsMatchAWalk) {
    Random random(8);
    static constexpr unsigned char edges[] = {0x00, 0x7F, 0x80, 0xBF, 0xC0, 0xC2, 0xDF,
                                              0xE0, 0xE1, 0xEA, 0xED, 0xEF, 0xF0, 0xFF};
    // The scalar at place 63 also reads the two bytes after the chunk, hence the extra 2: from
    // offset 15 the last read is at 15 + 65 = 80, within the 82 bytes.
    std::vector<unsigned char> buffer(64 + 2 + 16);
    for (int n = 0; n < 20000; ++n) {
        for (auto& byte : buffer)
            byte = random.below(2) == 0 ? edges[random.below(sizeof edges)]
                                        : static_cast<unsigned char>(random.below(256));
        const unsigned char* p = buffer.data() + random.below(16);
        Utf8Classes walked{};
        std::uint16_t walked_scalars[64];
        for (int k = 0; k < 64; ++k) {
            const unsigned byte = p[k];
            // The classes overlap: a continuation byte or a lead is also high. 0xE0 is high but
            // not in lead3, which takes 0xE1 to 0xEF.
            walked.high |= std::uint64_t{byte >= 0x80} << k;
            walked.continuation |= std::uint64_t{byte >= 0x80 && byte <= 0xBF} << k;
            walked.lead3 |= std::uint64_t{byte >= 0xE1 && byte <= 0xEF} << k;
            // Every place gets a value, whether or not a sequence starts there: ASCII as itself,
            // any other byte as if it led three. EA B0 80 gives 0xA000 | 0xC00 | 0 = 0xAC00, and
            // the largest result, 0xFFFF, just fits 16 bits.
            walked_scalars[k] = static_cast<std::uint16_t>(
                byte < 0x80 ? byte
                            : (byte & 0x0FU) << 12 | (p[k + 1] & 0x3FU) << 6 | (p[k + 2] & 0x3FU));
        }
        const Utf8Classes classes = GetParam().utf8_classes(p);
        ASSERT_EQ(classes.high, walked.high) << n;
        ASSERT_EQ(classes.continuation, walked.continuation) << n;
        ASSERT_EQ(classes.lead3, walked.lead3) << n;
        std::uint16_t scalars[64];
        GetParam().utf8_scalars(p, scalars);
        for (int k = 0; k < 64; ++k)
            ASSERT_EQ(scalars[k], walked_scalars[k]) << n << " at " << k;
    }
}

// The generator gives each instance its scanner's name in place of a number. GoogleTest wants
// these names unique and made of letters, digits and underscores, so a new scanner's name must be
// too.
INSTANTIATE_TEST_SUITE_P(Available, ScannerTest, ::testing::ValuesIn(scanners()),
                         [](const auto& info) { return info.param.name; });

TEST(Scan, NextTokenSkipsTheSecondHalfOfACode) {
    Random random(65);
    for (int n = 0; n < 100000; ++n) {
        const std::uint64_t high = random.next();
        const std::size_t at = random.below(64);
        // Only the bit at `at` decides the step; the other bits are random and must not matter.
        // From place 63 a code steps to 65, one byte into the next chunk.
        ASSERT_EQ(next_token(high, at), at + ((high >> at) & 1U ? 2 : 1))
            << std::hex << high << " at " << std::dec << at;
    }
}

// Where codes begin in a chunk that begins a token, one byte at a time.
std::uint64_t walked_leads(std::uint64_t high) {
    std::uint64_t leads = 0;
    // A lead takes the next byte with it, whatever that byte's bit is. High bits 0 to 2 give leads
    // at 0 and 2, and the second code swallows byte 3 though it is ASCII.
    for (unsigned at = 0; at < 64;) {
        if ((high >> at & 1U) != 0) {
            leads |= std::uint64_t{1} << at;
            at += 2;
        } else {
            at += 1;
        }
    }
    return leads;
}

TEST(LeadBytes, MatchAWalkOverTheMask) {
    // Runs that cross the whole mask, from an even or an odd start. All ones give leads at the
    // even places, 0xFFFFFFFFFFFFFFFE at the odd ones, and bit 63 alone is a lead whose second
    // byte lies in the next chunk.
    static constexpr std::uint64_t edges[] = {0,
                                              ~std::uint64_t{0},
                                              std::uint64_t{1} << 63,
                                              0x5555555555555555U,
                                              0xAAAAAAAAAAAAAAAAU,
                                              0x7FFFFFFFFFFFFFFFU,
                                              0xFFFFFFFFFFFFFFFEU};
    for (const std::uint64_t high : edges)
        EXPECT_EQ(lead_bytes(high), walked_leads(high)) << std::hex << high;
    Random random(12);
    for (int n = 0; n < 200000; ++n) {
        // Runs of every length: each bit repeats the last with a drawn chance.
        const std::size_t keep = random.below(100);
        std::uint64_t high = 0;
        bool bit = random.below(2) == 1;
        for (int at = 0; at < 64; ++at) {
            // With `keep` at 0 every bit flips and the mask alternates; at 99 about one in a
            // hundred does, so that many masks are one or two long runs.
            if (random.below(100) >= keep)
                bit = !bit;
            high |= std::uint64_t{bit} << at;
        }
        ASSERT_EQ(lead_bytes(high), walked_leads(high)) << std::hex << high;
    }
}

} // namespace
} // namespace hanfold::testing
