// SPDX-License-Identifier: MIT
// The kernels on Korean prose: words of syllables between short ASCII gaps,
// the text that the vector syllable path takes, with its edges placed at
// every byte of a chunk: a word across a chunk's or a block's end, a group
// open from one chunk into the next, a code begun by a chunk's last byte,
// the odd symbol, Hanja code, jamo or unmapped code among the syllables, and
// NUL, "}" and controls between words. Every kernel that runs here against
// the reference, under every policy.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "convert_helpers.hpp"
#include "differential.hpp"
#include "every_kernel.hpp"
#include "kernel_sizes.hpp"
#include "kernels/kernel.hpp"
#include "letters.hpp"
#include "random.hpp"
#include "random_texts.hpp"
#include "reference.hpp"

namespace hanfold::testing {
namespace {

// Codes that are no syllable, or that lie just outside the syllables' rows.
constexpr char intruders[][2] = {
    {'\xA1', '\xA4'}, {'\xA3', '\xC1'}, {'\xA4', '\xA1'}, {'\xA4', '\xD3'}, {'\xCA', '\xA1'},
    {'\xC9', '\xA1'}, {'\xAF', '\xFE'}, {'\xB0', '\xA0'}, {'\xC8', '\xFF'}, {'\xB5', '\x41'},
    {'\xB0', '\x7D'}, {'\xFF', '\xFF'}, {'\x80', '\x00'}};

// Prose: words of 1 to `longest` syllables, gaps of 0 to 3 ASCII bytes
// (mostly a space), and an intruder in about one word in `intruder_every`.
std::string make_prose(Random& random, std::size_t size, std::size_t longest,
                       std::size_t intruder_every) {
    static constexpr char gaps[][4] = {" ", " ",  " ", " ",  ". ", ", ", "\n",  "}",
                                       "{", "\\", "",  "\t", "(",  ") ", "a1 ", " x"};
    std::string text;
    while (text.size() < size) {
        for (std::size_t n = 1 + random.below(longest); n > 0; --n)
            put_ks_syllable(text, random.below(tables::ks_syllable_count));
        if (intruder_every != 0 && random.below(intruder_every) == 0)
            text.append(one_of(random, intruders), 2);
        if (random.below(200) == 0)
            text += '\0';
        text += one_of(random, gaps);
    }
    return text;
}

class SyllablePath : public KernelSuite {};

TEST_P(SyllablePath, ProseWithRareIntruders) {
    expect_rounds_agree(
        ks_reader_of(kernel()),
        {20261220, 600,
         [](Random& random, int) {
             const std::size_t longest = random.below(4) == 0 ? 40 : 1 + random.below(8);
             const std::size_t intruder_every =
                 random.below(3) == 0 ? 0 : std::size_t{2} << random.below(8);
             return make_prose(random, 1 + random.below(4000), longest, intruder_every);
         },
         BlockMix{3, 4, 2 * chunk_size + 2, ks_kernel_margin + 1, 2000}});
}

// One piece of text at every shift within a chunk, so that each of its edges
// falls on every byte: the end of a word, an intruder, a code begun by a
// chunk's last byte, a group that stays open into the next chunk.
TEST_P(SyllablePath, EveryEdgeAtEveryPlaceOfAChunk) {
    Random random(64);
    const std::string prose = make_prose(random, 640, 6, 0);
    std::vector<std::string> pieces = {"", " ", "abc", std::string(1, '\0')};
    for (const auto& intruder : intruders)
        pieces.emplace_back(intruder, 2);
    std::string long_word;
    for (std::size_t n = 0; n < 45; ++n)
        put_ks_syllable(long_word, (n * 37) % tables::ks_syllable_count);
    pieces.push_back(long_word);
    for (const std::string& piece : pieces) {
        for (std::size_t shift = 0; shift < chunk_size + 2; ++shift) {
            const std::string input = prose.substr(0, 2 * chunk_size + shift) + piece +
                                      prose.substr(2 * chunk_size + shift);
            ASSERT_TRUE(agrees_under_every_option(ks_reader_of(kernel()), input))
                << "shift " << shift << ", piece of " << piece.size() << " bytes";
        }
    }
}

// Every syllable of the block, in words and back to back, so that each
// one's letters are looked up in each of the kernel's own tables: back to
// back after none and after one syllable, so that each is at some chunk's
// first code and at a later one.
TEST_P(SyllablePath, EverySyllableOfTheBlock) {
    const struct {
        std::size_t word;
        std::size_t lead_in;
    } cases[] = {{3, 0}, {tables::ks_syllable_count, 0}, {tables::ks_syllable_count, 1}};
    for (const auto& [word, lead_in] : cases) {
        std::string input;
        for (std::size_t n = 0; n < lead_in; ++n)
            put_ks_syllable(input, n);
        for (std::size_t n = 0; n < tables::ks_syllable_count; ++n) {
            put_ks_syllable(input, n);
            if (n % word == word - 1)
                input += ' ';
        }
        ASSERT_TRUE(
            agrees(ks_reader_of(kernel()), input, Unmapped::marker, {whole_input, {1000}, {129}}))
            << "words of " << word << " after " << lead_in;
    }
}

// Sparse text, as in message catalogs: short words among longer ASCII, a
// few codes a chunk. Every syllable of the block in each place that its text and the
// group's edges take there: opening and closing a group, after a syllable,
// before one, and before a symbol, a jamo or a Hanja code that closes it.
TEST_P(SyllablePath, EverySyllableOfTheBlockInSparseText) {
    const struct {
        const char* name;
        std::string before;
        std::string after;
    } contexts[] = {
        {"alone between spaces", " ", " "},
        {"after a syllable", " \xC7\xD1", "ab "},
        {"before a syllable", "x", "\xB1\xDB."},
        {"before a symbol", "\t", "\xA1\xA4 "},
        {"before a jamo", "(", "\xA4\xA1)"},
        {"before a Hanja code", "", "\xCA\xA1"},
        {"before a lead byte that takes an ASCII byte", "\n", "\xC7}"},
    };
    for (const auto& [name, before, after] : contexts) {
        std::string input;
        for (std::size_t n = 0; n < tables::ks_syllable_count; ++n) {
            input += before;
            put_ks_syllable(input, n);
            input += after;
            input.append(1 + n % 13, 'a');
        }
        ASSERT_TRUE(agrees_under_every_option(ks_reader_of(kernel()), input, {whole_input, {1500}}))
            << name;
    }
}

// Sparse text with ASCII runs of every length to 140 between words of one to
// three syllables and the codes just outside the syllables' rows, so that
// each run closes a group or follows a closed one at every place of a chunk
// and a segment.
TEST_P(SyllablePath, AsciiRunsOfEveryLengthInSparseText) {
    expect_rounds_agree(ks_reader_of(kernel()),
                        {.seed = 140,
                         .count = 141,
                         .input =
                             [](Random& random, int run) {
                                 std::string input;
                                 while (input.size() < 3000) {
                                     for (std::size_t n = 1 + random.below(3); n > 0; --n)
                                         put_ks_syllable(input,
                                                         random.below(tables::ks_syllable_count));
                                     if (random.below(4) == 0)
                                         input.append(one_of(random, intruders), 2);
                                     input.append(static_cast<std::size_t>(run),
                                                  one_of(random, std::string_view(" ab\n")));
                                 }
                                 return input;
                             },
                         .blocks = [](Random&) { return whole_input; },
                         .every_option = true});
}

// Sparse text, words of one to three syllables between single spaces and
// ASCII runs, with a piece at every place of two chunks, so that a chunk of
// sparse text is followed by each kind of chunk there: ASCII alone, 32
// syllables, codes that are no syllables, a group open into it, and a code
// begun by the first chunk's last byte.
TEST_P(SyllablePath, EveryKindOfChunkAfterSparseText) {
    Random random(2);
    std::string sparse;
    while (sparse.size() < 700) {
        for (std::size_t n = 1 + random.below(3); n > 0; --n)
            put_ks_syllable(sparse, random.below(tables::ks_syllable_count));
        sparse.append(random.below(3) == 0 ? 1 + random.below(12) : 1,
                      one_of(random, std::string_view(" ab")));
    }
    std::string word_of_40;
    for (std::size_t n = 0; n < 40; ++n)
        put_ks_syllable(word_of_40, (n * 53) % tables::ks_syllable_count);
    std::string hanja;
    for (std::size_t n = 0; n < 40; ++n)
        hanja += "\xCA\xA1";
    const std::string pieces[] = {std::string(70, 'a'), " " + word_of_40 + " ",
                                  word_of_40,           hanja,
                                  "\xA1\xA4\xA4\xA1",   std::string(1, '\0') + "}"};
    for (const std::string& piece : pieces) {
        for (std::size_t shift = 0; shift < 2 * chunk_size + 2; ++shift) {
            const std::string input =
                sparse.substr(0, 3 * chunk_size + shift) + piece + sparse.substr(3 * chunk_size);
            ASSERT_TRUE(agrees_under_every_option(ks_reader_of(kernel()), input))
                << "shift " << shift << ", piece of " << piece.size() << " bytes";
        }
    }
}

HANFOLD_ON_EVERY_KERNEL(SyllablePath);

} // namespace
} // namespace hanfold::testing
