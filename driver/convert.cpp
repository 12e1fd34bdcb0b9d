#include "convert.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#include "code_index.hpp"

namespace hanfold {

namespace {

using tables::CodeKind;
using tables::CodeText;

constexpr unsigned missing_second_byte = 0xFF;

const char* find_in_index(const char* key, bool syllable) {
    const std::size_t slot = tables::index_slot(static_cast<unsigned char>(key[0]),
                                                static_cast<unsigned char>(key[1]));
    if (slot == tables::index_size || key[1] == '\0')
        return nullptr;
    const std::uint16_t row = tables::row_index.rows[slot];
    if (row == tables::no_row || (row < tables::symbol_rows_first) != syllable)
        return nullptr;
    return tables::row_value(row);
}

// Copies the ASCII bytes from p up to the first byte of 0x80 or more, a word
// at a time. Returns the first byte not copied.
const unsigned char* put_ascii(const unsigned char* p, const unsigned char* end, char*& out) {
    constexpr std::uint64_t high_bits = 0x8080808080808080U;
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        std::memcpy(out, &word, 8);
        const std::uint64_t high = word & high_bits;
        if (high != 0) {
            const int ascii = (std::endian::native == std::endian::little ? std::countr_zero(high)
                                                                          : std::countl_zero(high)) /
                              8;
            out += ascii;
            return p + ascii;
        }
        out += 8;
        p += 8;
    }
    while (p < end && *p < 0x80)
        *out++ = static_cast<char>(*p++);
    return p;
}

} // namespace

const char* find_syllable(const char* key) { return find_in_index(key, true); }

const char* find_symbol(const char* key) { return find_in_index(key, false); }

char* Converter::end_run(char* out) {
    in_double_run_ = false;
    if (in_hangul_group_) {
        in_hangul_group_ = false;
        *out++ = '}';
    }
    return out;
}

char* Converter::put_unmapped(char* out, unsigned lead, unsigned second) const {
    if (!policy_.show_unmapped)
        return out;
    if (policy_.geta_for_unmapped) {
        *out++ = '\x81';
        *out++ = '\xAC';
        return out;
    }
    static constexpr char hex[] = "0123456789abcdef";
    const char marker[8] = {'[', '0', 'x', hex[lead >> 4], hex[lead & 15], hex[second >> 4],
                            hex[second & 15], ']'};
    std::memcpy(out, marker, sizeof marker);
    return out + sizeof marker;
}

char* Converter::convert_pair(char* out, unsigned lead, unsigned second) {
    const std::size_t slot = tables::index_slot(lead, second);
    const CodeText* entry = slot == tables::index_size ? nullptr : &tables::code_texts[slot];
    if (entry != nullptr && entry->kind == CodeKind::syllable) {
        if (!in_hangul_group_) {
            in_hangul_group_ = true;
            std::memcpy(out, "\\hg{", 4);
            out += 4;
        }
        std::memcpy(out, entry->text, 8);
        return out + entry->length;
    }
    if (in_hangul_group_) {
        in_hangul_group_ = false;
        *out++ = '}';
    }
    if (entry == nullptr || entry->kind == CodeKind::unmapped)
        return put_unmapped(out, lead, second);
    if (entry->kind == CodeKind::long_symbol) {
        const char* value = tables::row_value(tables::row_index.rows[slot]);
        const std::size_t length = std::strlen(value);
        std::memcpy(out, value, length);
        return out + length;
    }
    std::memcpy(out, entry->text, 8);
    return out + entry->length;
}

char* Converter::convert(const char* in, std::size_t size, char* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(in);
    const auto* const end = p + size;
    if (has_pending_lead_ && p < end) {
        has_pending_lead_ = false;
        out = convert_pair(out, pending_lead_, *p++);
    }
    while (p < end) {
        if (*p < 0x80) {
            if (in_double_run_)
                out = end_run(out);
            p = put_ascii(p, end, out);
            continue;
        }
        in_double_run_ = true;
        if (end - p < 2) {
            has_pending_lead_ = true;
            pending_lead_ = *p;
            break;
        }
        out = convert_pair(out, p[0], p[1]);
        p += 2;
    }
    return out;
}

char* Converter::finish(char* out) {
    if (has_pending_lead_) {
        has_pending_lead_ = false;
        out = convert_pair(out, pending_lead_, missing_second_byte);
    }
    if (in_double_run_)
        out = end_run(out);
    return out;
}

} // namespace hanfold
