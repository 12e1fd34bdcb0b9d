// SPDX-License-Identifier: MIT
// The token tables as make_token_table writes them (token_table.inc), with
// proofs of what the kernels and the writer rely on. The tables' other
// invariants are checked where they are built, in make_token_table.cpp.
#include "token_table.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace hanfold::tables {

namespace {

#include "token_table.inc"

static_assert((std::endian::native == std::endian::little) ==
                  (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__),
              "the pairs' order is the one that pair_slot reads");

constexpr bool hanja_rows_unmapped() {
    for (unsigned lead = first_hanja_lead; lead <= last_hanja_lead; ++lead)
        for (unsigned second = 0xA1; second <= 0xFE; ++second)
            if (built_ks_token_ids[pair_slot(lead, second)] != unmapped_id)
                return false;
    return true;
}
static_assert(hanja_rows_unmapped(), "a kernel writes the markers of Hanja rows unlooked-up");

// Exactly the codes of these rows are syllables, so a kernel can tell one by
// its bytes alone.
constexpr bool hangul_rows_syllables() {
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
        for (unsigned second = 0; second <= 0xFF; ++second) {
            const bool in_rows = lead >= first_syllable_lead && lead <= last_syllable_lead &&
                                 second >= 0xA1 && second <= 0xFE;
            if (is_syllable_id(built_ks_token_ids[pair_slot(lead, second)]) != in_rows)
                return false;
        }
    }
    return true;
}
static_assert(hangul_rows_syllables(), "the kernels tell syllables by these rows");
static_assert(surrogate_id <= entry_id_mask && (token_id_count & takes_final) == 0);

constexpr bool outputs_fit() {
    for (std::size_t n = 0; n < 2 * std::size_t{unmapped_id}; ++n)
        if (built_outputs[n].length == 0 || built_outputs[n].length > sizeof built_outputs[n].text)
            return false;
    return true;
}
static_assert(outputs_fit(), "an edge and the longest value fit one store");

constexpr bool syllables_carry_group_end() {
    for (std::size_t n = 0; n < 2 * std::size_t{syllable_count}; ++n)
        if (built_outputs[n].length >= sizeof built_outputs[n].text ||
            built_outputs[n].text[built_outputs[n].length] != '}')
            return false;
    return true;
}
static_assert(syllables_carry_group_end(), "a syllable's text and the group's end fit one store");

} // namespace

const std::array<TokenId, 65536> ks_token_ids = built_ks_token_ids;
const std::array<TokenId, syllable_count> syllable_ids = built_syllable_ids;
const std::array<std::uint16_t, 65536> bmp_entries = built_bmp_entries;
const std::array<std::uint16_t, 65536> bmp_ks_codes = built_bmp_ks_codes;
const std::array<TokenOutput, 2 * token_id_count> token_outputs = built_outputs;

} // namespace hanfold::tables
