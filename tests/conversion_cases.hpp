// SPDX-License-Identifier: MIT
// The harness of the conversion case tables: each case converted whole, by
// the reference, and in blocks of every size from 1 to 9 bytes, through
// every kernel that runs here.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>

#include "convert_helpers.hpp"

namespace hanfold::testing {

struct ConversionCase {
    const char* name;
    std::string input;
    Unmapped policy;
    std::string expected;
};

template <typename Conversion, std::string (*reference)(std::string_view, Unmapped)>
class ConversionCases : public ::testing::TestWithParam<std::tuple<ConversionCase, const Kernel*>> {
protected:
    static const ConversionCase& the_case() { return std::get<0>(GetParam()); }
    static const Kernel& kernel() { return *std::get<1>(GetParam()); }

    static void expect_whole() {
        EXPECT_EQ(convert_whole<Conversion>(the_case().input, the_case().policy, kernel()),
                  the_case().expected);
    }
    static void expect_reference() {
        EXPECT_EQ(reference(the_case().input, the_case().policy), the_case().expected);
    }
    static void expect_every_block_size() {
        for (std::size_t block = 1; block <= 9; ++block)
            EXPECT_EQ(convert_in_blocks<Conversion>(the_case().input, the_case().policy, {block},
                                                    kernel()),
                      the_case().expected)
                << "block size " << block;
    }
};

// A case's name with everything but letters and digits made '_', and its
// kernel's.
inline std::string
case_test_name(const ::testing::TestParamInfo<std::tuple<ConversionCase, const Kernel*>>& info) {
    std::string name;
    for (const char c : std::string(std::get<0>(info.param).name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name + "_" + std::string(std::get<1>(info.param)->name);
}

} // namespace hanfold::testing

// The three tests of a case table, as Suite.WholeInput, Suite.ReferenceAgrees
// and Suite.EveryBlockSize under the prefix Cases, each case under every
// kernel that runs here.
#define HANFOLD_CONVERSION_CASE_TESTS(Suite, table)                                                \
    TEST_P(Suite, WholeInput) {                                                                    \
        expect_whole();                                                                            \
    }                                                                                              \
    TEST_P(Suite, ReferenceAgrees) {                                                               \
        expect_reference();                                                                        \
    }                                                                                              \
    TEST_P(Suite, EveryBlockSize) {                                                                \
        expect_every_block_size();                                                                 \
    }                                                                                              \
    INSTANTIATE_TEST_SUITE_P(Cases, Suite,                                                         \
                             ::testing::Combine(::testing::ValuesIn(table),                        \
                                                ::testing::ValuesIn(kernels_that_run_here())),     \
                             case_test_name)
