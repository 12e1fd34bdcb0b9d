// make_tex_fixtures DIR: writes the texts that the typesetting tests feed
// through hanfold or uhanfold, each with what its PDF must read back as:
//   every-code.ks: all 8,227 characters of KS C 5601 and prose, in KS;
//   every-code.expected: its text read back with jamo as letters and
//     markers as their characters; every-code-kept.expected: the same with
//     jamo=brackets and markers=keep (transliterations and markers as hanfold
//     writes them);
//   all-syllables.txt / .expected: all 11,172 modern syllables and some
//     characters that KS C 5601 lacks, in UTF-8;
//   group-runs.tex: Tarnel text of runs of groups and of markers, for
//     hanunfold and the package's rewrite to read alike.
// An expected text holds what the author typed; the test compares it without
// white space. What no PDF of these fonts gives back is left out: the soft
// hyphen (A1A9) prints as nothing, the ideographic space (A1A1) as a blank,
// and no font has the circled KOREAN STANDARD SYMBOL (A2E8), which reads back
// as U+FFFD.
// make_tex_fixtures --ks: UTF-8 on standard input to KS C 5601 on standard
// output, for test documents written in UTF-8.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "group_runs.hpp"
#include "ks_unicode.hpp"
#include "letters.hpp"
#include "token_table.hpp"
#include "token_text.hpp"
#include "utf8_encode.hpp"

namespace {

std::string ks_bytes(unsigned code) {
    return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

bool write(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    return static_cast<bool>(file);
}

// UTF-8 text to KS C 5601; 1 on a character that KS C 5601 lacks.
int to_ks() {
    using namespace hanfold::tables;
    std::map<char32_t, unsigned> ks;
    for (const auto& pair : ks_unicode_pairs)
        ks.emplace(pair.scalar, pair.ks);
    const std::string text{std::istreambuf_iterator<char>(std::cin), {}};
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            out += text[at++];
            continue;
        }
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        char32_t c = lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && at + k < text.size(); ++k)
            c = c << 6 | (static_cast<unsigned char>(text[at + k]) & 0x3F);
        const auto found = ks.find(c);
        if (found == ks.end()) {
            std::fprintf(stderr, "make_tex_fixtures: U+%04X is not in KS C 5601\n",
                         static_cast<unsigned>(c));
            return 1;
        }
        out += ks_bytes(found->second);
        at += length;
    }
    std::cout << out;
    return std::cout.flush() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    using namespace hanfold::tables;
    using hanfold::testing::token_text;
    using hanfold::testing::utf8;
    if (argc == 2 && std::string(argv[1]) == "--ks")
        return to_ks();
    if (argc != 2) {
        std::fputs("usage: make_tex_fixtures DIR | make_tex_fixtures --ks\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    const std::string prose =
        "Plain prose, in Latin letters and digits 0123456789 (as in 1994).\n\n";
    std::string ks = prose;
    std::string expected = prose;
    std::string kept = prose;
    // The Hangul block as one unbroken run, which must still break into lines.
    for (std::size_t n = 0; n < ks_syllable_count; ++n) {
        const auto code =
            static_cast<unsigned>((first_syllable_lead + n / 94) << 8 | (0xA1 + n % 94));
        ks += ks_bytes(code);
        expected += utf8(ks_syllable_scalar(n));
    }
    kept += expected.substr(prose.size());
    ks += "\n\n";
    expected += "\n";
    kept += "\n";
    // Every other character, apart, in the order of its code.
    std::vector<KsUnicodePair> pairs(std::begin(ks_unicode_pairs), std::end(ks_unicode_pairs));
    std::sort(pairs.begin(), pairs.end(),
              [](const KsUnicodePair& a, const KsUnicodePair& b) { return a.ks < b.ks; });
    std::size_t column = 0;
    for (const auto& pair : pairs) {
        const TokenId id = ks_token_ids[pair_slot(pair.ks >> 8, pair.ks & 0xFFU)];
        if (is_syllable_id(id))
            continue;
        ks += ks_bytes(pair.ks) + (++column % 24 == 0 ? "\n" : " ");
        if (pair.ks == 0xA1A1 || pair.ks == 0xA1A9)
            continue;
        expected += utf8(pair.ks == 0xA2E8 ? 0xFFFD : pair.scalar) + " ";
        if (id >= first_jamo_id && id < first_ascii_id) {
            kept += std::string(token_text(id)) + " ";
        } else if (id >= first_symbol_id && id < first_ascii_id) {
            kept += utf8(pair.scalar) + " ";
        } else {
            char marker[16];
            std::snprintf(marker, sizeof marker, "[0x%04x]", pair.ks);
            kept += std::string(marker) + " ";
        }
    }
    ks += "\n\n" + prose;
    expected += "\n" + prose;
    kept += "\n" + prose;

    std::string all;
    for (std::size_t s = 0; s < syllable_count; ++s) {
        all += utf8(first_syllable + static_cast<char32_t>(s));
        if (s % 1000 == 999)
            all += "\n";
    }
    // Characters that KS C 5601 lacks, which uhanfold writes as [U+XXXX].
    all += "\n" + utf8({0x2022, ' ', 0x2013, ' ', 0xF6, ' ', 0xE9, ' ', 0xDF, ' ', 0x142}) + "\n";

    hanfold::testing::Random random(6464);
    const std::string group_runs = hanfold::testing::group_runs_text(random, 400) +
                                   hanfold::testing::marker_runs_text(random, 200);

    return write(dir + "/every-code.ks", ks) && write(dir + "/every-code.expected", expected) &&
                   write(dir + "/every-code-kept.expected", kept) &&
                   write(dir + "/all-syllables.txt", all) &&
                   write(dir + "/all-syllables.expected", all) &&
                   write(dir + "/group-runs.tex", group_runs)
               ? 0
               : 1;
}
