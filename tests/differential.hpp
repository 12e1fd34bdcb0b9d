// SPDX-License-Identifier: MIT
// The differential harness of every reader and kernel: rounds of inputs
// from a generator, each under options drawn from a list, fed in blocks drawn
// at random, and held against a reference that reads one byte at a time.
// A round draws its input, then its options, then its blocks, from one
// seeded generator, so that a failure names the round that makes it again.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert_helpers.hpp"
#include "kernels/kernel.hpp"
#include "random.hpp"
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

// Block sizes of a common mix: 1 to `most_blocks` of them, each one in
// `small_one_in` from 1 to `small_most`, the others from `large_least` to
// `large_least + large_span - 1`.
struct BlockMix {
    std::size_t most_blocks;
    std::size_t small_one_in;
    std::size_t small_most;
    std::size_t large_least;
    std::size_t large_span;

    std::vector<std::size_t> operator()(Random& random) const {
        std::vector<std::size_t> blocks(1 + random.below(most_blocks));
        for (auto& block : blocks)
            block = random.below(small_one_in) == 0 ? 1 + random.below(small_most)
                                                    : large_least + random.below(large_span);
        return blocks;
    }
};

// The rounds of one test.
struct Rounds {
    std::uint64_t seed;
    int count;
    // The input of round n.
    std::function<std::string(Random& random, int round)> input;
    std::function<std::vector<std::size_t>(Random& random)> blocks;
};

// Each round's conversion equals the reference's; the first that does not
// fails the test with its round and options.
template <typename Options, typename Result>
void expect_rounds_agree(const ReaderUnderTest<Options, Result>& reader, const Rounds& rounds) {
    Random random(rounds.seed);
    const int count = rounds_run_here(rounds.count);
    for (int round = 0; round < count; ++round) {
        const std::string input = rounds.input(random, round);
        const Options options = reader.options[random.below(reader.options.size())];
        const std::vector<std::size_t> blocks = rounds.blocks(random);
        ASSERT_EQ(reader.convert(input, options, blocks), reader.reference(input, options))
            << "round " << round << ", options " << reader.name(options);
    }
}

} // namespace hanfold::testing
