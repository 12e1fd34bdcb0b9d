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
#include <vector>

#include "convert_helpers.hpp"
#include "differential.hpp"
#include "every_kernel.hpp"
#include "kernels/kernel.hpp"
#include "random.hpp"
#include "reference.hpp"

namespace hanfold::testing {
namespace {

void put_syllable(std::string& text, std::size_t n) {
    text += static_cast<char>(0xB0 + n / 94);
    text += static_cast<char>(0xA1 + n % 94);
}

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
            put_syllable(text, random.below(2350));
        if (intruder_every != 0 && random.below(intruder_every) == 0)
            text.append(intruders[random.below(std::size(intruders))], 2);
        if (random.below(200) == 0)
            text += '\0';
        text += gaps[random.below(std::size(gaps))];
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
         BlockMix{3, 4, 130, ks_kernel_margin + 1, 2000}});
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
        put_syllable(long_word, (n * 37) % 2350);
    pieces.push_back(long_word);
    for (const std::string& piece : pieces) {
        for (std::size_t shift = 0; shift < 66; ++shift) {
            const std::string input =
                prose.substr(0, 128 + shift) + piece + prose.substr(128 + shift);
            for (const Unmapped policy : all_policies) {
                ASSERT_EQ(convert_whole(input, policy, kernel()), reference_convert(input, policy))
                    << "shift " << shift << ", piece of " << piece.size() << " bytes, policy "
                    << policy_name(policy);
            }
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
    } cases[] = {{3, 0}, {2350, 0}, {2350, 1}};
    for (const auto& [word, lead_in] : cases) {
        std::string input;
        for (std::size_t n = 0; n < lead_in; ++n)
            put_syllable(input, n);
        for (std::size_t n = 0; n < 2350; ++n) {
            put_syllable(input, n);
            if (n % word == word - 1)
                input += ' ';
        }
        for (const std::size_t block : {input.size(), std::size_t{1000}, std::size_t{129}})
            ASSERT_EQ(convert_in_blocks(input, Unmapped::marker, {block}, kernel()),
                      reference_convert(input, Unmapped::marker))
                << "words of " << word << " after " << lead_in << ", blocks of " << block;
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
        for (std::size_t n = 0; n < 2350; ++n) {
            input += before;
            put_syllable(input, n);
            input += after;
            input.append(1 + n % 13, 'a');
        }
        for (const Unmapped policy : all_policies)
            for (const std::size_t block : {input.size(), std::size_t{1500}})
                ASSERT_EQ(convert_in_blocks(input, policy, {block}, kernel()),
                          reference_convert(input, policy))
                    << name << ", policy " << policy_name(policy) << ", blocks of " << block;
    }
}

// Sparse text with ASCII runs of every length to 140 between words of one to
// three syllables and the codes just outside the syllables' rows, so that
// each run closes a group or follows a closed one at every place of a chunk
// and a segment.
TEST_P(SyllablePath, AsciiRunsOfEveryLengthInSparseText) {
    Random random(140);
    for (std::size_t run = 0; run <= 140; ++run) {
        std::string input;
        while (input.size() < 3000) {
            for (std::size_t n = 1 + random.below(3); n > 0; --n)
                put_syllable(input, random.below(2350));
            if (random.below(4) == 0)
                input.append(intruders[random.below(std::size(intruders))], 2);
            input.append(run, " ab\n"[random.below(4)]);
        }
        for (const Unmapped policy : all_policies)
            ASSERT_EQ(convert_in_blocks(input, policy, {input.size()}, kernel()),
                      reference_convert(input, policy))
                << "runs of " << run << ", policy " << policy_name(policy);
    }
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
            put_syllable(sparse, random.below(2350));
        sparse.append(random.below(3) == 0 ? 1 + random.below(12) : 1, " ab"[random.below(3)]);
    }
    std::string word_of_40;
    for (std::size_t n = 0; n < 40; ++n)
        put_syllable(word_of_40, (n * 53) % 2350);
    std::string hanja;
    for (std::size_t n = 0; n < 40; ++n)
        hanja += "\xCA\xA1";
    const std::string pieces[] = {std::string(70, 'a'), " " + word_of_40 + " ",
                                  word_of_40,           hanja,
                                  "\xA1\xA4\xA4\xA1",   std::string(1, '\0') + "}"};
    for (const std::string& piece : pieces) {
        for (std::size_t shift = 0; shift < 130; ++shift) {
            const std::string input = sparse.substr(0, 192 + shift) + piece + sparse.substr(192);
            for (const Unmapped policy : all_policies) {
                ASSERT_EQ(convert_whole(input, policy, kernel()), reference_convert(input, policy))
                    << "shift " << shift << ", piece of " << piece.size() << " bytes, policy "
                    << policy_name(policy);
            }
        }
    }
}

HANFOLD_ON_EVERY_KERNEL(SyllablePath);

} // namespace
} // namespace hanfold::testing
