// SPDX-License-Identifier: MIT
// The one step of KS text: a token's id, and what it writes. Below both the
// reader and the kernels, which take every token they do not take in bulk
// through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tarnel_writer.hpp"
#include "token_table.hpp"

namespace hanfold {

// The token id of the two bytes at `token` (an ASCII byte is a token of its
// own whatever follows it); token[1] must be readable.
inline std::size_t ks_token_id(const unsigned char* token) {
    std::uint16_t pair;
    std::memcpy(&pair, token, sizeof pair);
    // Widened once: a 16-bit compare with an immediate stalls some decoders.
    return tables::ks_token_ids[pair];
}

// What a token writes: its output, or for an unmapped code the marker of its
// two bytes at `code`.
inline char* put_ks_token(TarnelWriter& writer, char* out, std::size_t id,
                          const unsigned char* code) {
    return id == tables::unmapped_id ? writer.put_unmapped_code(out, code[0], code[1])
                                     : writer.put_token(out, id);
}

// The one step for one token, at `token`: an ASCII byte, or the code of
// token[0] and token[1]. token[1] must be readable even for an ASCII byte.
inline char* convert_ks_token(TarnelWriter& writer, char* out, const unsigned char* token) {
    return put_ks_token(writer, out, ks_token_id(token), token);
}

} // namespace hanfold
