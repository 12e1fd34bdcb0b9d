// The reader of KS C 5601 text in EUC form. A byte below 0x80 is an ASCII
// token; a byte of 0x80 or more takes the byte after it, whatever that is, as
// the second half of a code. A lead byte that ends a block waits for the
// first byte of the next, and at the end of input takes 0xFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "converter.hpp"
#include "kernels/kernel.hpp"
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

class KsReader {
public:
    // The reader runs the chosen kernel, or the one given.
    KsReader() : kernel_(default_kernel().ks) {}
    explicit KsReader(const Kernel& kernel) : kernel_(kernel.ks) {}

    char* read(const unsigned char* in, std::size_t size, char* out, TarnelWriter& writer);
    char* finish(char* out, TarnelWriter& writer);

private:
    KsKernel kernel_;
    // The lead byte of a code that the end of a block cut in two, or 0: a
    // lead byte is never below 0x80.
    unsigned char pending_lead_ = 0;
};

using KsConverter = Converter<KsReader>;

} // namespace hanfold
