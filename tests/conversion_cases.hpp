// The harness of the conversion case tables: each case converted whole, by
// the reference, and in blocks of every size from 1 to 9 bytes.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

#include "convert_helpers.hpp"

namespace hanfold::testing {

struct ConversionCase {
    const char* name;
    std::string input;
    Unmapped policy;
    std::string expected;
};

template <typename Conversion, std::string (*reference)(std::string_view, Unmapped)>
class ConversionCases : public ::testing::TestWithParam<ConversionCase> {
protected:
    static void expect_whole() {
        EXPECT_EQ(convert_whole<Conversion>(GetParam().input, GetParam().policy),
                  GetParam().expected);
    }
    static void expect_reference() {
        EXPECT_EQ(reference(GetParam().input, GetParam().policy), GetParam().expected);
    }
    static void expect_every_block_size() {
        for (std::size_t block = 1; block <= 9; ++block)
            EXPECT_EQ(convert_in_blocks<Conversion>(GetParam().input, GetParam().policy, {block}),
                      GetParam().expected)
                << "block size " << block;
    }
};

// A case's name with everything but letters and digits made '_'.
inline std::string case_test_name(const ::testing::TestParamInfo<ConversionCase>& info) {
    std::string name;
    for (const char c : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

} // namespace hanfold::testing

// The three tests of a case table, as Suite.WholeInput, Suite.ReferenceAgrees
// and Suite.EveryBlockSize under the prefix Cases.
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
    INSTANTIATE_TEST_SUITE_P(Cases, Suite, ::testing::ValuesIn(table), case_test_name)
