// SPDX-License-Identifier: MIT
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
#include "random_texts.hpp"
#include "reference.hpp"

namespace hanfold::testing {
namespace {

enum class Shape { random_bytes, valid_text, stray_bytes, mostly_ascii };

// Valid text: syllables, symbols, kana, jamo, Hanja and ASCII; stray bytes add
// lone leads, bytes 80..A0 and FF, NULs and line feeds right after leads.
std::string make_input(Random& random, Shape shape, std::size_t size) {
    const auto ascii = [](std::string& text, Random& random) {
        text += byte_of(random, ascii_bytes);
    };
    const auto code_of = [](Bytes leads) {
        return [leads](std::string& text, Random& random) {
            put_code(text, random, leads);
        };
    };
    const auto stray = [](std::string& text, Random& random) {
        static constexpr char strays[][2] = {{'\xC7', '\n'},   {'\xC7', '\0'}, {'\x80', '\x80'},
                                             {'\xA0', '\xFF'}, {'\xFF', 'A'},  {'\xB0', '\xA0'}};
        const auto& pair = one_of(random, strays);
        text.append(pair, 1 + random.below(2)); // the lead alone, or with its odd byte
    };
    const Piece random_bytes[] = {{1, [](std::string& text, Random& random) {
                                       text += static_cast<char>(random.next());
                                   }}};
    const Piece valid_text[] = {{15, ascii},
                                {50, code_of(syllable_leads)},
                                {20, code_of(symbol_leads)},
                                {15, code_of(hanja_leads)}};
    const Piece stray_bytes[] = {{15, ascii},
                                 {50, code_of(syllable_leads)},
                                 {20, code_of(symbol_leads)},
                                 {7, code_of(hanja_leads)},
                                 {8, stray}};
    const Piece mostly_ascii[] = {{80, ascii},
                                  {10, code_of(syllable_leads)},
                                  {5, code_of(symbol_leads)},
                                  {5, code_of(hanja_leads)}};
    switch (shape) {
    case Shape::random_bytes:
        return text_of_pieces(random, size, random_bytes);
    case Shape::valid_text:
        return text_of_pieces(random, size, valid_text);
    case Shape::stray_bytes:
        return text_of_pieces(random, size, stray_bytes);
    case Shape::mostly_ascii:
        break;
    }
    return text_of_pieces(random, size, mostly_ascii);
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
    const auto reader = ks_reader_of(kernel());
    for (const auto policy : all_policies) {
        std::string between;
        for (unsigned code = 0; code <= 0xFFFF; ++code) {
            const std::string key = ks_code_text(code);
            ASSERT_TRUE(agrees(reader, key, policy)) << std::hex << code;
            between += "\xC7\xD1" + key + "\xB1\xDB" + key + "a";
        }
        ASSERT_TRUE(agrees(reader, between, policy, {{4093}}));
    }
}

HANFOLD_ON_EVERY_KERNEL(Differential);

} // namespace
} // namespace hanfold::testing
