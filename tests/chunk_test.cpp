// SPDX-License-Identifier: MIT
// The chunk primitives of every kernel that runs here, and what the walks
// build from them, against walks over the bytes: the high-bit mask, the
// range masks, the bit count, the run copy, UTF-8's byte classes and
// scalars; and the steps that every walk shares, from one token to the next
// and to the leads of a chunk.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "every_kernel.hpp"
#include "isa/chunk.hpp"
#include "kernels/chunk_probes.hpp"
#include "random.hpp"
#include "random_texts.hpp"

namespace hanfold::testing {
namespace {

std::uint64_t walked_mask(const unsigned char* p) {
    std::uint64_t mask = 0;
    for (int n = 0; n < 64; ++n)
        mask |= std::uint64_t{p[n] >= 0x80} << n;
    return mask;
}

// Each byte one of `edges` or any byte, even odds.
template <typename Edges>
void fill_with_edges(std::vector<unsigned char>& buffer, Random& random, const Edges& edges) {
    for (auto& byte : buffer)
        byte = random.below(2) == 0 ? one_of(random, edges)
                                    : static_cast<unsigned char>(byte_of(random, any_byte));
}

class ChunkProbe : public KernelSuite {
protected:
    static const ChunkProbes& probes() { return chunk_probes_of(kernel()); }
};

// Chunks of every density at every alignment, with the bytes just below and
// at 0x80 that a sign or carry slip would confuse.
TEST_P(ChunkProbe, MaskMatchesAWalk) {
    Random random(64);
    std::vector<unsigned char> buffer(64 + 16);
    static constexpr unsigned char edges[] = {0x00, 0x7F, 0x80, 0xFF, 0x01, 0xFE};
    for (int n = 0; n < 20000; ++n) {
        const std::size_t high_percent = random.below(101);
        for (auto& byte : buffer) {
            const bool high = random.below(100) < high_percent;
            byte = random.below(4) == 0
                       ? one_of(random, edges)
                       : static_cast<unsigned char>(random.below(128) | (high ? 0x80U : 0U));
        }
        const unsigned char* chunk = buffer.data() + random.below(16);
        ASSERT_EQ(probes().high_bit_mask(chunk), walked_mask(chunk)) << "chunk " << n;
    }
}

TEST_P(ChunkProbe, EachByteAloneSetsItsBit) {
    for (int at = 0; at < 64; ++at)
        for (const unsigned char byte : {0x80, 0xFF, 0x7F}) {
            unsigned char chunk[64] = {};
            chunk[at] = byte;
            ASSERT_EQ(probes().high_bit_mask(chunk), walked_mask(chunk)) << at;
        }
}

// UTF-8's byte classes and the scalars at each place, against a walk, on
// bytes at the edges of each class.
TEST_P(ChunkProbe, Utf8ClassesAndScalarsMatchAWalk) {
    Random random(8);
    static constexpr unsigned char edges[] = {0x00, 0x7F, 0x80, 0xBF, 0xC0, 0xC2, 0xDF,
                                              0xE0, 0xE1, 0xEA, 0xED, 0xEF, 0xF0, 0xFF};
    std::vector<unsigned char> buffer(64 + 2 + 16);
    for (int n = 0; n < 20000; ++n) {
        fill_with_edges(buffer, random, edges);
        const unsigned char* p = buffer.data() + random.below(16);
        Utf8Classes walked{};
        std::uint16_t walked_scalars[64];
        for (int k = 0; k < 64; ++k) {
            const unsigned byte = p[k];
            walked.high |= std::uint64_t{byte >= 0x80} << k;
            walked.continuation |= std::uint64_t{byte >= 0x80 && byte <= 0xBF} << k;
            walked.lead3 |= std::uint64_t{byte >= 0xE1 && byte <= 0xEF} << k;
            walked_scalars[k] = static_cast<std::uint16_t>(
                byte < 0x80 ? byte
                            : (byte & 0x0FU) << 12 | (p[k + 1] & 0x3FU) << 6 | (p[k + 2] & 0x3FU));
        }
        const Utf8Classes classes = probes().utf8_classes(p);
        ASSERT_EQ(classes.high, walked.high) << n;
        ASSERT_EQ(classes.continuation, walked.continuation) << n;
        ASSERT_EQ(classes.lead3, walked.lead3) << n;
        std::uint16_t scalars[64];
        probes().utf8_scalars(p, scalars);
        for (int k = 0; k < 64; ++k)
            ASSERT_EQ(scalars[k], walked_scalars[k]) << n << " at " << k;
    }
}

// Ranges of every width at every place, on bytes at their edges and random
// ones; pairs of ranges against a walk over a chunk's pairs.
TEST_P(ChunkProbe, RangesMatchAWalk) {
    Random random(128);
    std::vector<unsigned char> buffer(64 + 16);
    for (int n = 0; n < 20000; ++n) {
        const unsigned lowest = static_cast<unsigned>(random.below(256));
        const unsigned highest = lowest + static_cast<unsigned>(random.below(256 - lowest));
        if (highest - lowest == 255)
            continue; // the whole byte: no range test asks for it
        const unsigned char edges[] = {
            static_cast<unsigned char>(lowest), static_cast<unsigned char>(highest),
            static_cast<unsigned char>(lowest - 1), static_cast<unsigned char>(highest + 1)};
        fill_with_edges(buffer, random, edges);
        const unsigned char* p = buffer.data() + random.below(16);
        std::uint64_t walked = 0;
        for (int k = 0; k < 64; ++k)
            walked |= std::uint64_t{p[k] >= lowest && p[k] <= highest} << k;
        ASSERT_EQ(probes().bytes_in_range(p, lowest, highest), walked)
            << n << ": " << lowest << ".." << highest;
    }
    static constexpr ByteRange leads[] = {{0xB0, 0xC8}, {0xCA, 0xFD}, {0x00, 0x7F}};
    for (const ByteRange first : leads)
        for (int n = 0; n < 20000; ++n) {
            // Pairs inside, but now and then a byte just outside.
            std::vector<unsigned char> chunk(64);
            for (std::size_t k = 0; k < 64; k += 2) {
                chunk[k] = static_cast<unsigned char>(first.low +
                                                      random.below(first.high - first.low + 1));
                chunk[k + 1] = static_cast<unsigned char>(byte_of(random, ks_bytes));
            }
            if (random.below(2) == 0) {
                const std::size_t at = random.below(64);
                static constexpr unsigned char outside[] = {0x00, 0xA0, 0xFF, 0xAF,
                                                            0xC9, 0xFE, 0x80};
                chunk[at] = outside[random.below(sizeof outside)];
            }
            bool walked = true;
            for (std::size_t k = 0; k < 64; k += 2)
                walked = walked && chunk[k] >= first.low && chunk[k] <= first.high &&
                         chunk[k + 1] >= 0xA1 && chunk[k + 1] <= 0xFE;
            ASSERT_EQ(probes().all_pairs_in_range(chunk.data(), first, {0xA1, 0xFE}), walked) << n;
        }
}

TEST_P(ChunkProbe, CountBitsMatchesAWalk) {
    Random random(65);
    for (int n = 0; n < 20000; ++n) {
        const std::uint64_t bits = n < 64 ? std::uint64_t{1} << n : random.next() & random.next();
        int walked = 0;
        for (int k = 0; k < 64; ++k)
            walked += static_cast<int>((bits >> k) & 1U);
        ASSERT_EQ(probes().count_bits(bits), walked) << std::hex << bits;
    }
    EXPECT_EQ(probes().count_bits(~std::uint64_t{0}), 64);
}

// A run of every length to a chunk copies its bytes, and writes nothing past
// the chunk.
TEST_P(ChunkProbe, RunCopyCopiesTheRun) {
    std::vector<unsigned char> from(128);
    for (std::size_t n = 0; n < from.size(); ++n)
        from[n] = static_cast<unsigned char>(n + 1);
    for (std::size_t count = 0; count <= 64; ++count) {
        std::vector<char> out(192, '#');
        probes().copy_ascii(out.data(), from.data(), count);
        for (std::size_t n = 0; n < count; ++n)
            ASSERT_EQ(static_cast<unsigned char>(out[n]), from[n]) << count << " at " << n;
        for (std::size_t n = 64; n < out.size(); ++n)
            ASSERT_EQ(out[n], '#') << count << " at " << n;
    }
}

HANFOLD_ON_EVERY_KERNEL(ChunkProbe);

TEST(NextToken, SkipsTheSecondHalfOfACode) {
    Random random(65);
    for (int n = 0; n < 100000; ++n) {
        const std::uint64_t high = random.next();
        const std::size_t at = random.below(64);
        ASSERT_EQ(next_token(high, at), at + ((high >> at) & 1U ? 2 : 1))
            << std::hex << high << " at " << std::dec << at;
    }
}

// Where codes begin in a chunk that begins a token, one byte at a time.
std::uint64_t walked_leads(std::uint64_t high) {
    std::uint64_t leads = 0;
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
            if (random.below(100) >= keep)
                bit = !bit;
            high |= std::uint64_t{bit} << at;
        }
        ASSERT_EQ(lead_bytes(high), walked_leads(high)) << std::hex << high;
    }
}

} // namespace
} // namespace hanfold::testing
