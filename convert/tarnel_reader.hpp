// The reader of Tarnel text, hanfold's and uhanfold's output or a document
// written by hand, back to UTF-8:
//
// - a byte of 0x80 or more always begins a pair with the byte after it,
//   before anything else is read: the KS character of a pair that hanfold
//   writes, else the JIS X 0208 character; a byte that makes no pair is
//   U+FFFD alone, and the byte after it is read afresh;
// - \hg{CODES} becomes its syllables; a group whose letters are no run of
//   syllable codes, or that runs past the group limit, is written as typed;
// - [0xhhhh] becomes the KS character of that code and [U+XXXX] that
//   scalar, where there is one (both as hanfold and uhanfold write them);
// - a jamo transliteration becomes the compatibility jamo, except one right
//   after an ASCII letter or digit of the text, a "<word>" that a "</word>"
//   closes later on its line, and a "[" that LaTeX takes for an optional
//   argument: one after a control sequence other than "\\", or after a "]"
//   or "}" of LaTeX's own, with blanks (spaces, tabs, carriage returns and
//   at most one line feed) or nothing between, unless a group, a
//   transliteration or a marker follows it directly;
// - everything else is written unchanged.
//
// A pair, group, marker, transliteration or control word cut at the end of
// a block waits for the next block, so the output never depends on where the
// blocks were cut. Bad pairs and groups kept as typed are counted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace hanfold {

struct Kernel;

struct UnfoldOptions {
    bool keep_jamo = false;    // option j: transliterations stay as they are
    bool keep_markers = false; // option m: markers stay as they are
};

class TarnelReader {
public:
    // The letters a Hangul group may hold: a group still open past them is
    // written as typed, so that held text stays bounded.
    static constexpr std::size_t default_group_limit = std::size_t{64} * 1024;

    // What waits from one block for the next: at most a group's "\hg{", its
    // letters and the one after them, or a shorter construct.
    static constexpr std::size_t carry_capacity = default_group_limit + 64;

    // Room that convert() needs for `size` bytes of input while `waiting`
    // bytes wait from the last blocks (finish() the same for a size of 0):
    // at most three output bytes for an input byte (a byte that begins no
    // pair is U+FFFD), and the slack of the stores of 4 and 16 bytes.
    static constexpr std::size_t output_room(std::size_t size, std::size_t waiting) {
        return 3 * (size + waiting) + 16;
    }
    static constexpr std::size_t max_output(std::size_t size) {
        return output_room(size, carry_capacity);
    }
    static const std::size_t max_finish_output;

    // The input bytes that wait for the next block, at most carry_capacity.
    std::size_t waiting() const { return carry_size_; }

    // How far past a "<word>" its "</word>" is looked for, so that what
    // waits for the rest of a long line stays bounded.
    static constexpr std::size_t closing_tag_reach = 1024;

    // `group_limit` above default_group_limit is taken as that. The reader
    // runs the paths of the chosen kernel, or of the one given.
    explicit TarnelReader(UnfoldOptions options = {},
                          std::size_t group_limit = default_group_limit);
    TarnelReader(UnfoldOptions options, const Kernel& kernel,
                 std::size_t group_limit = default_group_limit);

    // Converts `size` bytes; `out` must have output_room(size, waiting())
    // bytes of room.
    // Returns the end of what was written.
    char* convert(const char* in, std::size_t size, char* out);

    // Ends the input: what still waits is converted as the end of input
    // makes it (a lone lead byte is U+FFFD, an unclosed group is as typed).
    char* finish(char* out);

    // Bad pairs and groups kept as typed, and the input offset of the first.
    std::uint64_t problems() const { return problems_; }
    std::uint64_t first_problem_offset() const { return first_problem_; }

    // Whether a "[" here would be an optional argument: after a control
    // sequence or a "]" or "}" of LaTeX's own, and the blanks after them.
    enum class Context : std::uint8_t { text, after_markup, after_markup_and_line_end };

private:
    const unsigned char* scan(const unsigned char* p, const unsigned char* end, bool at_end,
                              std::uint64_t offset, char*& out);
    // The steps of scan(), each at the construct under the cursor.
    struct Cursor;
    bool finish_control_word(Cursor& c);
    bool read_pairs(Cursor& c);
    bool read_backslash(Cursor& c);
    bool read_group(Cursor& c);
    static bool bracket_begins_nothing(const Cursor& c);
    bool read_square_bracket(Cursor& c);
    bool read_angle_bracket(Cursor& c);
    struct LinedGroup {
        const unsigned char* end; // past the group's "}", or null: not read as syllables
        bool undecided;           // the block ends before the group does
    };
    LinedGroup put_lined_group(const unsigned char* letters, const unsigned char* end, bool at_end,
                               char*& out);
    void note_problem(std::uint64_t offset) {
        if (problems_++ == 0)
            first_problem_ = offset;
    }

    UnfoldOptions options_;
    std::size_t group_limit_;
    // The kernel's paths: the skip over plain text, the runs of groups (null
    // where the group limit is too small for them) and of markers (or null).
    const unsigned char* (*skip_plain_)(const unsigned char* p, const unsigned char* end) = nullptr;
    const unsigned char* (*group_run_)(const unsigned char* p, const unsigned char* end,
                                       char*& out) = nullptr;
    const unsigned char* (*ks_markers_)(const unsigned char* p, const unsigned char* end,
                                        char*& out) = nullptr;
    Context context_ = Context::text; // at the end of what has been read
    bool in_control_word_ = false;    // the last block ended in a control word's letters
    bool word_before_ = false;        // it ended in an ASCII letter or digit of the text
    std::uint64_t problems_ = 0;
    std::uint64_t first_problem_ = 0;
    std::uint64_t consumed_ = 0;     // input bytes taken by convert() so far
    std::uint64_t carry_offset_ = 0; // input offset of carry_[0]
    std::size_t carry_size_ = 0;
    unsigned char carry_[carry_capacity] = {};
    // The letters of a group whose codes go on after a line end, put together.
    std::array<unsigned char, default_group_limit + 1> lined_letters_ = {};
};

inline constexpr std::size_t TarnelReader::max_finish_output =
    TarnelReader::output_room(0, TarnelReader::carry_capacity);

} // namespace hanfold
