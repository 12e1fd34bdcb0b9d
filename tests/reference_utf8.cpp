// SPDX-License-Identifier: MIT
// The UTF-8 reference: decode the whole input into characters and stray
// bytes, compose, then write each with the rules of the KS reference.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <vector>

#include "ks_unicode.hpp"
#include "letters.hpp"
#include "reference.hpp"

namespace hanfold::testing {

namespace {

// The KS code of a scalar, or 0, by a walk over the decoder's list,
// remembered per scalar once walked.
unsigned ks_code_of(char32_t scalar) {
    // -1 marks a scalar not yet walked, and 0 one without a KS code. The scalar is used as an
    // index unchecked and must be below 0x110000. The vector is written without a lock, so calls
    // must not overlap between threads.
    static std::vector<int> known(0x110000, -1);
    int& code = known[scalar];
    if (code < 0) {
        code = 0;
        // Goes through to the end, so the last pair wins if a scalar is listed twice.
        for (const auto& pair : tables::ks_unicode_pairs)
            if (pair.scalar == scalar)
                code = pair.ks;
    }
    return static_cast<unsigned>(code);
}

// decode makes characters and stray bytes only; compose adds the syllables, whose value runs from
// 0 to 11171.
struct Item {
    enum Kind { character, stray_byte, syllable } kind;
    char32_t value; // the scalar, the byte, or the syllable's s
};

// The length of the well-formed sequence at `at`, or 0, by Unicode's table of
// well-formed byte sequences.
std::size_t well_formed_length(std::string_view text, std::size_t at) {
    // Past the end it gives -1, which lies in none of the ranges, so a sequence cut short fails
    // without a check of its own.
    const auto byte = [&](std::size_t n) -> int {
        return at + n < text.size() ? static_cast<unsigned char>(text[at + n]) : -1;
    };
    const auto in = [](int b, int low, int high) {
        return b >= low && b <= high;
    };
    const int b0 = byte(0);
    if (in(b0, 0x00, 0x7F))
        return 1;
    if (in(b0, 0xC2, 0xDF))
        return in(byte(1), 0x80, 0xBF) ? 2 : 0;
    // After 0xE0 a second byte below 0xA0 would spell a character that fits in two bytes. In the
    // same way 0xED stops at 0x9F to keep out surrogates, and 0xF4 at 0x8F to stay within
    // 0x10FFFF.
    if (b0 == 0xE0)
        return in(byte(1), 0xA0, 0xBF) && in(byte(2), 0x80, 0xBF) ? 3 : 0;
    if (in(b0, 0xE1, 0xEC) || in(b0, 0xEE, 0xEF))
        return in(byte(1), 0x80, 0xBF) && in(byte(2), 0x80, 0xBF) ? 3 : 0;
    if (b0 == 0xED)
        return in(byte(1), 0x80, 0x9F) && in(byte(2), 0x80, 0xBF) ? 3 : 0;
    const bool tail = in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF);
    if (b0 == 0xF0)
        return in(byte(1), 0x90, 0xBF) && tail ? 4 : 0;
    if (in(b0, 0xF1, 0xF3))
        return in(byte(1), 0x80, 0xBF) && tail ? 4 : 0;
    if (b0 == 0xF4)
        return in(byte(1), 0x80, 0x8F) && tail ? 4 : 0;
    return 0;
}

std::vector<Item> decode(std::string_view text) {
    std::vector<Item> items;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = well_formed_length(text, at);
        const auto lead = static_cast<unsigned char>(text[at]);
        // One byte is given up at a time and reading starts again at the next: 0xE2 0x82 at the
        // end of the text becomes two stray bytes.
        if (length == 0) {
            items.push_back({Item::stray_byte, lead});
            ++at;
            continue;
        }
        // Indexed by the length, it keeps the payload bits of the lead. For 0xE2 0x82 0xAC the
        // scalar grows from 0x2 to 0x82 to 0x20AC.
        static constexpr unsigned lead_bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
        char32_t scalar = lead & lead_bits[length];
        for (std::size_t n = 1; n < length; ++n)
            scalar = scalar << 6 | (static_cast<unsigned char>(text[at + n]) & 0x3F);
        items.push_back({Item::character, scalar});
        at += length;
    }
    // Only a byte order mark at the very start is dropped; a later U+FEFF stays a character.
    if (!items.empty() && items[0].kind == Item::character && items[0].value == 0xFEFF)
        items.erase(items.begin());
    return items;
}

// Unicode's Hangul composition, over the characters in order.
std::vector<Item> compose(const std::vector<Item>& items) {
    std::vector<Item> composed;
    for (const Item& item : items) {
        Item* last = composed.empty() ? nullptr : &composed.back();
        const char32_t c = item.value;
        if (item.kind == Item::character && c >= 0xAC00 && c <= 0xD7A3) {
            composed.push_back({Item::syllable, c - 0xAC00});
        } else if (item.kind == Item::character && c >= 0x1161 && c <= 0x1175 && last &&
                   last->kind == Item::character && last->value >= 0x1100 &&
                   last->value <= 0x1112) {
            *last = {Item::syllable,
                     static_cast<char32_t>(tables::syllable_of(last->value - 0x1100, c - 0x1161))};
        } else if (item.kind == Item::character && c >= 0x11A8 && c <= 0x11C2 && last &&
                   last->kind == Item::syllable && tables::syllable_parts(last->value).final == 0) {
            // 0x11A7 is one below the first final, so U+11A8 adds 1: U+1100 U+1161 U+11A8 becomes
            // syllable 0 and then 1, which is U+AC01. A further final finds the place taken and
            // stays a character.
            last->value += c - 0x11A7;
        } else {
            composed.push_back(item);
        }
    }
    return composed;
}

} // namespace

// Neighbouring syllables share one group, opened by the first and closed before anything else is
// written or when the text ends.
std::string reference_convert_utf8(std::string_view input, Unmapped policy) {
    std::string output;
    bool in_group = false;
    const auto close_group = [&] {
        if (in_group)
            output += '}';
        in_group = false;
    };
    // The group is closed before the policy is asked, so even a hidden character between two
    // syllables puts them in separate groups.
    const auto unmapped = [&](const char* marker) {
        close_group();
        if (policy == Unmapped::hidden)
            return;
        output += policy == Unmapped::geta ? "\x81\xAC" : marker;
    };
    for (const Item& item : compose(decode(input))) {
        // The longest marker, "[U+10FFFF]", takes 11 bytes with its terminator.
        char marker[16];
        switch (item.kind) {
        case Item::syllable:
            if (!in_group)
                output += "\\hg{";
            in_group = true;
            output += syllable_spelling(item.value);
            break;
        case Item::stray_byte:
            std::snprintf(marker, sizeof marker, "[0x%02x]", static_cast<unsigned>(item.value));
            unmapped(marker);
            break;
        case Item::character:
            if (item.value < 0x80) {
                close_group();
                output += static_cast<char>(item.value);
            } else if (const unsigned ks = ks_code_of(item.value); ks != 0) {
                // The code is split into its two bytes: 0xA4A1 is looked up as 0xA4 and 0xA1. A
                // character that has a KS code but no symbol gets a marker with that code, not
                // with its scalar.
                const KsAnswer answer = reference_look_up(ks >> 8, ks & 0xFF);
                if (answer.symbol != nullptr) {
                    close_group();
                    output += answer.symbol;
                } else {
                    std::snprintf(marker, sizeof marker, "[0x%02x%02x]", ks >> 8, ks & 0xFF);
                    unmapped(marker);
                }
            } else {
                // Pads to four digits but does not cut longer values, so U+1F600 is written with
                // five.
                std::snprintf(marker, sizeof marker, "[U+%04X]", static_cast<unsigned>(item.value));
                unmapped(marker);
            }
            break;
        }
    }
    close_group();
    return output;
}

} // namespace hanfold::testing
