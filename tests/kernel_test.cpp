// SPDX-License-Identifier: MIT
// The kernels' KS walk: every kernel that runs on this machine writes what the
// reference writes, on random text made to reach every path of the chunk walk
// and on texts built from the loop's structure; and the choice of kernel, for
// both programs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "convert_helpers.hpp"
#include "differential.hpp"
#include "every_kernel.hpp"
#include "kernel_sizes.hpp"
#include "kernels/kernel.hpp"
#include "random.hpp"
#include "random_texts.hpp"
#include "reference.hpp"
#include "run_process.hpp"
#include "utf8_encode.hpp"

namespace hanfold::testing {
namespace {

// Text for the chunk walk: ASCII runs of every length to two chunks and two
// bytes between runs of codes, at densities on both sides of the switch
// between the code walk and the token walk, with unmapped codes, codes whose
// second byte is ASCII, codes that straddle the end of a chunk, and long runs
// of Hanja and of syllables.
std::string make_kernel_input(Random& random, std::size_t size) {
    const std::size_t longest_ascii =
        random.below(3) == 0 ? 2 * chunk_size + 2 : 1 + random.below(12);
    std::string text;
    while (text.size() < size) {
        if (random.below(4) == 0) {
            // A long run of Hanja or of syllables, which fills whole chunks,
            // with now and then a code just outside its rows.
            static constexpr char intruders[][2] = {
                {'\xC9', '\xA1'}, {'\xFE', '\xA1'}, {'\xCA', '\xA0'}, {'\xFD', '\xFF'},
                {'\xB0', '\xA1'}, {'\xCA', '\x41'}, {'\xAF', '\xFE'}, {'\xB0', '\xA0'},
                {'\xC8', '\xFF'}, {'\xA4', '\xA1'}, {'\xC8', '\xFE'}, {'\xCA', '\xA1'}};
            const Bytes leads = random.below(2) == 0 ? hanja_leads : syllable_leads;
            for (std::size_t n = random.below(90); n > 0; --n) {
                if (random.below(40) == 0)
                    text.append(one_of(random, intruders), 2);
                else
                    put_code(text, random, leads);
            }
        }
        put_bytes(text, random, random.below(longest_ascii + 1), ascii_bytes);
        const Piece codes[] = {{12,
                                [](std::string& text, Random& random) {
                                    put_code(text, random, syllable_leads);
                                }},
                               {3,
                                [](std::string& text, Random& random) {
                                    put_code(text, random, symbol_leads);
                                }},
                               {3,
                                [](std::string& text, Random& random) {
                                    put_code(text, random, hanja_leads);
                                }},
                               {2, [](std::string& text, Random& random) {
                                    put_code(text, random, high_bytes,
                                             any_byte); // with any second byte
                                }}};
        text += text_of_pieces(random, 2 * random.below(8), codes); // 0 to 7 codes
    }
    return text;
}

class EveryKernel : public KernelSuite {};

TEST_P(EveryKernel, WritesWhatTheReferenceWrites) {
    expect_rounds_agree(
        ks_reader_of(kernel()),
        {20261221, 1500,
         [](Random& random, int) { return make_kernel_input(random, 1 + random.below(3000)); },
         BlockMix{4, 3, 200, ks_kernel_margin, 3000}});
}

// The tail of a block, from where the kernel stops, at every length.
TEST_P(EveryKernel, EveryBlockLengthAroundTheMargin) {
    Random random(7);
    const std::string text = make_kernel_input(random, 4 * ks_kernel_margin);
    for (std::size_t size = 1; size <= 3 * ks_kernel_margin; ++size) {
        ASSERT_TRUE(agrees(ks_reader_of(kernel()), text.substr(0, size), Unmapped::marker))
            << "size " << size;
    }
}

HANFOLD_ON_EVERY_KERNEL(EveryKernel);

// ---- Texts built from the loop's structure --------------------------------
//
// Each text puts codes of one kind where the loop's decisions fall: at the
// edges of chunks and segments, carried over a segment's end, around an
// all-high chunk with the group open. Every kernel that runs here converts
// each text under every policy, whole and in blocks whose ends move the
// kernel's margin across those places; the reference is converted once.

// The kinds of code that the walks tell apart.
struct CodeKind {
    const char* name;
    std::string code;
};
const CodeKind code_kinds[] = {
    {"first syllable", "\xB0\xA1"},      {"last syllable", "\xC8\xFE"},  {"Hanja", "\xCA\xA1"},
    {"last Hanja", "\xFD\xFE"},          {"symbol", "\xA1\xA4"},         {"jamo", "\xA4\xA1"},
    {"unmapped, not Hanja", "\xC9\xA1"}, {"second byte ASCII", "\xC7}"},
};

const std::string syllable = "\xB0\xA1";

// BlockSizes that each end at a different distance from the kernel's margin and
// a segment: one block for the whole text, and blocks of about one segment
// and the margin, or three chunks, repeated.
std::vector<BlockSizes> feeds_for(std::size_t size) {
    std::vector<BlockSizes> feeds = {{size}};
    for (const std::size_t around : {segment_size + ks_kernel_margin, 3 * chunk_size})
        for (std::size_t block = around - 2; block <= around + 2; ++block)
            feeds.push_back({block});
    return feeds;
}

// Every kernel that runs here writes what the reference writes, under every
// policy and for every feed.
::testing::AssertionResult kernels_agree(const std::string& input,
                                         const std::vector<BlockSizes>& feeds) {
    for (const Kernel* kernel : kernels_that_run_here())
        if (auto result = agrees_under_every_option(ks_reader_of(*kernel), input, feeds); !result)
            return result << " (kernel " << kernel->name << ")";
    return ::testing::AssertionSuccess();
}

// Codes at their places, ascending, the bytes between filled with ASCII or
// with syllables; a byte of ASCII makes up a place that a syllable would
// overshoot, and a code whose place is taken is left out. Filled to `size`
// after the last.
struct Placed {
    std::size_t place;
    std::string code;
};
std::string codes_at(const std::vector<Placed>& codes, bool syllable_filler, std::size_t size) {
    std::string text;
    const auto fill_to = [&](std::size_t place) {
        while (syllable_filler && text.size() + 2 <= place)
            text += syllable;
        text.append(place - std::min(place, text.size()), 'a');
    };
    for (const auto& [place, code] : codes) {
        if (place < text.size())
            continue;
        fill_to(place);
        text += code;
    }
    fill_to(size);
    return text;
}

// A code of each kind at every chunk edge, and two bytes either side, among
// ASCII and among syllables: the code that ends a chunk at its last byte takes
// the next chunk's first, and every sixteenth edge is a segment's.
TEST(KernelEdges, CodeOfEachKindAtEveryChunkEdge) {
    const std::size_t size = 3 * segment_size + ks_kernel_margin + chunk_size;
    for (const CodeKind& kind : code_kinds)
        for (const bool syllable_filler : {false, true})
            for (const std::ptrdiff_t offset : {-3, -2, -1, 0, 1, 2}) {
                std::vector<Placed> codes;
                for (std::size_t edge = chunk_size; edge < size; edge += chunk_size)
                    codes.push_back(
                        {static_cast<std::size_t>(static_cast<std::ptrdiff_t>(edge) + offset),
                         kind.code});
                const std::string input = codes_at(codes, syllable_filler, size);
                ASSERT_TRUE(kernels_agree(input, feeds_for(input.size())))
                    << kind.name << (syllable_filler ? " among syllables" : " among ASCII") << ", "
                    << offset << " from each edge";
            }
}

// A code whose lead is a segment's last byte, and a code of each kind right
// after it, the next segment begun at its second byte; then a text long
// enough for another segment, or only for chunks.
TEST(KernelEdges, CodeCarriedOverASegmentEnd) {
    for (const CodeKind& carried : code_kinds)
        for (const CodeKind& next : code_kinds)
            for (const bool syllable_filler : {false, true})
                for (const std::size_t size : {segment_size + ks_kernel_margin + chunk_size,
                                               2 * segment_size + ks_kernel_margin + 2}) {
                    // ASCII first, so that the first segment begins at byte 0.
                    const std::string input =
                        codes_at({{0, "a"}, {segment_size - 1, carried.code + next.code}},
                                 syllable_filler, size);
                    ASSERT_TRUE(kernels_agree(input, feeds_for(input.size())))
                        << carried.name << " carried, then " << next.name
                        << (syllable_filler ? " among syllables" : " among ASCII") << ", " << size
                        << " bytes";
                }
}

// A group open before a stretch of all-high chunks of each kind (syllables,
// which go on with it; Hanja, shown, as geta marks or hidden; symbols, which
// the token walk takes), a syllable after it: ASCII runs of every length
// before the group move the stretch across the chunk edges. The text alone
// takes the chunk walk; four times over, the segment walk too.
TEST(KernelEdges, OpenGroupAcrossAnAllHighChunk) {
    const std::string stretches[] = {"\xC7\xD1", "\xCA\xA1", "\xA1\xA4"};
    for (const std::string& code : stretches)
        for (const std::size_t codes : {chunk_size / 2, chunk_size})
            for (std::size_t run = 0; run <= 140; ++run) {
                std::string input = "\xB1\xDB" + std::string(run, ' ');
                for (std::size_t n = 0; n < chunk_size / 2; ++n)
                    input += syllable;
                for (std::size_t n = 0; n < codes; ++n)
                    input += code;
                input += syllable + std::string(chunk_size - 2, 'x');
                ASSERT_TRUE(kernels_agree(input, {{input.size()}}))
                    << ::testing::PrintToString(code) << " x " << codes << " after " << run;
                const std::string repeated = input + input + input + input;
                ASSERT_TRUE(kernels_agree(repeated, {{repeated.size()}}))
                    << ::testing::PrintToString(code) << " x " << codes << " after " << run
                    << ", four times";
            }
}

// Every length of a block from a chunk short of where the segment walk may
// begin to a chunk past it, so that the walk's last segment, and the chunks
// and single tokens after it, end at every place.
TEST(KernelEdges, EveryBlockLengthAroundTheSegmentWalk) {
    Random random(1152);
    const std::string text =
        make_kernel_input(random, segment_size + ks_kernel_margin + chunk_size);
    for (std::size_t size = segment_size + ks_kernel_margin - chunk_size;
         size <= segment_size + ks_kernel_margin + chunk_size; ++size)
        ASSERT_TRUE(kernels_agree(text.substr(0, size), {{size}})) << "size " << size;
}

// A chunk of 32 syllables, then one of 32 Hanja codes, then a syllable: with
// the Hanja hidden, the group of the first chunk still ends before them, and
// the last syllable opens its own.
TEST(KernelEdges, HiddenHanjaChunkClosesTheGroupBeforeIt) {
    std::string input;
    std::string syllables;
    for (std::size_t n = 0; n < chunk_size / 2; ++n) {
        input += syllable;
        syllables += "ga";
    }
    for (std::size_t n = 0; n < chunk_size / 2; ++n)
        input += "\xCA\xA1";
    input += syllable + std::string(chunk_size - 2, 'x');
    const std::string expected =
        "\\hg{" + syllables + "}\\hg{ga}" + std::string(chunk_size - 2, 'x');
    for (const Kernel* kernel : kernels_that_run_here())
        EXPECT_EQ(convert_whole(input, Unmapped::hidden, *kernel), expected) << kernel->name;
}

TEST(KernelChoice, TheVariableNamesTheKernel) {
    ASSERT_EQ(built_kernels().front()->name, "portable");
    EXPECT_TRUE(best_kernel().runs_here());
    EXPECT_EQ(kernel_named(nullptr), &best_kernel());
    EXPECT_EQ(kernel_named(""), &best_kernel());
    for (const Kernel* kernel : built_kernels()) {
        const std::string name(kernel->name);
        EXPECT_EQ(kernel_named(name.c_str()), kernel->runs_here() ? kernel : nullptr) << name;
    }
    EXPECT_EQ(kernel_named("avx9000"), nullptr);
    EXPECT_EQ(kernel_named("-"), nullptr);
}

// The choice is made once: a later change of the variable changes nothing.
TEST(KernelChoice, ChosenOnceForTheRun) {
    const Kernel* const chosen = chosen_kernel();
    const KernelVariable unknown("avx9000");
    EXPECT_EQ(chosen_kernel(), chosen);
    EXPECT_EQ(&default_kernel(), chosen != nullptr ? chosen : &best_kernel());
}

// A run of the whole suite under HANFOLD_KERNEL tests that kernel: the name
// must be one that runs here, or the run would test another.
TEST(KernelChoice, ThisRunUsesTheNamedKernel) {
    const char* name = std::getenv(kernel_variable);
    if (name == nullptr || *name == '\0')
        GTEST_SKIP() << kernel_variable << " is not set: the default kernel, "
                     << best_kernel().name;
    ASSERT_NE(chosen_kernel(), nullptr) << name << " does not run here";
    EXPECT_EQ(chosen_kernel()->name, name);
}

TEST(KernelChoice, ProgramsRefuseAKernelThatDoesNotRunHere) {
    const KernelVariable unknown("avx9000");
    for (const auto run : {run_hanfold, run_uhanfold}) {
        const Outcome outcome = run({}, {.input = "abc"});
        EXPECT_EQ(outcome.exit_status, 1);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err.rfind(
                      "HANFOLD_KERNEL names no kernel that runs here; these do: portable", 0),
                  0U)
            << outcome.err;
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
        EXPECT_EQ(outcome.err.find("avx9000"), std::string::npos) << outcome.err;
    }
}

// Korean prose in UTF-8 with now and then a character that the chunk walks
// leave to the reader's step.
std::string make_utf8_prose(Random& random, std::size_t size) {
    static const char32_t others[] = {0x4F3D, 0x3131, 0x1100, 0x11A8, 0xE9, 0x1F600, 0xFEFF};
    std::string text;
    while (text.size() < size) {
        for (std::size_t n = 1 + random.below(6); n > 0; --n)
            text += utf8_syllable(random);
        if (random.below(10) == 0)
            text += utf8(one_of(random, others));
        text.append(random.below(3), ' ');
    }
    return text;
}

TEST(KernelChoice, ProgramsRunEveryKernelAlike) {
    Random random(3);
    const std::string input = make_kernel_input(random, 20000);
    const std::string utf8_input = make_utf8_prose(random, 20000);
    for (const auto policy : all_policies) {
        const std::string expected = reference_convert(input, policy);
        const std::string utf8_expected = reference_convert_utf8(utf8_input, policy);
        const std::string letters = policy_name(policy);
        const std::vector<std::string> args =
            letters == "none" ? std::vector<std::string>{} : std::vector{"-" + letters};
        for (const Kernel* kernel : kernels_that_run_here()) {
            const std::string name(kernel->name);
            const KernelVariable named(name.c_str());
            const Outcome outcome = run_hanfold(args, {.input = input});
            EXPECT_EQ(outcome.exit_status, 0) << name << " " << letters << ": " << outcome.err;
            EXPECT_TRUE(outcome.out == expected) << name << " " << letters;
            const Outcome utf8_outcome = run_uhanfold(args, {.input = utf8_input});
            EXPECT_EQ(utf8_outcome.exit_status, 0)
                << name << " " << letters << ": " << utf8_outcome.err;
            EXPECT_TRUE(utf8_outcome.out == utf8_expected) << "uhanfold " << name << " " << letters;
        }
    }
}

} // namespace
} // namespace hanfold::testing
