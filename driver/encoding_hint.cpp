// SPDX-License-Identifier: MIT
#include "encoding_hint.hpp"

#include <cstdio>

#include "unfold_tables.hpp"

namespace hanfold {

namespace {

// The length of the well-formed UTF-8 sequence at `text`, or 0.
std::size_t utf8_sequence_length(const unsigned char* text, std::size_t size) {
    // Reads text[0] before looking at size, so the caller must pass at least one byte; the loop in
    // tally_high_bytes does.
    const unsigned lead = text[0];
    std::size_t length = 0;
    // The limits for the second byte, the only one whose range depends on the lead; later bytes
    // take the plain 0x80 to 0xBF.
    unsigned low = 0x80;
    unsigned high = 0xBF;
    // 0xC0 and 0xC1 could only begin overlong forms, so they fall through to 0, as does a
    // continuation byte with no lead before it.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlongs
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;  // no overlongs
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing past U+10FFFF
    } else {
        return 0;
    }
    // The size test comes first so that text[1] is not read past the end. A sequence cut off by
    // the end of the sample gives 0, and its bytes count as no UTF-8.
    if (size < length || text[1] < low || text[1] > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (text[i] < 0x80 || text[i] > 0xBF)
            return 0;
    }
    return length;
}

bool is_ks_code(unsigned lead, unsigned second) {
    // The range tests must stand before the lookup: they keep ks_slot to pairs with both bytes in
    // 0xA1 to 0xFE. A zero scalar marks a slot without a character.
    return lead >= 0xA1 && lead <= 0xFE && second >= 0xA1 && second <= 0xFE &&
           tables::ks_scalars[tables::ks_slot(lead, second)] != 0;
}

bool is_sjis_character(unsigned lead, unsigned second) {
    return (tables::sjis_pair_texts[tables::sjis_pair_slot(lead, second)].length &
            tables::not_a_character) == 0;
}

// Counts the high bytes of the pairs that `is_pair` takes. A high byte that
// begins no pair is counted out alone, and the byte after it read again.
template <typename IsPair>
std::size_t high_bytes_in_pairs(const unsigned char* text, std::size_t size, IsPair is_pair) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < size;) {
        if (text[i] >= 0x80 && i + 1 < size && is_pair(text[i], text[i + 1])) {
            // The second byte of a pair may lie below 0x80, and then only the lead is counted:
            // 0x83 0x41 taken as a pair adds 1, 0xB0 0xA1 adds 2. The result thus stays within the
            // number of high bytes.
            count += text[i + 1] >= 0x80 ? 2 : 1;
            i += 2;
        } else {
            ++i;
        }
    }
    return count;
}

bool most(std::size_t part, std::size_t whole) {
    // A strict majority: 4 of 8 is not most, 5 of 8 is.
    return part * 2 > whole;
}

} // namespace

HighByteTally tally_high_bytes(const unsigned char* text, std::size_t size) {
    HighByteTally tally;
    for (std::size_t i = 0; i < size;) {
        if (text[i] < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = utf8_sequence_length(text + i, size - i);
        // A byte that starts no sequence is passed over alone and the next one tried as a lead: E2
        // 82 41 adds 2 to high and nothing to utf8.
        if (length == 0) {
            ++tally.high;
            ++i;
        } else {
            tally.high += length;
            tally.utf8 += length;
            i += length;
        }
    }
    // Each count is a separate pass over the same text, so one byte may count for several
    // encodings and the counts need not add up to high.
    tally.euc_kr = high_bytes_in_pairs(text, size, is_ks_code);
    tally.shift_jis = high_bytes_in_pairs(text, size, is_sjis_character);
    return tally;
}

OtherProgram program_for_utf8_input(const HighByteTally& tally) {
    // The subtraction cannot wrap, since utf8 grows only together with high. Of 10 high bytes, 5
    // in UTF-8 leave 5 that are not, which is no majority, so no hint is given.
    if (tally.high < min_high_bytes || !most(tally.high - tally.utf8, tally.high))
        return OtherProgram::none;
    return most(tally.euc_kr, tally.high) ? OtherProgram::hanfold : OtherProgram::none;
}

OtherProgram program_for_tarnel_input(const HighByteTally& tally) {
    if (tally.high < min_high_bytes || !most(tally.high - tally.shift_jis, tally.high))
        return OtherProgram::none;
    // One text can have a majority in both UTF-8 and EUC-KR, as the tallies overlap; the order of
    // these tests lets UTF-8 win.
    if (most(tally.utf8, tally.high))
        return OtherProgram::uhanfold;
    return most(tally.euc_kr, tally.high) ? OtherProgram::hanfold : OtherProgram::none;
}

const char* utf8_input_hint(OtherProgram program) {
    return program == OtherProgram::hanfold
               ? "hint: the input looks like EUC-KR, not UTF-8; hanfold reads EUC-KR\n"
               : nullptr;
}

const char* tarnel_input_hint(OtherProgram program) {
    switch (program) {
    case OtherProgram::uhanfold:
        return "hint: the input looks like UTF-8 text, not Tarnel TeX; uhanfold turns UTF-8 into "
               "Tarnel TeX\n";
    case OtherProgram::hanfold:
        return "hint: the input looks like EUC-KR text, not Tarnel TeX; hanfold turns EUC-KR into "
               "Tarnel TeX\n";
    case OtherProgram::none:
        break;
    }
    return nullptr;
}

void write_hint(const char* line) {
    if (line != nullptr)
        std::fputs(line, stderr);
}

} // namespace hanfold
