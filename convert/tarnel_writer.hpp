// The writer of Tarnel text, and the one owner of its syntax and of the
// Hangul group's state: token ids in, output bytes out. It knows whether a
// group is open ("\hg{" written without its end) and the policy for unmapped
// input; the readers only say which token comes next.
//
// A kernel path that writes a stretch of output in the vector unit takes its
// bytes from tables/tarnel_syntax.hpp and the token tables, and hands the
// writer the group's state it leaves (set_group_open): the writer is passed
// to such paths by value and comes back in their result, so that the walks'
// copy never has its address taken and stays in registers. The policy is
// applied here alone: a path that spells markers in bulk does it through
// put_unmapped_codes.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "tarnel_syntax.hpp"
#include "token_table.hpp"

namespace hanfold {

// What is written for input that has no Tarnel form: its marker, the geta
// mark (option i) or nothing (option x).
enum class Unmapped { marker, geta, hidden };

// The two forms of a token's output, the columns of tables::token_outputs:
// while a group is open (after a syllable), and while none is (after anything
// else).
enum class Form : std::size_t { after_syllable = 0, after_other = 1 };

constexpr Form form_where(bool group_open) {
    return group_open ? Form::after_syllable : Form::after_other;
}

class TarnelWriter {
public:
    explicit TarnelWriter(Unmapped policy) : policy_(policy) {}

    // A mapped token: its output after a syllable or after anything else.
    char* put_token(char* out, std::size_t id) {
        char* const next = put_token_in_form(out, id, form_);
        // A value, not a branch, which would be mispredicted at every edge
        // of a group.
        form_ = static_cast<Form>(static_cast<std::size_t>(!tables::is_syllable_id(id)));
        return next;
    }

    // A mapped token in the form the caller chose, stored whole (`out` needs
    // 16 bytes of room), of which its length counts; the writer's state is
    // left alone, for a kernel that knows from its chunk where the group
    // stands.
    static char* put_token_in_form(char* out, std::size_t id, Form form) {
        const tables::TokenOutput& output =
            tables::token_outputs[2 * id + static_cast<std::size_t>(form)];
        std::memcpy(out, output.text, sizeof output);
        return out + output.length;
    }

    // The final letters of a final jamo that joins the syllable just written,
    // which had none: the group stays open, and the code grows by them.
    static char* put_final_letters(char* out, std::string_view letters) {
        std::memcpy(out, letters.data(), letters.size());
        return out + letters.size();
    }

    // The one way to close a group: its end where one is open.
    char* put_group_end(char* out) {
        if (form_ == Form::after_syllable)
            *out++ = tarnel::group_end;
        form_ = Form::after_other;
        return out;
    }

    // Before an ASCII run of `count` bytes, maybe none: the group closed
    // where count is not 0, with no branch, which would be mispredicted at
    // every edge of a group. The byte at `out` is written either way.
    char* close_group_before_run(char* out, std::size_t count) {
        // In the forms' values: 0 after a syllable, 1 after anything else.
        const auto other = static_cast<std::size_t>(form_);
        const std::size_t closes = count != 0 ? 1 : 0;
        *out = tarnel::group_end;
        form_ = static_cast<Form>(other | closes);
        return out + (closes & (other ^ 1U));
    }

    // Unmapped input: each closes an open group, then writes its marker, the
    // geta mark or nothing, as the policy asks. The markers are written out of
    // line and never see the writer itself, so that a writer held in a local
    // stays in registers while the bytes it writes go out.
    char* put_unmapped_code(char* out, unsigned lead, unsigned second) { // [0xhhhh]
        return write_unmapped_code(put_group_end(out), lead, second, policy_);
    }
    char* put_unmapped_char(char* out, char32_t scalar) { // [U+XXXX]
        return write_unmapped_char(put_group_end(out), scalar, policy_);
    }
    char* put_unmapped_byte(char* out, unsigned byte) { // [0xhh]
        return write_unmapped_byte(put_group_end(out), byte, policy_);
    }

    // `count` unmapped codes at once, for a kernel path that spells their
    // markers in bulk: the group closed, and the geta marks or nothing
    // written, as the policy asks; `spell_markers` says whether the path is
    // to write the markers at `out` itself, as put_unmapped_code would. (A
    // callback would be built for the baseline, out of the kernel's reach.)
    struct UnmappedCodes {
        char* out;
        bool spell_markers;
    };
    UnmappedCodes put_unmapped_codes(char* out, std::size_t count) {
        out = put_group_end(out);
        switch (policy_) {
        case Unmapped::hidden:
            break;
        case Unmapped::geta:
            for (std::size_t n = 0; n < count; ++n)
                std::memcpy(out + n * sizeof tarnel::geta_mark, tarnel::geta_mark,
                            sizeof tarnel::geta_mark);
            return {out + count * sizeof tarnel::geta_mark, false};
        case Unmapped::marker:
            return {out, true};
        }
        return {out, false};
    }

    // The marker of one code, for a path told by put_unmapped_codes to spell
    // the markers: "[0xhhhh]".
    static char* put_code_marker(char* out, unsigned lead, unsigned second) {
        static constexpr char frame[tarnel::code_marker_size] = {'[', '0', 'x', 0, 0, 0, 0, ']'};
        std::memcpy(out, frame, sizeof frame);
        std::memcpy(out + tarnel::code_marker_start.size(), hex_pairs.of[lead], 2);
        std::memcpy(out + tarnel::code_marker_start.size() + 2, hex_pairs.of[second], 2);
        return out + sizeof frame;
    }

    // The end of the text: an open group is closed.
    char* finish(char* out) { return put_group_end(out); }

    // For the kernel paths that write the group's edges themselves: the
    // group's state to take up and to leave.
    bool group_open() const { return form_ == Form::after_syllable; }
    void set_group_open(bool open) { form_ = form_where(open); }

private:
    // The geta mark, or `marker`.
    template <std::size_t length>
    static char* write_marker(char* out, Unmapped policy, const char (&marker)[length]) {
        if (policy == Unmapped::hidden)
            return out;
        if (policy == Unmapped::geta) {
            std::memcpy(out, tarnel::geta_mark, sizeof tarnel::geta_mark);
            return out + sizeof tarnel::geta_mark;
        }
        std::memcpy(out, marker, length);
        return out + length;
    }

    // The frame of a marker of `size` bytes: its start, room for the digits
    // and its end.
    template <std::size_t size>
    static constexpr std::array<char, size> marker_frame(std::string_view start) {
        std::array<char, size> frame{};
        for (std::size_t n = 0; n < start.size(); ++n)
            frame[n] = start[n];
        frame[size - 1] = tarnel::marker_end;
        return frame;
    }

    // A whole text of Hanja is nothing but unmapped codes: this one stays
    // inline, and takes each byte's two hex digits in one load.
    static char* write_unmapped_code(char* out, unsigned lead, unsigned second, Unmapped policy) {
        // Spelt out: the compiler builds it in a register with no chain
        // from one marker to the next only from character literals.
        char marker[tarnel::code_marker_size] = {'[', '0', 'x', 0, 0, 0, 0, ']'};
        static_assert(tarnel::code_marker_start == "[0x" && tarnel::marker_end == ']');
        std::memcpy(marker + tarnel::code_marker_start.size(), hex_pairs.of[lead], 2);
        std::memcpy(marker + tarnel::code_marker_start.size() + 2, hex_pairs.of[second], 2);
        return write_marker(out, policy, marker);
    }
    static char* write_unmapped_char(char* out, char32_t scalar, Unmapped policy);
    static char* write_unmapped_byte(char* out, unsigned byte, Unmapped policy);

    // tarnel::lower_hex_pairs, as a plain array defined out of line: the
    // markers' loop compiles tighter so.
    static const tarnel::HexPairs hex_pairs;

    Unmapped policy_;
    Form form_ = Form::after_other;
};

} // namespace hanfold
