// make_tex_fixtures DIR: writes the texts that the typesetting tests feed
// through hanfold or uhanfold, each with what its PDF must read back as:
//   every-code.ks / .expected: every syllable of the Hangul block, every
//     mapped symbol and kana, every jamo, unmapped codes and prose, in KS;
//   all-syllables.txt / .expected: all 11,172 modern syllables, in UTF-8.
// An expected text holds what the author typed, with jamo and unmapped codes
// as the filter writes them; the test compares it without white space.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "ks_unicode.hpp"
#include "letters.hpp"
#include "token_table.hpp"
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

} // namespace

int main(int argc, char** argv) {
    using namespace hanfold::tables;
    using hanfold::testing::utf8;
    if (argc != 2) {
        std::fputs("usage: make_tex_fixtures DIR\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    const std::string prose =
        "Plain prose, in Latin letters and digits 0123456789 (as in 1994).\n\n";
    std::string ks = prose;
    std::string expected = prose;
    // The Hangul block as one unbroken run, which must still break into lines.
    for (std::size_t n = 0; n < ks_syllable_count; ++n) {
        const auto code =
            static_cast<unsigned>((hangul_lead_first + n / 94) << 8 | (0xA1 + n % 94));
        ks += ks_bytes(code);
        expected += utf8(ks_syllable_scalar(n));
    }
    ks += "\n\n";
    expected += "\n";
    // Every mapped symbol and kana, apart, then every jamo and some unmapped
    // codes, as the filter writes them.
    std::size_t column = 0;
    for (const auto& pair : ks_unicode_pairs) {
        const TokenId id = ks_token_ids[pair_slot(pair.ks >> 8, pair.ks & 0xFFU)];
        if (id < first_symbol_id || id >= first_ascii_id)
            continue;
        ks += ks_bytes(pair.ks) + (++column % 24 == 0 ? "\n" : " ");
        if (id >= first_jamo_id)
            expected += std::string(token_text(id)) + " "; // jamo
        else if (pair.ks != 0xA1A1 && pair.ks != 0xA1A9)   // prints as a space, and as nothing
            expected += utf8(pair.scalar) + " ";
    }
    for (const unsigned code : {0xCAA1U, 0xA5C1U, 0xA8E7U}) {
        char marker[16];
        std::snprintf(marker, sizeof marker, "[0x%04x]", code);
        ks += ks_bytes(code) + " ";
        expected += std::string(marker) + " ";
    }
    ks += "\n\n" + prose;
    expected += "\n" + prose;

    std::string all;
    std::string all_expected;
    for (std::size_t s = 0; s < syllable_count; ++s) {
        all += utf8(first_syllable + static_cast<char32_t>(s));
        if (s % 1000 == 999)
            all += "\n";
    }
    all += "\n";
    all_expected = all;

    return write(dir + "/every-code.ks", ks) && write(dir + "/every-code.expected", expected) &&
                   write(dir + "/all-syllables.txt", all) &&
                   write(dir + "/all-syllables.expected", all_expected)
               ? 0
               : 1;
}
