// SPDX-License-Identifier: MIT
#include "ks_reader.hpp"

#include <cstdint>

#include "ks_token.hpp"

namespace hanfold {

namespace {

constexpr unsigned char missing_second_byte = 0xFF;

} // namespace

// The bulk of a block goes to the kernel; the bytes before its margin, and
// the first byte of a block when it completes a code, take one token a step.
char* KsReader::read(const unsigned char* p, std::size_t size, char* out, TarnelWriter& writer) {
    const unsigned char* const end = p + size;
    if (p != end && pending_lead_ != 0) {
        const unsigned char code[2] = {pending_lead_, *p++};
        pending_lead_ = 0;
        out = convert_ks_token(writer, out, code);
    }
    const KernelProgress progress = kernel_(p, end, out, writer);
    p = progress.in;
    out = progress.out;
    while (p < end) {
        if (*p >= 0x80 && end - p < 2) {
            pending_lead_ = *p;
            break;
        }
        const unsigned char token[2] = {p[0], end - p > 1 ? p[1] : std::uint8_t{0}};
        out = convert_ks_token(writer, out, token);
        p += *p >= 0x80 ? 2 : 1;
    }
    return out;
}

char* KsReader::finish(char* out, TarnelWriter& writer) {
    if (pending_lead_ != 0) {
        const unsigned char code[2] = {pending_lead_, missing_second_byte};
        pending_lead_ = 0;
        out = convert_ks_token(writer, out, code);
    }
    return out;
}

} // namespace hanfold
