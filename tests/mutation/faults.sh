# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# The planted faults, read by run.sh. Each is one exact search-and-replace on
# one file; the text must be found exactly once, or the run fails, and the
# fault is rewritten for the code as it is now (never dropped).
#
#   fault NAME BUILD KERNEL FILTER FILE WHAT SEARCH REPLACE
#
# BUILD is the preset whose build runs the tests ("test", or "asan" for a
# fault that only the sanitizers see), KERNEL the kernel that the faulty code
# belongs to ("-" for none: a fault in a kernel that the CPU cannot run is not
# run), FILTER the tests run (a GoogleTest filter; of the suites run once a
# kernel, only KERNEL's instances), WHAT what the fault breaks. A control is
# the same, but must survive, under every kernel: it changes how fast the
# code runs, not what it writes. The faults of one file follow each other:
# each file put back costs the build a rebuild of all that includes it.

kernel_tests='KernelEdges.*:Kernels/*:KernelChoice.ProgramsRunEveryKernelAlike'
utf8_tests='Kernels/Utf8*:Cases/Utf8Case.*'

fault group-left-open test sse2 "$kernel_tests" convert/tarnel_writer.hpp \
    "x86-64 kernels, -x: a group of syllables stays open across a chunk of 32 Hanja codes, and the syllables after them join it" \
    $'        out = put_group_end(out);\n        switch (policy_) {\n' \
    $'        if (policy_ == Unmapped::hidden)\n            return {out, false};\n        out = put_group_end(out);\n        switch (policy_) {\n'

fault five-letter-text-cut test avx2 "$kernel_tests" convert/kernels/ks_syllable_spellings.hpp \
    "avx2 and avx512, a chunk of 32 syllables: a syllable of five letters after the chunk's first code loses its last letter" \
    'std::uint64_t{text.count} << spelling_length_shift;' \
    'std::uint64_t{text.count - (text.count == 5)} << spelling_length_shift;'

fault group-end-after-five-letters test avx512 "$kernel_tests" convert/kernels/ks_syllable_spellings.hpp \
    "segment walk: a syllable of five letters that ASCII follows closes its group with a NUL in place of the \"}\"" \
    'std::uint64_t{tarnel::group_end} << (8 * text.count)' \
    'std::uint64_t{tarnel::group_end} << (8 * (text.count + (text.count == 5)))'

fault carry-dropped-at-segment-end test avx512 "$kernel_tests" convert/kernels/avx512/ks_segments.hpp \
    "segment walk: a syllable whose lead is the segment's last byte, followed by a code, is taken as ending the group; the next syllable opens another" \
    'const std::size_t last_place = chunk_size - 2 + carry;' \
    'const std::size_t last_place = chunk_size - 2;'

fault form-at-segment-start test avx512 "$kernel_tests" convert/kernels/avx512/ks_segments.hpp \
    "segment walk: a segment that begins with a syllable while the group is open writes it in the form after anything else, opening a second group" \
    'std::uint64_t syllables_before = std::uint64_t{writer.group_open()} << 62;' \
    'std::uint64_t syllables_before = 0;'

control dense-threshold-moved test - "$kernel_tests" convert/kernels/walk_sizes.hpp \
    "chunk walk: a chunk of exactly 40 high bytes goes to the code walk instead of the token walk; both write the same" \
    'inline constexpr int dense_chunk_high_bytes = 40;' \
    'inline constexpr int dense_chunk_high_bytes = 41;'

fault margin-cut asan - "$utf8_tests" convert/kernels/walk_utf8.hpp \
    "UTF-8 walk: a chunk is taken with too few bytes after it for its last sequence and the run copy, which read past the block (output unchanged)" \
    'std::max<std::size_t>(3, Isa::least_copy);' \
    '3;'

fault spill-unchecked test - "$utf8_tests" convert/kernels/walk_utf8.hpp \
    "UTF-8 walk: a sequence from a chunk's last byte is taken as well formed without a look at its second byte past the chunk" \
    '(spilled & ~(is_continuation(p[64]) | is_continuation(p[65]) << 1)) == 0;' \
    '(spilled & ~(is_continuation(p[64]) | 2U)) == 0;'

fault utf8-syllable-path-final test avx512 "$utf8_tests" convert/kernels/avx512/utf8_syllables.hpp \
    "avx512 UTF-8 syllable path: a chunk that ends in a syllable without a final is taken as ending in one with a final, so a final jamo after it stands alone" \
    'takes_final = tables::syllable_parts(number).final == 0;' \
    'takes_final = tables::syllable_parts(number).final != 0;'

fault utf8-slot-final-count test avx512 "$utf8_tests" convert/kernels/avx512/utf8_syllables.hpp \
    "avx512 UTF-8 syllable path: the syllable number divided by 28 is one short for the last four of every 28, so those syllables take the next initial's or medial's letters and a final past the last" \
    '_mm512_mulhi_epu16(_mm512_srli_epi16(numbers, 2), _mm512_set1_epi16(9363));' \
    '_mm512_mulhi_epu16(_mm512_srli_epi16(numbers, 2), _mm512_set1_epi16(9362));'

fault utf8-slot-group-closed-at-chunk-end test avx512 "$utf8_tests" convert/kernels/avx512/utf8_syllables.hpp \
    "avx512 UTF-8 syllable path: a chunk that ends in a syllable writes the group's \"}\" after it, though the group stays open for the syllable that begins the next chunk" \
    'syllables & ~(syllables >> 3) & ~(std::uint64_t{ends_in_syllable} << last_place);' \
    'syllables & ~(syllables >> 3);'

fault utf8-slot-close-before-syllable test avx512 "$utf8_tests" convert/kernels/avx512/utf8_syllables.hpp \
    "avx512 UTF-8 syllable path: a chunk that begins with a syllable while the group is open closes it first, so a \"}\" splits the group" \
    'out += static_cast<std::size_t>(group_open) & ~syllables & 1U;' \
    'out += static_cast<std::size_t>(group_open) & 1U;'

fault utf8-syllable-path-past-the-last test avx512 "$utf8_tests" convert/kernels/avx512/utf8_syllables.hpp \
    "avx512 UTF-8 syllable path: U+D7A4, one past the last syllable, is taken for a syllable, and writes a NUL among its letters" \
    'static_cast<short>(tables::syllable_count))) != lanes' \
    'static_cast<short>(tables::syllable_count + 1))) != lanes'

fault utf8-syllable-path-final-after-ascii test avx512 "$utf8_tests" convert/kernels/avx512/utf8_syllables.hpp \
    "avx512 UTF-8 syllable path: a chunk that ends in ASCII is taken as ending in a syllable without a final where its last three bytes decode as one (a syllable with a final, then \"d\"), so a final jamo after it joins the ASCII" \
    'takes_final = takes_final & ends_in_syllable;' \
    ''

unfold_group_tests='Kernels/UnfoldGroupRuns.*'

fault bracket-closed-too-far test - "$unfold_group_tests" convert/tarnel_groups.hpp \
    "runs of groups: a \"[\" or \"<\" whose \"]\" or \">\" lies nine to twelve bytes on is taken as plain text, though a marker closes there" \
    'shut_near |= shut_near >> 4; // a "]" or ">" one to twelve bytes on' \
    'shut_near |= 0; // a "]" or ">" one to twelve bytes on'

fault backslash-before-group-plain test - "$unfold_group_tests" convert/tarnel_groups.hpp \
    "runs of groups: a backslash before a group's backslash is taken as plain text, though the two are a control symbol and the group is none" \
    'plain & (m.highs | (m.backslashes & (m.backslashes >> 1)) | (m.opens & shut_near));' \
    'plain & (m.highs | (m.opens & shut_near));'

fault late-bracket-in-plain-run test avx512 "$unfold_group_tests" convert/tarnel_groups.hpp \
    "avx512 runs through plain text: a \"[\" in a window's last twelve bytes is taken as plain text, though its marker closes in the next window" \
    'before &= ~std::uint64_t{0} << 52;' \
    'before &= std::uint64_t{1} << 63;'

fault bracket-stop test avx512 "$unfold_group_tests" convert/tarnel_groups.hpp \
    "avx512 runs through plain text: a run stops after a \"]\", which may be LaTeX's own, and the \"[\" after it, an optional argument, becomes a jamo" \
    "byte != '\\\\' && byte != '[' && byte != '<' && byte != ']' &&" \
    "byte != '\\\\' && byte != '[' && byte != '<' &&"

fault long-plain-between-groups-cut test - "$unfold_group_tests" convert/tarnel_groups.hpp \
    "runs of groups: plain text of 17 to 64 bytes before a group loses all but its first 16 bytes" \
    'if (plain_to - plain_from > 16)' \
    'if (plain_to - plain_from > 64)'

fault control-symbol-stop test avx512 "$unfold_group_tests" convert/kernels/avx512/unfold_runs.cpp \
    "avx512 runs through plain text: a run stops after a control symbol such as \\\", and the \"[\" after it, an optional argument, becomes a jamo" \
    '(kind(stop_kind) | (letters & ~control_words)) & ~(backslashes << 1);' \
    '(kind(stop_kind) | (letters & ~control_words));'

fault group-syllables-from-next test avx512 "$unfold_group_tests" convert/kernels/avx512/unfold_runs.cpp \
    "avx512 runs of groups: the syllables of a window's second 32 bytes are taken from the register one syllable on, so they write the next syllable's UTF-8" \
    '_mm512_set1_epi8(static_cast<char>(std::popcount(utf8_low_slots)))),' \
    '_mm512_set1_epi8(static_cast<char>(std::popcount(utf8_low_slots) + 3))),'

fault marker-digit-past-f test avx512 "$unfold_group_tests" convert/kernels/avx512/unfold_runs.cpp \
    "avx512 runs of markers: a \"g\" is taken as a hex digit, so \"[0xb0ag]\" among eight markers becomes a character" \
    "_mm512_sub_epi8(digits, _mm512_set1_epi8('a')), _mm512_set1_epi8(5));" \
    "_mm512_sub_epi8(digits, _mm512_set1_epi8('a')), _mm512_set1_epi8(6));"

fault portable-window-no-highs test portable "$unfold_group_tests" convert/kernels/portable_unfold.cpp \
    "portable runs of groups: a window's high bytes are not marked, so a pair in the plain text between groups is copied as it is" \
    '            add(masks.highs, high_kind);
' \
    ''

fault portable-skip-passes-angle test portable 'Kernels/Unfold*' convert/kernels/portable_unfold.cpp \
    "portable skip over plain text: a \"<\" is passed over, so a jamo transliteration in angle brackets stays as it is" \
    "equal('\\\\') | equal('[') | equal('<')) & top_bits;" \
    "equal('\\\\') | equal('[')) & top_bits;"

fault angle-before-blank-passed test - 'Cases/UnfoldTable.*' convert/tarnel_reader.cpp \
    "scan: a \"<\" before a blank is passed over as beginning nothing, so the filler's transliteration \"<  >\" stays" \
    "(byte == '[' ? p[1] != '0' : p[1] != ' ' && p[1] != '[');" \
    "(byte == '[' ? p[1] != '0' : p[1] != '[');"

fault control-word-h-dropped-at-end test - 'Cases/UnfoldTable.*' convert/tarnel_reader.cpp \
    "scan: input that ends in \"\\h\" or \"\\hg\" waits for a next block that never comes, and loses them" \
    "if (next == 'h' && left < 4 && !c.at_end && (left < 3 || p[2] == 'g'))" \
    "if (next == 'h' && left < 4 && (left < 3 || p[2] == 'g'))"

fault scalar-10000-in-three-bytes test - 'Cases/UnfoldTable.*' convert/tarnel_reader.cpp \
    "scan: the marker [U+10000] is written as three bytes of UTF-8, not four" \
    '} else if (scalar < 0x10000) {' \
    '} else if (scalar <= 0x10000) {'

fault bad-lead-takes-next-byte test - 'Cases/UnfoldTable.*:Kernels/UnfoldBadLeads.*' convert/tarnel_reader.cpp \
    "pairs: a lead that makes no pair takes the byte after it into its U+FFFD, so the ASCII byte, backslash or line feed there is lost" \
    $'note_problem(c.offset_of(p));\n            p += 1;' \
    $'note_problem(c.offset_of(p));\n            p += 2;'

fault short-write-restarts test - 'Faults.*' driver/filter.cpp \
    "output: after a short write to a non-blocking output, the rest is written from the start of the buffer again" \
    $'        data += written;\n' \
    ''

fault read-waits-for-output test - 'Faults.*' driver/filter.cpp \
    "input: a non-blocking input that has nothing yet is waited on for room to write, which a pipe's reading end never has: nothing comes out until the writer closes" \
    '(would_block() && wait_for(fd, POLLIN))' \
    '(would_block() && wait_for(fd, POLLOUT))'

fault long-tail-wraps test - 'UnfoldLongCodes.*' convert/tarnel_reader.cpp \
    "single groups: a syllable code whose tail has 64 letters or more wraps to a short tail, and a group of no codes is read as syllables" \
    'std::min(static_cast<unsigned>(next - start - 1), 8U);' \
    'static_cast<unsigned>(next - start - 1);'

# The process tests of hanfold and uhanfold on many threads (this check
# builds no hanunfold).
thread_tests='Programs/OnThreads.*:Threads.*-Programs/OnThreads.*/hanunfold*'
cut_tests="SafeCuts.*:Edges/CutRules.*:$thread_tests"

fault ks-cut-inside-a-code test - "$cut_tests" convert/safe_cuts.cpp \
    "safe cuts: KS text is cut before any ASCII byte, even one after a lead byte, which splits a two-byte code between two pieces" \
    $'bool ks_safe_before(const unsigned char* at) {\n    return is_ascii(at[-1]) && is_ascii(at[0]);' \
    $'bool ks_safe_before(const unsigned char* at) {\n    return is_ascii(at[0]);'

fault tarnel-cut-after-backslash test - "$cut_tests" convert/safe_cuts.cpp \
    "safe cuts: Tarnel text is cut after an empty line whose first line feed a backslash takes" \
    "if (at[-1] != '\\n' || at[-3] == '\\\\')" \
    "if (at[-1] != '\\n')"

fault piece-converter-not-finished test - "$thread_tests" driver/parallel_filter.hpp \
    "many threads: a piece's converter is not finished, so what it holds back at the piece's end (a lead byte, a \"<\") is lost" \
    'converter->finish(converter->convert(slot.input, slot.size, slot.output));' \
    'converter->convert(slot.input, slot.size, slot.output);'

fault stream-rest-after-cut-lost test - "$thread_tests" driver/parallel_filter.hpp \
    "many threads, a stream: the bytes read past a piece's cut are lost, not carried into the next piece" \
    'rest_ = have - cut;' \
    'rest_ = 0;'

fault pipe-not-widened test - "$thread_tests" driver/parallel_filter.hpp \
    "many threads, a narrow pipe: read as made, never widened (so always on one thread)" \
    '            parallel_io::widen_pipe(in_fd_);' \
    '            (void)in_fd_;'

fault partial-write-taken-as-whole test - "$thread_tests" driver/parallel_filter.hpp \
    "many threads: a piece written by one write(), whose short count is taken as the whole, so a write that stops short at the last piece is a success" \
    '                if (!filter_io::write_all(out_fd_, slot->output, slot->output_size))' \
    '                if (::write(out_fd_, slot->output, slot->output_size) < 0)'
