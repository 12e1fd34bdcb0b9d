// The conversion of KS C 5601 text, block by block.
//
// Text is fed in blocks of any size; a lead byte that ends one block takes the
// first byte of the next as its second half, so the output never depends on
// where the blocks were cut. The converter writes into a buffer the caller
// provides and owns no memory of its own.
#pragma once

#include <cstddef>

namespace hanfold {

// How codes that no table holds are shown.
struct UnmappedPolicy {
    bool show_unmapped = true;      // cleared by option x; wins over geta
    bool geta_for_unmapped = false; // set by option i
};

// The table value of a KS code (lead byte, second byte, NUL), or null.
const char* find_syllable(const char* key);
const char* find_symbol(const char* key);

class Converter {
public:
    explicit Converter(UnmappedPolicy policy) : policy_(policy) {}

    // Room that convert() may need for an input of `size` bytes: at most 7
    // output bytes per input byte ("}" and a 13-character jamo for a 2-byte
    // code), a code left over from the previous block, and the slack of the
    // 16-byte stores.
    static constexpr std::size_t max_output(std::size_t size) { return 7 * size + 32; }
    static constexpr std::size_t max_finish_output = 32;

    // Converts `size` bytes of input; `out` must have max_output(size) bytes of
    // room. Returns the end of what was written.
    char* convert(const char* in, std::size_t size, char* out);

    // Ends the input: a lead byte still waiting takes 0xFF as its second half,
    // and an open Hangul group is closed. `out` needs max_finish_output bytes.
    char* finish(char* out);

private:
    char* convert_pair(char* out, unsigned lead, unsigned second);
    char* end_run(char* out);   // the end of a run of codes
    char* end_group(char* out); // closes an open Hangul group

    UnmappedPolicy policy_;
    bool in_hangul_group_ = false; // "\hg{" written, its "}" not yet
    bool in_double_run_ = false;   // the last byte read began a code
    bool has_pending_lead_ = false;
    unsigned char pending_lead_ = 0;
};

} // namespace hanfold
