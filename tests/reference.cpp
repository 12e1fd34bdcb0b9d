// SPDX-License-Identifier: MIT
#include "reference.hpp"

#include <array>
#include <cstdio>
#include <cstring>
#include <deque>
#include <sstream>
#include <stdexcept>

#include "letters.hpp"
#include "symbol_sources.hpp"

namespace hanfold::testing {

namespace {

// The lists point into these strings, which never move.
struct Storage {
    std::deque<std::string> texts;
    std::deque<std::vector<const char*>> lists;

    // Hands out a pointer that stays good as long as the Storage does: emplace_back at the end of
    // a deque leaves the existing strings in place, so even a short text held inside its string
    // object keeps its address.
    const char* keep(std::string text) { return texts.emplace_back(std::move(text)).c_str(); }
};

std::string key_text(unsigned code) {
    return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// Takes the three-byte form for granted and joins 4, 6 and 6 payload bits: EA B0 80 gives A000 +
// 0C00 + 0 = U+AC00.
char32_t decode_utf8_3(const char8_t* bytes) {
    return (char32_t{bytes[0]} & 0x0F) << 12 | (char32_t{bytes[1]} & 0x3F) << 6 |
           (char32_t{bytes[2]} & 0x3F);
}

// Reads "A1A1 A3AC" and "A3B0 to A3B9" into the codes they name.
std::vector<unsigned> read_ks_codes(std::string_view text) {
    std::istringstream words{std::string(text)};
    std::vector<unsigned> codes;
    std::string word;
    while (words >> word) {
        // The start of a range is already in the list, so counting resumes one after it: "A3B0 to
        // A3B9" yields ten codes. A "to" needs a code before it, and both ends must share a lead
        // byte, because the count runs straight through.
        if (word == "to") {
            words >> word;
            const unsigned last = std::stoul(word, nullptr, 16);
            for (unsigned code = codes.back() + 1; code <= last; ++code)
                codes.push_back(code);
        } else {
            codes.push_back(std::stoul(word, nullptr, 16));
        }
    }
    return codes;
}

template <std::size_t N>
void add_stretch_group(Storage& storage, ReferenceTables& tables,
                       const std::array<tables::Stretch, N>& stretches) {
    auto& keys = storage.lists.emplace_back();
    // Growing the deque here leaves the `keys` reference valid; with a vector of lists it could
    // dangle.
    auto& values = storage.lists.emplace_back();
    for (const auto& stretch : stretches) {
        unsigned sjis = stretch.first_sjis;
        for (const unsigned ks : read_ks_codes(stretch.ks_codes)) {
            keys.push_back(storage.keep(key_text(ks)));
            values.push_back(storage.keep(key_text(sjis)));
            sjis += (sjis & 0xFF) == 0x7E ? 2 : 1; // no Shift_JIS code ends in 7F
        }
        // The loop leaves sjis one step past the last code. That step is 2 after a code ending in
        // 7E: a last code of 817E leaves 8180, which only the second comparison accepts.
        if (sjis - 1 != stretch.last_sjis && sjis - 2 != stretch.last_sjis)
            throw std::logic_error("a stretch does not end on its last code");
    }
    // The terminators go in before data() is taken, since a push_back may reallocate the list and
    // leave the directory with a stale pointer.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    tables.symbol_key_groups.push_back(keys.data());
    tables.symbol_value_groups.push_back(values.data());
}

ReferenceTables build_tables(Storage& storage) {
    ReferenceTables tables;
    for (std::size_t n = 0; n < tables::ks_syllable_count; ++n) {
        // Each lead byte covers 94 second bytes, A1 to FE: n = 93 is the first lead with FE, n =
        // 94 the next lead with A1.
        const unsigned code = (tables::first_syllable_lead + n / 94) << 8 | (0xA1 + n % 94);
        const char32_t s = decode_utf8_3(&tables::hangul_block_utf8[3 * n]) - 0xAC00;
        tables.syllable_keys.push_back(storage.keep(key_text(code)));
        tables.syllable_codes.push_back(storage.keep(syllable_spelling(s)));
    }
    tables.syllable_keys.push_back(nullptr);
    tables.syllable_codes.push_back(nullptr);

    add_stretch_group(storage, tables, tables::symbol_stretches);
    add_stretch_group(storage, tables, tables::kana_stretches);
    auto& keys = storage.lists.emplace_back();
    auto& values = storage.lists.emplace_back();
    for (std::size_t n = 0; n < tables::jamo_values.size(); ++n) {
        keys.push_back(storage.keep(key_text(tables::jamo_first_key + n)));
        values.push_back(storage.keep(std::string(tables::jamo_values[n])));
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    tables.symbol_key_groups.push_back(keys.data());
    tables.symbol_value_groups.push_back(values.data());
    tables.symbol_key_groups.push_back(nullptr);
    tables.symbol_value_groups.push_back(nullptr);
    return tables;
}

} // namespace

// Built on the first call and shared afterwards. The storage is declared before the tables that
// point into it, so it is constructed first and destroyed last.
const ReferenceTables& reference_tables() {
    static Storage storage;
    static const ReferenceTables tables = build_tables(storage);
    return tables;
}

const char* linear_find_syllable(const char* key) {
    const ReferenceTables& tables = reference_tables();
    for (std::size_t n = 0; tables.syllable_keys[n] != nullptr; ++n)
        if (std::strcmp(tables.syllable_keys[n], key) == 0)
            return tables.syllable_codes[n];
    return nullptr;
}

// Groups are walked in directory order and the first match wins. The inner null ends one group,
// the outer null the whole search.
const char* linear_find_symbol(const char* key) {
    const ReferenceTables& tables = reference_tables();
    for (std::size_t g = 0; tables.symbol_key_groups[g] != nullptr; ++g)
        for (std::size_t n = 0; tables.symbol_key_groups[g][n] != nullptr; ++n)
            if (std::strcmp(tables.symbol_key_groups[g][n], key) == 0)
                return tables.symbol_value_groups[g][n];
    return nullptr;
}

namespace {

constexpr int end_of_input = -1;

// The answers of the linear walks, remembered per code once walked: the
// walks stay the oracle, and long inputs stay affordable.
struct Answer {
    // A flag of its own is needed because two null pointers are a valid answer, that of an
    // unmapped code.
    bool known = false;
    KsAnswer found;
};

const KsAnswer& look_up(const char key[3]) {
    static std::array<Answer, 65536> answers;
    // The casts keep bytes from 80 up from becoming negative indexes: CA A1 selects slot CAA1, or
    // 51873.
    Answer& answer =
        answers[static_cast<unsigned char>(key[0]) << 8 | static_cast<unsigned char>(key[1])];
    if (!answer.known) {
        answer.found.syllable = linear_find_syllable(key);
        answer.found.symbol = linear_find_symbol(key);
        answer.known = true;
    }
    return answer.found;
}

class ReferenceConverter {
public:
    ReferenceConverter(std::string_view input, Unmapped policy) : input_(input), policy_(policy) {}

    std::string run() {
        bool in_double_run = false;
        for (;;) {
            const int byte = read_byte();
            if (byte == end_of_input) {
                // Input that ends in a double-byte run still needs its open group closed.
                if (in_double_run)
                    convert_pair(0, false);
                return output_;
            }
            if (byte < 0x80) {
                if (in_double_run) {
                    in_double_run = false;
                    // Must come before the ASCII byte is appended, or that byte would land inside
                    // the braces.
                    convert_pair(0, false);
                }
                output_ += static_cast<char>(byte);
            } else {
                in_double_run = true;
                convert_pair(static_cast<unsigned char>(byte), true);
            }
        }
    }

private:
    int read_byte() {
        if (next_ == input_.size())
            return end_of_input;
        return static_cast<unsigned char>(input_[next_++]);
    }

    // With is_code false this only ends a run, and lead is ignored. Otherwise it reads the second
    // byte itself, whatever its value, so even a line feed after a lead is consumed as part of the
    // pair.
    void convert_pair(unsigned char lead, bool is_code) {
        if (!is_code) {
            if (in_hangul_group_) {
                in_hangul_group_ = false;
                output_ += '}';
            }
            return;
        }
        const int byte = read_byte();
        // A lead cut off by the end of input is paired with FF, so a final B1 is looked up as B1FF
        // and marked "[0xb1ff]".
        const unsigned char second = byte == end_of_input ? 0xFF : static_cast<unsigned char>(byte);
        const char key[3] = {static_cast<char>(lead), static_cast<char>(second), '\0'};
        const KsAnswer& answer = look_up(key);
        if (const char* code = answer.syllable) {
            // Neighbouring syllables share one group: C7D1 B1DB becomes "\hg{hangyr}".
            if (!in_hangul_group_) {
                in_hangul_group_ = true;
                output_ += "\\hg{";
            }
            output_ += code;
            return;
        }
        // Runs before the policy is considered, so even a hidden code splits the group:
        // "\hg{han}\hg{gyr}".
        if (in_hangul_group_) {
            in_hangul_group_ = false;
            output_ += '}';
        }
        if (const char* value = answer.symbol) {
            output_ += value;
        } else if (policy_ == Unmapped::hidden) {
            // shown as nothing
        } else if (policy_ == Unmapped::geta) {
            output_ += "\x81\xAC";
        } else {
            // A marker takes eight characters and a NUL, well within the buffer.
            char marker[16];
            std::snprintf(marker, sizeof marker, "[0x%02x%02x]", lead, second);
            output_ += marker;
        }
    }

    // Not owned: the caller's text must outlive the converter.
    std::string_view input_;
    std::size_t next_ = 0;
    Unmapped policy_;
    bool in_hangul_group_ = false;
    std::string output_;
};

} // namespace

KsAnswer reference_look_up(unsigned lead, unsigned second) {
    const char key[3] = {static_cast<char>(lead), static_cast<char>(second), '\0'};
    return look_up(key);
}

// A fresh converter for each call, so no open group carries over from one input to the next; only
// the remembered lookups persist.
std::string reference_convert(std::string_view input, Unmapped policy) {
    return ReferenceConverter(input, policy).run();
}

} // namespace hanfold::testing
