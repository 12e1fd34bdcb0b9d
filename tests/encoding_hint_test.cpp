// SPDX-License-Identifier: MIT
// The hint of uhanfold and hanunfold for input plainly in another encoding:
// the tally of high bytes, the choice of program, the sample of the input's
// head, and the programs' one line with their output and status unchanged.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "convert_helpers.hpp"
#include "encoding_hint.hpp"
#include "iconv_text.hpp"
#include "reference_unfold.hpp"
#include "run_process.hpp"

namespace hanfold::testing {
namespace {

// Shaped after the Korean Debian FAQ: prose, a question per paragraph, ASCII
// names and commands, a Hanja word and a few symbols.
const std::string faq_utf8 =
    "1장. 데비안 GNU/리눅스란 무엇입니까?\n"
    "\n"
    "1.1 데비안 GNU/리눅스는 무엇입니까?\n"
    "데비안 GNU/리눅스는 리눅스 커널과 GNU 도구로 이루어진 자유 운영 체제입니다. "
    "누구나 내려받아 쓰고, 고치고, 나눌 수 있습니다.\n"
    "\n"
    "1.2 어떤 컴퓨터에서 돌아갑니까?\n"
    "amd64, arm64, i386 등 여러 아키텍처에서 돌아갑니다. 자세한 것은 "
    "http://www.debian.org/ports/ 를 보십시오.\n"
    "\n"
    "1.3 꾸러미는 어떻게 설치합니까?\n"
    "apt-get install 꾸러미이름 명령을 쓰십시오. 관리자(root) 권한이 필요합니다. "
    "※ 설치하기 전에 apt-get update 로 목록을 새로 받으십시오.\n"
    "\n"
    "1.4 데비안의 이름은 어디에서 왔습니까?\n"
    "만든 사람 이안 머독(Ian Murdock)과 그의 아내 데브라의 이름을 합친 것입니다. "
    "「自由」로운 소프트웨어를 위한 약속, 사회 계약을 지킵니다.\n";

std::string euc_kr(const std::string& utf8) {
    const auto text = iconv_text(utf8, "UTF-8", "EUC-KR");
    return text ? *text : std::string();
}

HighByteTally tally(const std::string& text) {
    return tally_high_bytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::string hanfold_output(const std::string& ks) {
    return convert_whole<KsConverter>(ks, Unmapped::marker);
}

// Each count on a short text worked out by hand: 한 in EUC-KR, a lone
// second byte, 한 in UTF-8, an ideographic space and a kanji in Shift_JIS
// (0x81 0x40, 0x95 0x9C), and a lead at the end.
TEST(HighByteTally, CountsEachEncodingsBytes) {
    const auto counts = tally("\xC7\xD1"
                              "a\xED\x95\x9C\x81\x40\xFF");
    EXPECT_EQ(counts.high, 7U);
    EXPECT_EQ(counts.utf8, 3U);      // ED 95 9C
    EXPECT_EQ(counts.euc_kr, 2U);    // C7 D1
    EXPECT_EQ(counts.shift_jis, 3U); // 95 9C, and 81 of 81 40
}

struct HintCase {
    const char* name;
    std::string text;
    OtherProgram for_utf8_input;
    OtherProgram for_tarnel_input;
};

std::vector<HintCase> hint_cases() {
    const std::string faq_ks = euc_kr(faq_utf8);
    return {
        {"EucKrFaq", faq_ks, OtherProgram::hanfold, OtherProgram::hanfold},
        {"Utf8Faq", faq_utf8, OtherProgram::none, OtherProgram::uhanfold},
        {"HanfoldOutput", hanfold_output(faq_ks), OtherProgram::none, OtherProgram::none},
        {"Ascii", "plain text, no high byte at all\n", OtherProgram::none, OtherProgram::none},
        // Latin-1 accents stand alone among ASCII: no pairs of any kind.
        {"Latin1",
         "caf\xE9 cr\xE8me br\xFBl\xE9"
         "e, na\xEFve, \xE0 la carte, d\xE9j\xE0 vu\n",
         OtherProgram::none, OtherProgram::none},
        // Three EUC-KR syllables are too few to tell.
        {"FewHighBytes", euc_kr("한글 끝"), OtherProgram::none, OtherProgram::none},
        // Valid UTF-8 with a stray byte or two is still UTF-8.
        {"Utf8WithStrayBytes", faq_utf8 + "\xFF\xC7\n", OtherProgram::none, OtherProgram::uhanfold},
    };
}

class EncodingHint : public ::testing::TestWithParam<HintCase> {};

TEST_P(EncodingHint, NamesTheProgramForTheText) {
    const HintCase& the_case = GetParam();
    if (the_case.text.empty())
        GTEST_SKIP() << "iconv has no EUC-KR";
    const auto counts = tally(the_case.text);
    EXPECT_EQ(program_for_utf8_input(counts), the_case.for_utf8_input);
    EXPECT_EQ(program_for_tarnel_input(counts), the_case.for_tarnel_input);
}

INSTANTIATE_TEST_SUITE_P(Texts, EncodingHint, ::testing::ValuesIn(hint_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A converter that records what it is given.
struct RecordingConverter {
    std::string seen;
    char* convert(const char* in, std::size_t size, char* out) {
        seen.append(in, size);
        return out;
    }
    char* finish(char* out) { return out; }
};

// Every block passes through whole; the sample holds the input's head alone,
// so EUC-KR after 64 KiB of ASCII gives no hint.
TEST(InputSample, KeepsTheHeadAndPassesEveryBlock) {
    const std::string faq_ks = euc_kr(faq_utf8);
    if (faq_ks.empty())
        GTEST_SKIP() << "iconv has no EUC-KR";
    const std::string input = std::string(InputSample::sample_limit - 1, 'a') + "\xC7\xD1" + faq_ks;
    RecordingConverter recorder;
    static InputSample sample;
    SampledConverter sampled(recorder, sample);
    char out[1];
    for (std::size_t at = 0; at < input.size(); at += 4000)
        sampled.convert(input.data() + at, std::min<std::size_t>(4000, input.size() - at), out);
    EXPECT_EQ(recorder.seen, input);
    EXPECT_TRUE(sample.full());
    const auto counts = sample.tally();
    EXPECT_EQ(counts.high, 1U); // the lead of the syllable cut at the sample's end
    EXPECT_EQ(program_for_utf8_input(counts), OtherProgram::none);
}

// The programs: the one hint line, the output that the converter gives, and
// status 0; no line for the text each program reads, nor ever from hanfold.
TEST(EncodingHintProcess, UhanfoldGivenEucKr) {
    const std::string faq_ks = euc_kr(faq_utf8);
    if (faq_ks.empty())
        GTEST_SKIP() << "iconv has no EUC-KR";
    const auto outcome = run_uhanfold({}, {.input = faq_ks});
    EXPECT_EQ(outcome.err, "hint: the input looks like EUC-KR, not UTF-8; hanfold reads EUC-KR\n");
    EXPECT_EQ(outcome.out, convert_whole<Utf8Converter>(faq_ks, Unmapped::marker));
    EXPECT_EQ(outcome.exit_status, 0);

    const auto right = run_uhanfold({}, {.input = faq_utf8});
    EXPECT_EQ(right.err, "");
    EXPECT_EQ(right.exit_status, 0);
    const auto hanfold = run_hanfold({}, {.input = faq_utf8});
    EXPECT_EQ(hanfold.err, "");
    EXPECT_EQ(hanfold.exit_status, 0);
}

TEST(EncodingHintProcess, HanunfoldGivenUtf8OrEucKr) {
    const std::string faq_ks = euc_kr(faq_utf8);
    if (faq_ks.empty())
        GTEST_SKIP() << "iconv has no EUC-KR";
    struct {
        std::string input;
        std::string hint;
    } cases[] = {
        {faq_utf8, "hint: the input looks like UTF-8 text, not Tarnel TeX; uhanfold turns UTF-8 "
                   "into Tarnel TeX\n"},
        {faq_ks, "hint: the input looks like EUC-KR text, not Tarnel TeX; hanfold turns EUC-KR "
                 "into Tarnel TeX\n"},
    };
    for (const auto& [input, hint] : cases) {
        const auto outcome = run_program(HANUNFOLD_BINARY, {}, {.input = input});
        const Unfolded unfolded = unfold_whole(input);
        char count_line[96];
        std::snprintf(count_line, sizeof count_line,
                      "bad pairs or groups: %" PRIu64 ", the first at offset %" PRIu64 "\n",
                      unfolded.problems, unfolded.first_problem);
        EXPECT_EQ(outcome.err, hint + (unfolded.problems != 0 ? count_line : ""));
        EXPECT_EQ(outcome.out, unfolded.text);
        EXPECT_EQ(outcome.exit_status, 0);
    }
    const auto right = run_program(HANUNFOLD_BINARY, {}, {.input = hanfold_output(faq_ks)});
    EXPECT_EQ(right.err, "");
    EXPECT_EQ(right.out, faq_utf8);
    EXPECT_EQ(right.exit_status, 0);
}

} // namespace
} // namespace hanfold::testing
