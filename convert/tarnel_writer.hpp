// The writer of Tarnel text: token ids in, output bytes out. It knows the
// Hangul group (whether "\hg{" has been written without its "}") and the
// policy for unmapped input; the readers only say which token comes next.
//
// Three kinds of kernel path write for it from what their chunk shows, and
// hand it back the state they leave, with set_form:
// - the walks close the group before an ASCII run themselves, from form(),
//   with no branch (close_group_before_run in chunk_ops.hpp),
//   and copy the run: a branch would be mispredicted at every edge of a group;
// - the walks that know from a chunk's bytes where the group stands at each
//   token (the segment walk, the syllable paths, a chunk of 32 syllables)
//   write each token in the form they know (put_token_in_form), and close the
//   group by counting the "}" that a syllable's output carries past its text
//   (token_table.hpp), or with put_group_end where they cannot;
// - the spelling of a chunk of 32 Hanja codes in the vector unit closes the
//   group with put_group_end and then writes what policy() asks for each
//   code, as put_unmapped_code would.
// Each writes exactly the bytes that this writer would, token by token.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "token_table.hpp"

namespace hanfold {

// What is written for input that has no Tarnel form: its marker, the geta
// mark (option i) or nothing (option x).
enum class Unmapped { marker, geta, hidden };

// The two forms of a token's output: while a group is open (after a
// syllable), and while none is (after anything else). Their values are the
// offsets of the forms in tables::token_outputs.
enum class Form : std::size_t { after_syllable = 0, after_other = 1 };

constexpr Form form_where(bool group_open) {
    return group_open ? Form::after_syllable : Form::after_other;
}

class TarnelWriter {
public:
    // What option i writes for each unmapped code: the geta mark in Shift_JIS.
    static constexpr char geta_mark[2] = {'\x81', '\xAC'};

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

    // The one way to close a group: "}" where one is open.
    char* put_group_end(char* out) {
        if (form_ == Form::after_syllable)
            *out++ = '}';
        form_ = Form::after_other;
        return out;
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

    // The end of the text: an open group is closed.
    char* finish(char* out) { return put_group_end(out); }

    // For the kernel paths above: the policy, and the group's state to take
    // up and to leave.
    Unmapped policy() const { return policy_; }
    Form form() const { return form_; }
    void set_form(Form form) { form_ = form; }

private:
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
    Form form_ = Form::after_other;
};

} // namespace hanfold
