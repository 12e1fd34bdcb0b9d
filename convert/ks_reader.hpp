// SPDX-License-Identifier: MIT
// The reader of KS C 5601 text in EUC form. A byte below 0x80 is an ASCII
// token; a byte of 0x80 or more takes the byte after it, whatever that is, as
// the second half of a code. A lead byte that ends a block waits for the
// first byte of the next, and at the end of input takes 0xFF.
#pragma once

#include <cstddef>

#include "converter.hpp"
#include "kernels/kernel.hpp"
#include "tarnel_writer.hpp"

namespace hanfold {

class KsReader {
public:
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
