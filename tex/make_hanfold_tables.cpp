// make_hanfold_tables: writes hanfold-tables.lua, what the LuaLaTeX package
// needs to read hanfold's output back, from hanfold's own tables: the three
// letter tables that spell syllable codes, the jamo transliterations, and
// for every Shift_JIS code that hanfold writes the Unicode scalar of the KS
// character it stands for (the inverse of the symbols and kana groups), and
// the scalar of every KS code, which unmapped-code markers name.
// Usage: make_hanfold_tables OUTPUT.lua
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <string_view>

#include "ks_unicode.hpp"
#include "token_table.hpp"

namespace {

template <typename List>
void put_list(const char* name, const List& list) {
    std::printf("    %s = {", name);
    for (std::size_t n = 0; n < list.size(); ++n)
        std::printf("%s\"%.*s\"", n == 0 ? "" : ", ", static_cast<int>(list[n].size()),
                    list[n].data());
    std::printf("},\n");
}

} // namespace

int main(int argc, char** argv) {
    using namespace hanfold::tables;
    if (argc != 2 || std::freopen(argv[1], "w", stdout) == nullptr) {
        std::fputs("usage: make_hanfold_tables OUTPUT.lua\n", stderr);
        return 2;
    }
    // Shift_JIS code -> the scalar of the KS character that writes it.
    std::map<unsigned, std::uint32_t> sjis;
    for (const auto& pair : ks_unicode_pairs) {
        const TokenId id = ks_token_ids[pair_slot(pair.ks >> 8, pair.ks & 0xFFU)];
        if (id < first_symbol_id || id >= first_jamo_id)
            continue;
        const std::string_view text = token_text(id);
        const unsigned code =
            static_cast<unsigned char>(text[0]) << 8 | static_cast<unsigned char>(text[1]);
        if (text.size() != 2 || !sjis.emplace(code, pair.scalar).second) {
            std::fprintf(stderr, "make_hanfold_tables: Shift_JIS %04X is not one-to-one\n", code);
            return 1;
        }
    }
    if (sjis.size() != symbols_group_rows + kana_group_rows) {
        std::fprintf(stderr, "make_hanfold_tables: %zu Shift_JIS codes, not %zu\n", sjis.size(),
                     symbols_group_rows + kana_group_rows);
        return 1;
    }
    std::printf("-- Generated at build time by make_hanfold_tables from hanfold's tables;\n"
                "-- do not edit.\nreturn {\n");
    put_list("initial_letters", initial_letters);
    put_list("medial_letters", medial_letters);
    put_list("final_letters", final_letters);
    put_list("jamo_values", jamo_values);
    std::printf("    -- Shift_JIS code = Unicode scalar of the KS character it stands for\n"
                "    sjis = {\n");
    for (const auto& [code, scalar] : sjis)
        std::printf("        [0x%04X] = 0x%04X,\n", code, static_cast<unsigned>(scalar));
    std::printf("    },\n"
                "    -- KS code = Unicode scalar, for all %zu codes of KS C 5601\n"
                "    ks = {\n",
                std::size(ks_unicode_pairs));
    std::map<unsigned, std::uint32_t> ks;
    for (const auto& pair : ks_unicode_pairs)
        ks.emplace(pair.ks, pair.scalar);
    for (const auto& [code, scalar] : ks)
        std::printf("        [0x%04X] = 0x%04X,\n", code, static_cast<unsigned>(scalar));
    std::printf("    },\n}\n");
    return std::fflush(stdout) == 0 ? 0 : 1;
}
