// SPDX-License-Identifier: MIT
// The input loop and the conversion of codes: Hangul groups, stray bytes,
// the end of input, the unmapped-code policies and blocks cut anywhere.
#include <gtest/gtest.h>

#include <string>

#include "conversion_cases.hpp"
#include "convert_helpers.hpp"
#include "every_kernel.hpp"
#include "reference.hpp"

namespace hanfold::testing {
namespace {

using namespace std::string_literals;

// Holds the KS converter to its expected output by two routes. The table below gives input, policy
// and hand-written result; the shared harness converts each entry in one piece, by the reference
// and in small blocks. The Blocks suite instead takes one long mixed text, checks its unsplit
// conversion against the reference, then uses that result as the yardstick for every way of
// cutting it. Entries holding a NUL need the s suffix, since a plain literal would end at the NUL
// when it becomes a std::string.
const ConversionCase cases[] = {
    {"empty input", "", Unmapped::marker, ""},
    {"ascii passes unchanged", "a[b]\\c{%}\n\0\x01\x7f"s, Unmapped::marker,
     "a[b]\\c{%}\n\0\x01\x7f"s},
    {"one group for a run of syllables", "\xC7\xD1\xB1\xDB ", Unmapped::marker, "\\hg{hangyr} "},
    {"jamo closes the group, next syllable opens one", "\xC7\xD1\xA4\xA1\xB1\xDB\n",
     Unmapped::marker, "\\hg{han}[k]\\hg{gyr}\n"},
    {"symbol opens no group", "\xA1\xA1\n", Unmapped::marker, "\x81\x40\n"},
    {"group closed at end of input", "\xC7\xD1\xA1\xA1\xC7\xD1", Unmapped::marker,
     "\\hg{han}\x81\x40\\hg{han}"},
    {"syllable at end of input", "\xC7\xD1", Unmapped::marker, "\\hg{han}"},
    {"unmapped marker inside syllables", "\xC7\xD1\xCA\xA1\xB1\xDB\n", Unmapped::marker,
     "\\hg{han}[0xcaa1]\\hg{gyr}\n"},
    {"geta inside syllables", "\xC7\xD1\xCA\xA1\xB1\xDB\n", Unmapped::geta,
     "\\hg{han}\x81\xAC\\hg{gyr}\n"},
    {"hidden unmapped still closes the group", "\xC7\xD1\xCA\xA1\xB1\xDB\n", Unmapped::hidden,
     "\\hg{han}\\hg{gyr}\n"},
    {"line feed taken as second byte", "\xC7\nA", Unmapped::marker, "[0xc70a]A"},
    {"NUL taken as second byte", "\xC7\0"s, Unmapped::marker, "[0xc700]"},
    {"lead byte at end of input", "\xC7", Unmapped::marker, "[0xc7ff]"},
    {"lead byte at end of input, geta", "\xC7", Unmapped::geta, "\x81\xAC"},
    {"lead byte at end of input, hidden", "\xC7", Unmapped::hidden, ""},
    {"lead byte at end of input after a syllable", "\xC7\xD1\xC7", Unmapped::marker,
     "\\hg{han}[0xc7ff]"},
    {"stray byte is not resynchronised", "\x80\xC7\xD1\n", Unmapped::marker, "[0x80c7][0xd10a]"},
    {"marker is lowercase hex", "\xFF\xFE\xCA\xFE", Unmapped::marker, "[0xfffe][0xcafe]"},
    {"the KS geta mark is a symbol, not unmapped", "\xA1\xEB", Unmapped::hidden, "\x81\xAC"},
    {"ascii byte ends the group before it", "\xC7\xD1 \xC7\xD1\tx", Unmapped::marker,
     "\\hg{han} \\hg{han}\tx"},
    {"syllable after unmapped at end", "\xCA\xA1\xC7\xD1", Unmapped::marker, "[0xcaa1]\\hg{han}"},
};

class ConvertCase : public ConversionCases<KsConverter, reference_convert> {};

// Block size 1 parts every lead from its second byte, so the converter must carry the lead over to
// its next call. Sizes past the input's length feed it in one block: a 7-byte case is cut at sizes
// 1 to 6 and goes in whole at 7 to 9.
HANFOLD_CONVERSION_CASE_TESTS(ConvertCase, cases);

// A text mixing every kind of code, ASCII runs longer and shorter than a word,
// and stray bytes: cut anywhere, in blocks of every small size and in uneven
// patterns, it converts as in one piece.
class Blocks : public KernelSuite {};

TEST_P(Blocks, SplitsAnywhereGiveTheSameOutput) {
    // The literal breaks after \xFF because the letters a to f would otherwise be read as more hex
    // digits of the escape. That FF then takes the a as its second byte, so the ASCII run starts
    // at b. The closing C7 has no second byte, which leaves it to finish().
    const std::string text =
        "plain ascii longer than one word\n"
        "\xC7\xD1\xB1\xDB\xC0\xCC \xBE\xC6\xA4\xA1\xA4\xFE\xA1\xA1\xAB\xBD\xCA\xA1x"
        "\xC7\xD1\xB1\xDB\x80\xC7\xD1\n\xFF"
        "abcdefghijklmnop\xB0\xA1qrstuvw\xC8\xFE\xC7";
    for (const auto policy : all_policies) {
        const std::string whole = convert_whole(text, policy, kernel());
        // Must hold before the loops below, which compare only with `whole`: a mistake made at
        // every block size alike would pass them.
        ASSERT_EQ(whole, reference_convert(text, policy)) << policy_name(policy);
        for (std::size_t block = 1; block <= text.size(); ++block)
            ASSERT_EQ(convert_in_blocks(text, policy, {block}, kernel()), whole)
                << "policy " << policy_name(policy) << ", block size " << block;
        // Sizes repeat in turn, so {3, 1, 1} cuts after bytes 3, 4, 5, 8, 9 and 10, mixing block
        // lengths within one conversion as the loop above can't.
        for (const auto& pattern : std::vector<std::vector<std::size_t>>{
                 {1, 2}, {3, 1, 1}, {7, 1, 8}, {2, 5, 3, 1}, {9, 1, 16, 1}})
            ASSERT_EQ(convert_in_blocks(text, policy, pattern, kernel()), whole)
                << policy_name(policy);
    }
}

HANFOLD_ON_EVERY_KERNEL(Blocks);

} // namespace
} // namespace hanfold::testing
