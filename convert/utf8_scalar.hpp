// SPDX-License-Identifier: MIT
// The step of UTF-8 text that the reader and its chunk walks share: a
// character whose output needs no state beyond the writer's.
#pragma once

#include <cstdint>

#include "tarnel_writer.hpp"
#include "token_table.hpp"

namespace hanfold {

// A BMP character that is a plain token (a syllable, a KS symbol, kana or
// jamo, ASCII) or a KS code that no table holds: its output written, and
// `takes_final` set to whether a final jamo would join it. Null, with nothing
// written, for any other (a conjoining jamo, a surrogate, a character that
// KS C 5601 lacks), which takes the reader's whole step.
inline char* put_mapped_scalar(TarnelWriter& writer, char* out, char32_t scalar,
                               bool& takes_final) {
    const std::uint16_t entry = tables::bmp_entries[scalar];
    const std::size_t id = entry & tables::entry_id_mask;
    // Nearly every character of a text: kept in line in the walks' loops.
    if (id < tables::unmapped_id) [[likely]] {
        out = writer.put_token(out, id);
    } else if (id == tables::unmapped_id) {
        const unsigned code = tables::bmp_ks_codes[scalar];
        out = writer.put_unmapped_code(out, code >> 8, code & 0xFFU);
    } else {
        return nullptr;
    }
    takes_final = (entry & tables::takes_final) != 0;
    return out;
}

} // namespace hanfold
