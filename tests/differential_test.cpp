// The converter against the byte-at-a-time reference: pseudo-random inputs of
// several shapes, each fed in blocks of random sizes, and every two-byte code,
// through every kernel that runs here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "convert_helpers.hpp"
#include "differential.hpp"
#include "every_kernel.hpp"
#include "random.hpp"
#include "reference.hpp"

namespace hanfold::testing {
namespace {

enum class Shape { random_bytes, valid_text, stray_bytes, mostly_ascii };

// Valid text: syllables, symbols, kana, jamo, Hanja and ASCII; stray bytes add
// lone leads, bytes 80..A0 and FF, NULs and line feeds right after leads.
std::string make_input(Random& random, Shape shape, std::size_t size) {
    std::string text;
    while (text.size() < size) {
        if (shape == Shape::random_bytes) {
            text += static_cast<char>(random.next());
            continue;
        }
        const std::size_t pick = random.below(100);
        const bool ascii_heavy = shape == Shape::mostly_ascii;
        if (pick < (ascii_heavy ? 80 : 15)) {
            text += random.byte_in(0x00, 0x7F);
        } else if (pick < (ascii_heavy ? 90 : 65)) {
            text += random.byte_in(0xB0, 0xC8); // a syllable
            text += random.byte_in(0xA1, 0xFE);
        } else if (pick < (ascii_heavy ? 95 : 85)) {
            text += random.byte_in(0xA1, 0xAF); // symbols, kana, jamo and what lies between
            text += random.byte_in(0xA1, 0xFE);
        } else if (shape != Shape::stray_bytes || pick < 92) {
            text += random.byte_in(0xCA, 0xFD); // Hanja
            text += random.byte_in(0xA1, 0xFE);
        } else {
            static constexpr char strays[][2] = {{'\xC7', '\n'},   {'\xC7', '\0'},
                                                 {'\x80', '\x80'}, {'\xA0', '\xFF'},
                                                 {'\xFF', 'A'},    {'\xB0', '\xA0'}};
            const auto& stray = strays[random.below(6)];
            text.append(stray, 1 + random.below(2)); // the lead alone, or with its odd byte
        }
    }
    return text;
}

class Differential : public KernelSuite {};

// Round n is of shape n % 4.
TEST_P(Differential, RandomInputsInRandomBlocks) {
    expect_rounds_agree(ks_reader_of(kernel()),
                        {20261220, 4000,
                         [](Random& random, int round) {
                             const std::size_t size =
                                 random.below(8) == 0 ? random.below(4000) : random.below(200);
                             return make_input(random, static_cast<Shape>(round % 4), size);
                         },
                         BlockMix{6, 4, 3, 1, 300}});
}

// Every pair of bytes alone, at the end of a run of syllables, and between
// syllables and ASCII, under each policy.
TEST_P(Differential, EveryTwoByteCode) {
    for (const auto policy : all_policies) {
        std::string alone;
        std::string between;
        for (unsigned code = 0; code <= 0xFFFF; ++code) {
            const std::string key = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
            alone = key;
            ASSERT_EQ(convert_whole(alone, policy, kernel()), reference_convert(alone, policy))
                << std::hex << code << " " << policy_name(policy);
            between += "\xC7\xD1" + key + "\xB1\xDB" + key + "a";
        }
        ASSERT_EQ(convert_in_blocks(between, policy, {4093}, kernel()),
                  reference_convert(between, policy))
            << policy_name(policy);
    }
}

HANFOLD_ON_EVERY_KERNEL(Differential);

} // namespace
} // namespace hanfold::testing
