// SPDX-License-Identifier: MIT
// The reader of UTF-8 text. Well-formed sequences are characters, by
// Unicode's definition; every other byte is unmapped on its own, and reading
// starts afresh at the byte after it. Conjoining jamo compose as Unicode's
// Hangul composition does: an initial and a medial make a syllable, and a
// final joins a syllable that has none. A character that KS C 5601 has is
// written as its KS code is; any other is unmapped. A byte order mark at the
// very start is dropped.
//
// A sequence cut at the end of a block, and an initial that waits for its
// medial, carry over to the next block.
#pragma once

#include <cstddef>

#include "converter.hpp"
#include "kernels/kernel.hpp"
#include "tarnel_writer.hpp"

namespace hanfold {

class Utf8Reader {
public:
    explicit Utf8Reader(const Kernel& kernel) : kernel_(kernel.utf8) {}

    char* read(const unsigned char* in, std::size_t size, char* out, TarnelWriter& writer);
    char* finish(char* out, TarnelWriter& writer);

    // What carries from one character to the next.
    struct State {
        char32_t pending_initial = 0; // a conjoining initial not yet written
        bool takes_final = false;     // the last token was a syllable without a final
        bool at_start = true;         // nothing read yet: a byte order mark is dropped
    };

private:
    Utf8Kernel kernel_;
    State state_;
    unsigned char partial_[4] = {}; // a sequence cut at the end of the last block
    std::size_t partial_size_ = 0;
};

using Utf8Converter = Converter<Utf8Reader>;

} // namespace hanfold
