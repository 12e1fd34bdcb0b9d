#include "reference.hpp"

#include <array>
#include <cstdio>
#include <cstring>

#include "code_index.hpp"

namespace hanfold::testing {

const char* linear_find_syllable(const char* key) {
    for (std::size_t n = 0; tables::syllable_keys[n] != nullptr; ++n)
        if (std::strcmp(tables::syllable_keys[n], key) == 0)
            return tables::syllable_codes[n];
    return nullptr;
}

const char* linear_find_symbol(const char* key) {
    for (std::size_t g = 0; tables::symbol_key_groups[g] != nullptr; ++g)
        for (std::size_t n = 0; tables::symbol_key_groups[g][n] != nullptr; ++n)
            if (std::strcmp(tables::symbol_key_groups[g][n], key) == 0)
                return tables::symbol_value_groups[g][n];
    return nullptr;
}

namespace {

constexpr int end_of_input = -1;

// The answers of the linear walks, remembered per code once walked: the
// walks stay the oracle, and long inputs stay affordable.
struct Answer {
    bool known = false;
    const char* syllable = nullptr;
    const char* symbol = nullptr;
};

const Answer& look_up(const char key[3]) {
    static std::array<Answer, 65536> answers;
    Answer& answer =
        answers[static_cast<unsigned char>(key[0]) << 8 | static_cast<unsigned char>(key[1])];
    if (!answer.known) {
        answer.syllable = linear_find_syllable(key);
        answer.symbol = linear_find_symbol(key);
        answer.known = true;
    }
    return answer;
}

class ReferenceConverter {
public:
    ReferenceConverter(std::string_view input, UnmappedPolicy policy)
        : input_(input), policy_(policy) {}

    std::string run() {
        bool in_double_run = false;
        for (;;) {
            const int byte = read_byte();
            if (byte == end_of_input) {
                if (in_double_run)
                    convert_pair(0, false);
                return output_;
            }
            if (byte < 0x80) {
                if (in_double_run) {
                    in_double_run = false;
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

    void convert_pair(unsigned char lead, bool is_code) {
        if (!is_code) {
            if (in_hangul_group_) {
                in_hangul_group_ = false;
                output_ += '}';
            }
            return;
        }
        const int byte = read_byte();
        const unsigned char second = byte == end_of_input ? 0xFF : static_cast<unsigned char>(byte);
        const char key[3] = {static_cast<char>(lead), static_cast<char>(second), '\0'};
        const Answer& answer = look_up(key);
        if (const char* code = answer.syllable) {
            if (!in_hangul_group_) {
                in_hangul_group_ = true;
                output_ += "\\hg{";
            }
            output_ += code;
            return;
        }
        if (in_hangul_group_) {
            in_hangul_group_ = false;
            output_ += '}';
        }
        if (const char* value = answer.symbol) {
            output_ += value;
        } else if (!policy_.show_unmapped) {
            // shown as nothing
        } else if (policy_.geta_for_unmapped) {
            output_ += "\x81\xAC";
        } else {
            char marker[16];
            std::snprintf(marker, sizeof marker, "[0x%02x%02x]", lead, second);
            output_ += marker;
        }
    }

    std::string_view input_;
    std::size_t next_ = 0;
    UnmappedPolicy policy_;
    bool in_hangul_group_ = false;
    std::string output_;
};

} // namespace

std::string reference_convert(std::string_view input, UnmappedPolicy policy) {
    return ReferenceConverter(input, policy).run();
}

} // namespace hanfold::testing
