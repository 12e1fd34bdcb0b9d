// SPDX-License-Identifier: MIT
// make_hanfold_tables: writes hanfold-tables.lua, what the LuaLaTeX package
// needs to read Tarnel text back, from the tables that hanfold and hanunfold
// read: the three letter tables that spell syllable codes, the jamo
// transliterations, the character of every Shift_JIS pair (hanfold's own
// pairs as the KS characters they stand for, the rest of JIS X 0208 as
// themselves), and the scalar of every KS code, which markers name.
// Usage: make_hanfold_tables OUTPUT.lua
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <string_view>

#include "ks_unicode.hpp"
#include "token_table.hpp"
#include "unfold_tables.hpp"

namespace {

template <typename List>
void put_list(const char* name, const List& list) {
    std::printf("    %s = {", name);
    for (std::size_t n = 0; n < list.size(); ++n)
        std::printf("%s\"%.*s\"", n == 0 ? "" : ", ", static_cast<int>(list[n].size()),
                    list[n].data());
    std::printf("},\n");
}

// The scalar of a character's UTF-8.
std::uint32_t scalar_of(const hanfold::tables::Utf8Text& text) {
    const auto byte = [&](std::size_t n) {
        return static_cast<unsigned char>(text.bytes[n]);
    };
    switch (text.length & hanfold::tables::utf8_length_mask) {
    case 1:
        return byte(0);
    case 2:
        return (byte(0) & 0x1FU) << 6 | (byte(1) & 0x3FU);
    default:
        return (byte(0) & 0x0FU) << 12 | (byte(1) & 0x3FU) << 6 | (byte(2) & 0x3FU);
    }
}

} // namespace

int main(int argc, char** argv) {
    using namespace hanfold::tables;
    if (argc != 2 || std::freopen(argv[1], "w", stdout) == nullptr) {
        std::fputs("usage: make_hanfold_tables OUTPUT.lua\n", stderr);
        return 2;
    }
    // Every Shift_JIS pair that stands for a character: hanfold's own pairs as
    // the KS characters they stand for, the rest of JIS X 0208 as themselves.
    // hanunfold reads pairs from the same table.
    std::map<unsigned, std::uint32_t> sjis;
    for (unsigned first = 0x80; first <= 0xFF; ++first)
        for (unsigned second = 0; second <= 0xFF; ++second) {
            const Utf8Text& text = sjis_pair_texts[sjis_pair_slot(first, second)];
            if ((text.length & not_a_character) == 0)
                sjis.emplace(first << 8 | second, scalar_of(text));
        }
    std::printf("-- Generated at build time by make_hanfold_tables from hanfold's tables;\n"
                "-- do not edit.\nreturn {\n");
    put_list("initial_letters", initial_letters);
    put_list("medial_letters", medial_letters);
    put_list("final_letters", final_letters);
    put_list("jamo_values", jamo_values);
    std::printf("    -- Shift_JIS code = Unicode scalar of the character it stands for\n"
                "    sjis = {\n");
    for (const auto& [code, scalar] : sjis)
        std::printf("        [0x%04X] = 0x%04X,\n", code, static_cast<unsigned>(scalar));
    std::printf("    },\n"
                "    -- KS code = Unicode scalar, for all %zu codes of KS C 5601\n"
                "    ks = {\n",
                std::size(ks_unicode_pairs));
    for (unsigned lead = 0xA1; lead <= 0xFE; ++lead)
        for (unsigned second = 0xA1; second <= 0xFE; ++second)
            if (const unsigned scalar = ks_scalars[ks_slot(lead, second)]; scalar != 0)
                std::printf("        [0x%04X] = 0x%04X,\n", lead << 8 | second, scalar);
    std::printf("    },\n}\n");
    return std::fflush(stdout) == 0 ? 0 : 1;
}
