/*
 * Turns converted text back to UTF-8 in two ways, so that one result can be checked against the
 * other. The slow way reads the input from left to right and decides at each byte whether a
 * Shift_JIS pair, a backslash sequence, a bracket marker, a jamo transliteration or plain text
 * starts there, carrying along what came before. Both its table lookups and its group splitting
 * draw on one set of tables, built at first use and not changed after. The other way feeds a
 * TarnelReader block by block and gathers its output and counts into the same result type, which
 * compares by value.
 */
#include "reference_unfold.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "jis_x0208.hpp"
#include "ks_unicode.hpp"
#include "letters.hpp"
#include "syllable_spelling.hpp"
#include "symbol_sources.hpp"
#include "utf8_encode.hpp"

namespace hanfold::testing {

namespace {

// The maps are keyed by code, so a later entry for a code replaces an earlier one. The jamo stay a
// list, since they are matched as prefixes of the text and not looked up whole.
struct Tables {
    std::map<unsigned, char32_t> pairs;        // Shift_JIS code -> character
    std::map<std::string, char32_t> syllables; // syllable code -> syllable
    std::vector<std::pair<std::string, char32_t>> jamo;
    std::map<unsigned, char32_t> ks; // KS code -> character
};

// Gives 0 for a code that the list lacks. Callers store the result as it comes, so the codes they
// pass are expected to be in the list.
char32_t ks_character(unsigned code) {
    for (const auto& pair : tables::ks_unicode_pairs)
        if (pair.ks == code)
            return pair.scalar;
    return 0;
}

// Lays the KS codes of each stretch on consecutive Shift_JIS codes from its first_sjis on. It must
// run after the standard pairs are stored, because its assignments are meant to replace them.
template <std::size_t N>
void add_written_pairs(Tables& tables, const std::array<tables::Stretch, N>& stretches) {
    for (const auto& stretch : stretches) {
        unsigned sjis = stretch.first_sjis;
        bool first = true;
        tables::for_each_ks_code(stretch.ks_codes, [&](std::uint16_t ks) {
            // The first KS code belongs to first_sjis itself, so stepping starts with the second.
            // The trail byte 0x7F is not used in Shift_JIS and is stepped over: 0x837E is followed
            // by 0x8380. There is no step to the next lead byte, so a stretch has to stay within
            // one.
            if (!first)
                sjis = (sjis & 0xFF) == 0x7E ? sjis + 2 : sjis + 1;
            first = false;
            tables.pairs[sjis] = ks_character(ks);
        });
    }
}

// Built once, on the first call; each later call returns the same object, so references into it
// stay good while the tests run.
const Tables& unfold_reference_tables() {
    static const std::unique_ptr<Tables> built = [] {
        auto tables = std::make_unique<Tables>();
        for (const auto& pair : tables::sjis_unicode_pairs)
            tables->pairs[pair.sjis] = pair.scalar;
        // hanfold's own pairs read back as the KS characters they stand for.
        add_written_pairs(*tables, tables::symbol_stretches);
        add_written_pairs(*tables, tables::kana_stretches);
        // The index s counts syllables in Unicode order from U+AC00, so s = 28 is stored as U+AC1C
        // under the spelling of syllable 28.
        for (std::size_t s = 0; s < tables::syllable_count; ++s)
            tables->syllables[syllable_spelling(s)] = static_cast<char32_t>(0xAC00 + s);
        // The place in jamo_values gives the KS code: entry 0 is 0xA4A1 and entry 30 is 0xA4BF.
        // Reordering that list would change which character each transliteration means.
        for (std::size_t n = 0; n < tables::jamo_values.size(); ++n)
            tables->jamo.emplace_back(std::string(tables::jamo_values[n]),
                                      ks_character(0xA4A1 + static_cast<unsigned>(n)));
        for (const auto& pair : tables::ks_unicode_pairs)
            tables->ks[pair.ks] = pair.scalar;
        return tables;
    }();
    return *built;
}

// Plain ranges instead of isalpha, which depends on the locale and must not be given a negative
// char.
bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

template <std::size_t N>
constexpr std::size_t longest(const std::array<std::string_view, N>& list) {
    std::size_t size = 0;
    for (const std::string_view text : list)
        size = std::max(size, text.size());
    return size;
}

// The longest syllable code: one initial letter, three medial, two final.
constexpr std::size_t longest_code = longest(tables::initial_letters) +
                                     longest(tables::medial_letters) +
                                     longest(tables::final_letters);
// split_syllables tries no code longer than this, so a change to the letter lists that alters the
// bound stops the build here.
static_assert(longest_code == 6);

// The syllables of `letters`, split by trying every code at every place.
std::optional<std::string> split_syllables(const std::string& letters) {
    const auto& codes = unfold_reference_tables().syllables;
    // reach[i]: the code that begins a split of letters[i..], if any.
    std::vector<std::optional<std::string>> reach(letters.size() + 1);
    // splits[i] says whether letters[i..] can be cut wholly into codes. The empty rest counts as
    // cut, which gives the walk below its starting point.
    std::vector<bool> splits(letters.size() + 1, false);
    splits[letters.size()] = true;
    // Going from the end backwards means splits[i + length] is already settled when it is asked
    // for. Lengths are tried upwards and the first that works is kept, so the shortest code wins:
    // if ab, cd and abcd were all codes, "abcd" would be read as ab and cd.
    for (std::size_t i = letters.size(); i-- > 0;)
        for (std::size_t length = 2; length <= longest_code && i + length <= letters.size();
             ++length)
            if (splits[i + length] && codes.count(letters.substr(i, length)) != 0) {
                splits[i] = true;
                reach[i] = letters.substr(i, length);
                break;
            }
    // An empty group is refused like one that cannot be split, so the caller counts it as a
    // problem.
    if (letters.empty() || !splits[0])
        return std::nullopt;
    std::string text;
    // Each step lands on a place whose splits entry is true, so reach holds a code there and the
    // last step ends exactly at the end of the letters.
    for (std::size_t i = 0; i < letters.size(); i += reach[i]->size())
        text += utf8(codes.at(*reach[i]));
    return text;
}

// The character of a marker at the start of `rest`, with the marker's length;
// no_character for a marker that names none.
constexpr char32_t no_character = 0x110000;
// no_character lies one past the last code point, 0x10FFFF, so it cannot be mistaken for a
// character, not even for U+0000.
struct Marker {
    std::size_t length;
    char32_t character;
};

// An empty result means that the "[" starts no marker and is left to the other rules. A marker
// that has the right form but names nothing still returns its length, so the caller can copy it
// whole.
std::optional<Marker> read_marker(std::string_view rest) {
    const auto all_hex = [](std::string_view digits, std::string_view alphabet) {
        return !digits.empty() && digits.find_first_not_of(alphabet) == std::string_view::npos;
    };
    // The size is tested before rest[7] is read. Only lower-case digits are taken here and only
    // upper-case ones after "U+", the same cases in which the UTF-8 reference writes its markers.
    if (rest.substr(0, 3) == "[0x" && rest.size() >= 8 && rest[7] == ']' &&
        all_hex(rest.substr(3, 4), "0123456789abcdef")) {
        const unsigned code = std::stoul(std::string(rest.substr(3, 4)), nullptr, 16);
        const auto& ks = unfold_reference_tables().ks;
        const auto found = ks.find(code);
        return Marker{8, found == ks.end() ? no_character : found->second};
    }
    // A single byte, as in "[0xff]", has the form of a marker but names no character.
    if (rest.substr(0, 3) == "[0x" && rest.size() >= 6 && rest[5] == ']' &&
        all_hex(rest.substr(3, 2), "0123456789abcdef"))
        return Marker{6, no_character};
    // The place of the "]" settles the number of digits: in "[U+1F600]" it is at index 8, so there
    // are five digits and the marker is 4 + 5 = 9 bytes long.
    if (rest.substr(0, 3) == "[U+")
        for (std::size_t digits = 4; digits <= 6; ++digits)
            if (rest.size() > 3 + digits && rest[3 + digits] == ']' &&
                all_hex(rest.substr(3, digits), "0123456789ABCDEF")) {
                const unsigned long scalar =
                    std::stoul(std::string(rest.substr(3, digits)), nullptr, 16);
                // Surrogates and values above 0x10FFFF have no UTF-8 form, so "[U+D800]" is taken
                // as a marker of 8 bytes without a character.
                const bool is_scalar = scalar <= 0x10FFFF && (scalar < 0xD800 || scalar > 0xDFFF);
                return Marker{4 + digits, is_scalar ? static_cast<char32_t>(scalar) : no_character};
            }
    return std::nullopt;
}

// The length of the jamo transliteration at the start of `rest`, or 0.
std::size_t jamo_length(std::string_view rest) {
    // The first entry that matches decides, so if one value were the start of another, their order
    // in the list would matter.
    for (const auto& [value, character] : unfold_reference_tables().jamo)
        if (rest.substr(0, value.size()) == value)
            return value.size();
    return 0;
}

bool is_ascii_alnum(char c) {
    return is_letter(c) || (c >= '0' && c <= '9');
}

// Whether the angle-bracket word of `length` bytes at the start of `rest` is
// closed by its "</...>" on its line, within the reach.
bool closed_on_its_line(std::string_view rest, std::size_t length) {
    // The length comes from jamo_length, so it does not exceed rest. The whole closing tag has to
    // fit in the reach; one cut off by its end is not found.
    std::string_view line = rest.substr(length, TarnelReader::closing_tag_reach);
    line = line.substr(0, line.find('\n'));
    // Drops the first and last byte of the word and builds its closing tag: a word "<x>" has
    // length 3 and looks for "</x>".
    const std::string tag = "</" + std::string(rest.substr(1, length - 2)) + ">";
    return line.find(tag) != std::string_view::npos;
}

// A group whose codes are broken over lines: each line end, with the spaces
// and tabs around it, is taken out; what is left must be codes, and the
// group must close before a blank line or a blank inside a line.
struct LinedGroup {
    std::string text;
    std::size_t length; // of the codes, the blanks and the "}"
};

// Here rest starts just after the "\hg{". The limit is measured up to the "}" and so counts the
// blanks as well as the letters.
std::optional<LinedGroup> lined_group(std::string_view rest, std::size_t group_limit) {
    const std::size_t close = rest.find('}');
    if (close == std::string_view::npos || close > group_limit)
        return std::nullopt;
    std::string letters;
    std::size_t k = 0;
    while (k < close) {
        // The "}" at close is no blank, so the search always finds something and k cannot pass
        // close.
        const std::size_t blanks_end = rest.find_first_not_of(" \t\n", k);
        if (blanks_end == k) {
            letters += rest[k++];
            continue;
        }
        const std::string_view blanks = rest.substr(k, blanks_end - k);
        // Each run of blanks must hold exactly one line feed. "ab\n  cd" is joined to "abcd",
        // while "ab cd" has none and "ab\n\ncd" has two, and both are refused.
        if (std::count(blanks.begin(), blanks.end(), '\n') != 1)
            return std::nullopt;
        k = blanks_end;
    }
    if (!std::all_of(letters.begin(), letters.end(),
                     [](char c) { return is_letter(c) || c == '\''; }))
        return std::nullopt;
    const auto syllables = split_syllables(letters);
    if (!syllables)
        return std::nullopt;
    return LinedGroup{*syllables, close + 1};
}

} // namespace

Unfolded reference_unfold(std::string_view input, UnfoldOptions options, std::size_t group_limit) {
    const Tables& tables = unfold_reference_tables();
    Unfolded result;
    // The offset is stored only when the count was still 0, so later problems leave it alone.
    const auto problem = [&](std::size_t at) {
        if (result.problems++ == 0)
            result.first_problem = at;
    };
    // May a "[" here be an optional argument: after markup, and after markup
    // and one line feed (blanks between either way).
    enum { text, markup, markup_and_line_end } context = text;
    // Whether the byte before is an ASCII letter or digit of the text (not
    // of a control word or a pair).
    bool after_word = false;
    std::string& out = result.text;
    std::size_t i = 0;
    while (i < input.size()) {
        const auto byte = static_cast<unsigned char>(input[i]);
        const std::string_view rest = input.substr(i);
        if (byte >= 0x80) {
            // A lead byte before a line feed stands alone, so that the line feed survives and the
            // next line starts cleanly.
            if (i + 1 == input.size() || input[i + 1] == '\n') {
                problem(i);
                out += utf8(0xFFFD);
                i += 1;
            } else {
                const unsigned code = byte << 8 | static_cast<unsigned char>(input[i + 1]);
                const auto found = tables.pairs.find(code);
                // Only the lead is replaced. The byte after it is read anew and may itself start a
                // pair or a control sequence.
                if (found == tables.pairs.end()) { // the lead alone
                    problem(i);
                    out += utf8(0xFFFD);
                    i += 1;
                } else {
                    out += utf8(found->second);
                    i += 2;
                }
            }
            context = text;
            after_word = false;
        } else if (byte == '\\') {
            after_word = false;
            const char next = i + 1 < input.size() ? input[i + 1] : '\0';
            // The backslash is copied by itself, so that the high byte after it is still read as
            // the start of a pair in the next round.
            if (i + 1 == input.size() || static_cast<unsigned char>(next) >= 0x80) {
                out += '\\';
                i += 1;
                context = text;
            } else if (rest.substr(0, 4) == "\\hg{") {
                std::size_t end = i + 4;
                // May run one letter past the limit, which makes letters.size() exceed group_limit
                // and so refuses a group that is too long.
                while (end < input.size() && end - (i + 4) <= group_limit &&
                       (is_letter(input[end]) || input[end] == '\''))
                    ++end;
                const std::string letters(input.substr(i + 4, end - (i + 4)));
                auto syllables =
                    end < input.size() && input[end] == '}' && letters.size() <= group_limit
                        ? split_syllables(letters)
                        : std::nullopt;
                // Tried only after the plain reading fails, since it alone takes out line ends.
                if (!syllables) {
                    const auto lined = lined_group(input.substr(i + 4), group_limit);
                    if (lined) {
                        out += lined->text;
                        i += 4 + lined->length;
                        context = text;
                        continue;
                    }
                }
                if (syllables) {
                    out += *syllables;
                    i = end + 1;
                } else {
                    // The opening and the letters read so far are copied as they stand, and
                    // reading goes on at the byte that stopped the scan. If the last byte copied
                    // is a letter, a transliteration right behind it must not be read as one.
                    problem(i);
                    out += input.substr(i, end - i);
                    after_word = end > i + 4 && is_ascii_alnum(input[end - 1]);
                    i = end;
                }
                context = text;
            } else if (is_letter(next)) {
                std::size_t end = i + 2;
                while (end < input.size() && is_letter(input[end]))
                    ++end;
                out += input.substr(i, end - i);
                i = end;
                context = markup;
            } else { // "\\" takes only a length, and a jamo after it is text
                // Both bytes go out together, so the "<" of "\<" or the "[" of "\[" is never tried
                // as a transliteration or marker.
                out += input.substr(i, 2);
                i += 2;
                context = next == '\\' ? text : markup;
            }
        } else if (const auto marker = byte == '[' ? read_marker(rest) : std::nullopt) {
            if (marker->character != no_character && !options.keep_markers)
                out += utf8(marker->character);
            else
                out += rest.substr(0, marker->length);
            i += marker->length;
            context = text;
            after_word = false;
        } else {
            // A transliteration is text unless it follows a letter or digit,
            // is a "<word>" that its "</word>" closes, or is a "[" of
            // LaTeX's own: after markup, unless a group, a transliteration
            // or a marker follows it directly.
            const std::size_t length =
                options.keep_jamo || after_word || (byte != '<' && byte != '[') ? 0
                                                                                : jamo_length(rest);
            bool jamo = false;
            // The length is 0 when transliterations are kept, after a letter or digit, or for a
            // byte other than "<" and "[", so those cases fall through to plain copying.
            if (length > 0) {
                const std::string_view after = rest.substr(length);
                if (byte == '<')
                    jamo = !closed_on_its_line(rest, length);
                else
                    jamo = context == text || after.substr(0, 4) == "\\hg{" ||
                           jamo_length(after) > 0 || (after.starts_with('[') && read_marker(after));
            }
            if (jamo) {
                for (const auto& [value, character] : tables.jamo)
                    if (value.size() == length && rest.substr(0, length) == value)
                        out += utf8(character);
                i += length;
            }
            after_word = !jamo && is_ascii_alnum(static_cast<char>(byte));
            if (!jamo) {
                out += static_cast<char>(byte);
                i += 1;
                // Blanks other than a line feed leave the context as it is. After "}" one line
                // feed gives markup_and_line_end, and a second gives text, so a "[" behind a blank
                // line is no argument.
                if (byte == ']' || byte == '}')
                    context = markup;
                else if (byte == '\n')
                    context = context == markup ? markup_and_line_end : text;
                else if (byte != ' ' && byte != '\t' && byte != '\r')
                    context = text;
            } else {
                context = text;
            }
        }
    }
    return result;
}

void PrintTo(const Unfolded& unfolded, std::ostream* os) {
    static constexpr char hex[] = "0123456789abcdef";
    *os << '"';
    const std::string_view text = unfolded.text;
    for (const char c : text.substr(0, 300)) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, so a \x in the printout always stands for an escaped byte.
        if (byte >= 0x20 && byte < 0x7F && byte != '\\')
            *os << c;
        else
            *os << "\\x" << hex[byte >> 4] << hex[byte & 15];
    }
    *os << (text.size() > 300 ? "\"... (" : "\" (") << text.size() << " bytes), "
        << unfolded.problems << " problems, the first at " << unfolded.first_problem;
}

Unfolded unfold_in_blocks(std::string_view input, UnfoldOptions options,
                          const std::vector<std::size_t>& block_sizes, std::size_t group_limit,
                          const Kernel& kernel) {
    TarnelReader reader(options, kernel, group_limit);
    Unfolded result;
    std::size_t turn = 0;
    while (!input.empty()) {
        // The last block is cut to what is left. block_sizes must not be empty, and at least one
        // size must be above 0, or the input would never shrink.
        const std::size_t size = std::min(input.size(), block_sizes[turn++ % block_sizes.size()]);
        const std::vector<char> block(input.begin(),
                                      input.begin() + static_cast<std::ptrdiff_t>(size));
        // The room depends on what waits before the call, so waiting() is asked ahead of convert.
        std::vector<char> buffer(TarnelReader::output_room(size, reader.waiting()));
        const char* end = reader.convert(block.data(), size, buffer.data());
        result.text.append(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
        input.remove_prefix(size);
    }
    // Runs for empty input too. The counts are read after finish, so they include whatever it
    // adds.
    std::vector<char> buffer(TarnelReader::output_room(0, reader.waiting()));
    const char* end = reader.finish(buffer.data());
    result.text.append(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    result.problems = reader.problems();
    result.first_problem = reader.first_problem_offset();
    return result;
}

} // namespace hanfold::testing
