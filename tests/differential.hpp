// SPDX-License-Identifier: MIT
// The differential harness of every reader and kernel: a reader's conversion
// of an input, under its options and in given blocks, held against a
// reference that reads one byte at a time; and rounds of inputs from a
// generator, each under options drawn from a list or under all of them, fed
// in blocks drawn at random. A round draws everything from one seeded
// generator, so that a failure names the round that makes it again.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert_helpers.hpp"
#include "kernels/kernel.hpp"
#include "random.hpp"
#include "random_texts.hpp"
#include "reference.hpp"

namespace hanfold::testing {

// What one reader is held against: its conversion of an input in given
// blocks under given options, the reference's conversion of the whole input,
// the options it runs under and their names. A reader whose result is more
// than its text (counts of problems, say) names that result's type.
template <typename Options, typename Result = std::string>
struct ReaderUnderTest {
    std::function<Result(std::string_view input, Options options,
                         const std::vector<std::size_t>& blocks)>
        convert;
    std::function<Result(std::string_view input, Options options)> reference;
    std::span<const Options> options;
    std::function<std::string(Options options)> name;
};

// The KS and UTF-8 converters of `kernel`, under the three unmapped-code
// policies, against their references.
inline ReaderUnderTest<Unmapped> ks_reader_of(const Kernel& kernel) {
    return {
        [&kernel](std::string_view input, Unmapped policy, const std::vector<std::size_t>& blocks) {
            return convert_in_blocks<KsConverter>(input, policy, blocks, kernel);
        },
        reference_convert, all_policies, policy_name};
}

inline ReaderUnderTest<Unmapped> utf8_reader_of(const Kernel& kernel) {
    return {
        [&kernel](std::string_view input, Unmapped policy, const std::vector<std::size_t>& blocks) {
            return convert_in_blocks<Utf8Converter>(input, policy, blocks, kernel);
        },
        reference_convert_utf8, all_policies, policy_name};
}

// The sizes a reader's input is cut at, taken in turn and repeated.
using BlockSizes = std::vector<std::size_t>;
// The whole input in one block.
inline const BlockSizes whole_input = {std::numeric_limits<std::size_t>::max()};

// Block sizes of a common mix: 1 to `most_blocks` of them, each one in
// `small_one_in` from 1 to `small_most`, the others from `large_least` to
// `large_least + large_span - 1`.
struct BlockMix {
    std::size_t most_blocks;
    std::size_t small_one_in;
    std::size_t small_most;
    std::size_t large_least;
    std::size_t large_span;

    BlockSizes operator()(Random& random) const {
        BlockSizes blocks(1 + random.below(most_blocks));
        for (auto& block : blocks)
            block = random.below(small_one_in) == 0 ? 1 + random.below(small_most)
                                                    : large_least + random.below(large_span);
        return blocks;
    }
};

// What a failure shows of a result: its text from where it first differs
// from the other's, and the counts of a result that has them.
inline std::string shown_against(const std::string& text, const std::string& other) {
    std::size_t at = 0;
    while (at < text.size() && at < other.size() && text[at] == other[at])
        ++at;
    const std::size_t from = at < 40 ? 0 : at - 40;
    return "byte " + std::to_string(at) + " of " + std::to_string(text.size()) + ", from byte " +
           std::to_string(from) + ": " + ::testing::PrintToString(text.substr(from, 120));
}
template <typename Result>
std::string shown_against(const Result& result, const Result& other) {
    if constexpr (requires { result.text, result.problems, result.first_problem; })
        return shown_against(result.text, other.text) + ", " + std::to_string(result.problems) +
               " problems, the first at " + std::to_string(result.first_problem);
    else
        return ::testing::PrintToString(result);
}

inline std::string shown(const BlockSizes& blocks) {
    return blocks == whole_input ? "the whole input"
                                 : "blocks of " + ::testing::PrintToString(blocks);
}

// Under `options`, the reader's conversion of `input` in each feed equals
// the reference's.
template <typename Options, typename Result>
::testing::AssertionResult agrees(const ReaderUnderTest<Options, Result>& reader,
                                  std::string_view input, Options options,
                                  const std::vector<BlockSizes>& feeds = {whole_input}) {
    const Result expected = reader.reference(input, options);
    for (const BlockSizes& blocks : feeds) {
        const Result result = reader.convert(input, options, blocks);
        if (result != expected)
            return ::testing::AssertionFailure()
                   << "options " << reader.name(options) << ", " << shown(blocks)
                   << ": differs from the reference at " << shown_against(result, expected)
                   << "\n  the reference: " << shown_against(expected, result);
    }
    return ::testing::AssertionSuccess();
}

// The same under every set of options of the reader.
template <typename Options, typename Result>
::testing::AssertionResult
agrees_under_every_option(const ReaderUnderTest<Options, Result>& reader, std::string_view input,
                          const std::vector<BlockSizes>& feeds = {whole_input}) {
    for (const Options options : reader.options)
        if (auto result = agrees(reader, input, options, feeds); !result)
            return result;
    return ::testing::AssertionSuccess();
}

// The rounds of one test.
struct Rounds {
    std::uint64_t seed;
    int count;
    // The input of round n.
    std::function<std::string(Random& random, int round)> input;
    // The blocks drawn for a round, under each set of options it runs.
    std::function<BlockSizes(Random& random)> blocks;
    // A round runs under one set of options drawn from the reader's, or
    // under every one of them in turn.
    bool every_option = false;
    // Feeds that every round takes before its drawn blocks.
    std::vector<BlockSizes> fixed_feeds = {};
};

// Each round's conversion equals the reference's; the first that does not
// fails the test with its round, options and blocks. A round draws its
// input, then its options (when it runs one set), then its blocks.
template <typename Options, typename Result>
void expect_rounds_agree(const ReaderUnderTest<Options, Result>& reader, const Rounds& rounds) {
    Random random(rounds.seed);
    const auto run = [&](std::string_view input, Options options) {
        std::vector<BlockSizes> feeds = rounds.fixed_feeds;
        feeds.push_back(rounds.blocks(random));
        return agrees(reader, input, options, feeds);
    };
    const int count = rounds_run_here(rounds.count);
    for (int round = 0; round < count; ++round) {
        const std::string input = rounds.input(random, round);
        if (!rounds.every_option) {
            const Options options = one_of(random, reader.options);
            ASSERT_TRUE(run(input, options)) << "round " << round;
            continue;
        }
        for (const Options options : reader.options)
            ASSERT_TRUE(run(input, options)) << "round " << round;
    }
}

} // namespace hanfold::testing
