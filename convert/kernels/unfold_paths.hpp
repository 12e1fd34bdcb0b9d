// SPDX-License-Identifier: MIT
// What a kernel gives hanunfold's reader: its paths through Tarnel text, each
// built from the kernel's instruction set (unfold_walk.hpp has the generic
// forms). The reader calls them through the chosen kernel's entry; every
// kernel's paths write the same bytes.
#pragma once

namespace hanfold {

struct UnfoldPaths {
    // The first byte from `p` on that may begin a pair, a control sequence,
    // a marker or a transliteration (a byte of 0x80 or more, "\", "[" or
    // "<"), or `end`.
    const unsigned char* (*skip_plain)(const unsigned char* p, const unsigned char* end);

    // The sound groups from the "\hg{" at `p` on, with the plain text between
    // them, window after window; group_run_reach bytes from `p` are readable.
    // Returns the end of the last group taken, with the text at `out`, or
    // null where none is taken (nothing written then).
    const unsigned char* (*group_run)(const unsigned char* p, const unsigned char* end, char*& out);

    // Markers of KS codes from the "[0x" at `p`, several at a time, while
    // their characters allow it: the first byte not taken, with the text of
    // those taken at `out`. Null where the kernel reads them one by one.
    const unsigned char* (*ks_markers)(const unsigned char* p, const unsigned char* end,
                                       char*& out);
};

} // namespace hanfold
