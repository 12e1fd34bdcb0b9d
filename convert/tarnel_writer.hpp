// The writer of Tarnel text: token ids in, output bytes out. It alone knows
// the Hangul group (whether "\hg{" has been written without its "}") and the
// policy for unmapped codes; the readers only say which token comes next.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "token_table.hpp"

namespace hanfold {

// How codes that no table holds are shown.
// What is written for input that has no Tarnel form: its marker, the geta
// mark (option i) or nothing (option x).
enum class Unmapped { marker, geta, hidden };

class TarnelWriter {
public:
    // What option i writes for each unmapped code: the geta mark in Shift_JIS.
    static constexpr char geta_mark[2] = {'\x81', '\xAC'};

    explicit TarnelWriter(Unmapped policy) : policy_(policy) {}

    // A mapped token in the form the caller chose, 0 after a syllable and 1
    // after anything else, stored whole (`out` needs 16 bytes of room), of
    // which its length counts; the writer's state is left alone, for a
    // kernel that knows from its chunk where the group stands.
    char* put_token_in_form(char* out, std::size_t id, std::size_t form) const {
        const tables::TokenOutput& output = tables::token_outputs[2 * id + form];
        std::memcpy(out, output.text, sizeof output);
        return out + output.length;
    }

    // A mapped token: its output after a syllable or after anything else.
    char* put_token(char* out, std::size_t id) {
        char* const next = put_token_in_form(out, id, after_other_);
        // A number, not a branch, which would be mispredicted at every edge
        // of a group.
        after_other_ = tables::is_syllable_id(id) ? 0 : 1;
        return next;
    }

    // A syllable that follows a syllable: its code alone, the group open.
    char* put_syllable_after_syllable(char* out, std::size_t id) const {
        return put_token_in_form(out, id, 0);
    }

    // The final letters of a final jamo that joins the syllable just written,
    // which had none: the group stays open, and the code grows by them.
    char* put_final_letters(char* out, std::string_view letters) {
        std::memcpy(out, letters.data(), letters.size());
        return out + letters.size();
    }

    // A run of ASCII bytes, written unchanged, NUL and controls included.
    char* put_ascii(char* out, const unsigned char* bytes, std::size_t count) {
        out = close_group(out);
        std::memcpy(out, bytes, count);
        return out + count;
    }

    // A run of ASCII bytes within a chunk, `count` of at most 64 and maybe 0,
    // the group closed before it without a branch and the bytes copied with
    // 16-byte stores, the first 32 whatever the count: a loop's exit would be
    // mispredicted between runs of 0, 1 and more. `bytes` must have `count`
    // rounded up to 16, and at least 32, bytes readable, and `out` room for
    // as many and one more.
    char* put_chunk_ascii(char* out, const unsigned char* bytes, std::size_t count) {
        out = put_group_end_before(out, count);
        std::memcpy(out, bytes, 16);
        std::memcpy(out + 16, bytes + 16, 16);
        for (std::size_t done = 32; done < count; done += 16)
            std::memcpy(out + done, bytes + done, 16);
        return out + count;
    }

    // Before a run of `count` ASCII bytes, which the caller copies: an open
    // group is closed if `count` is not 0, without a branch. One byte at
    // `out` is written either way.
    char* put_group_end_before(char* out, std::size_t count) {
        const std::size_t closes = static_cast<std::size_t>(count != 0) & (after_other_ ^ 1U);
        *out = '}';
        after_other_ |= static_cast<std::size_t>(count != 0);
        return out + closes;
    }

    // Unmapped input: each closes an open group, then writes its marker, the
    // geta mark or nothing, as the policy asks. The markers are written out of
    // line and never see the writer itself, so that a writer held in a local
    // stays in registers while the bytes it writes go out.
    char* put_unmapped_code(char* out, unsigned lead, unsigned second) { // [0xhhhh]
        return write_unmapped_code(close_group(out), lead, second, policy_);
    }
    char* put_unmapped_char(char* out, char32_t scalar) { // [U+XXXX]
        return write_unmapped_char(close_group(out), scalar, policy_);
    }
    char* put_unmapped_byte(char* out, unsigned byte) { // [0xhh]
        return write_unmapped_byte(close_group(out), byte, policy_);
    }

    // The end of the text: an open group is closed.
    char* finish(char* out) { return close_group(out); }

    // For a kernel that writes the markers of many unmapped codes at once:
    // the policy, and the group closed before them.
    Unmapped policy() const { return policy_; }
    char* put_group_end(char* out) { return close_group(out); }

    // For a kernel that knows from its chunk where the group stands at each
    // token: the state to take up, and to leave when it is done.
    bool group_open() const { return after_other_ == 0; }
    void set_group_open(bool open) { after_other_ = open ? 0 : 1; }

private:
    char* close_group(char* out) {
        if (after_other_ == 0)
            *out++ = '}';
        after_other_ = 1;
        return out;
    }
    // The geta mark, or `marker`.
    template <std::size_t length>
    static char* write_marker(char* out, Unmapped policy, const char (&marker)[length]) {
        if (policy == Unmapped::hidden)
            return out;
        if (policy == Unmapped::geta) {
            std::memcpy(out, geta_mark, sizeof geta_mark);
            return out + sizeof geta_mark;
        }
        std::memcpy(out, marker, length);
        return out + length;
    }

    // A whole text of Hanja is nothing but unmapped codes: this one stays
    // inline, and takes each byte's two hex digits in one load.
    static char* write_unmapped_code(char* out, unsigned lead, unsigned second, Unmapped policy) {
        char marker[8] = {'[', '0', 'x', 0, 0, 0, 0, ']'};
        std::memcpy(marker + 3, hex_pairs[lead], 2);
        std::memcpy(marker + 5, hex_pairs[second], 2);
        return write_marker(out, policy, marker);
    }
    static char* write_unmapped_char(char* out, char32_t scalar, Unmapped policy);
    static char* write_unmapped_byte(char* out, unsigned byte, Unmapped policy);

    // Two lowercase hex digits for every byte value.
    static const char hex_pairs[256][2];

    Unmapped policy_;
    std::size_t after_other_ = 1; // 0 while a Hangul group is open
};

} // namespace hanfold
