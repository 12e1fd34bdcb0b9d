// SPDX-License-Identifier: MIT
// Deterministic KS C 5601 test texts for the benchmarks.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "random.hpp"

namespace hanfold::bench {

enum class CorpusKind {
    realistic, // prose: words of Zipf-distributed syllables, shaped after real text
    syllables, // one unbroken run of syllables, no ASCII at all
    hanja,     // unmapped codes only: the marker makes 8 bytes of 2
    mixed,     // Korean phrases between ASCII runs of every length, as in
               // message catalogs, mail and source with Korean comments
};

inline bool parse_corpus_kind(std::string_view name, CorpusKind& kind) {
    if (name == "realistic")
        kind = CorpusKind::realistic;
    else if (name == "syllables")
        kind = CorpusKind::syllables;
    else if (name == "hanja")
        kind = CorpusKind::hanja;
    else if (name == "mixed")
        kind = CorpusKind::mixed;
    else
        return false;
    return true;
}

using testing::Random;

class CorpusWriter {
public:
    explicit CorpusWriter(CorpusKind kind, std::uint64_t seed = 20261220)
        : kind_(kind), random_(seed) {
        // Zipf weights over the 2,350 syllables, ranked in a shuffled order so
        // that frequent syllables are spread over the whole block.
        std::vector<std::size_t> rank(2350);
        for (std::size_t i = 0; i < rank.size(); ++i)
            rank[i] = i;
        for (std::size_t i = rank.size() - 1; i > 0; --i)
            std::swap(rank[i], rank[random_.below(i + 1)]);
        double total = 0;
        cumulative_.resize(rank.size());
        for (std::size_t i = 0; i < rank.size(); ++i) {
            total += 1.0 / std::pow(static_cast<double>(i + 1), 1.1);
            cumulative_[i] = total;
        }
        for (auto& c : cumulative_)
            c /= total;
        by_rank_ = rank;
    }

    // Appends text to `out` until it holds at least `size` bytes.
    void fill(std::string& out, std::size_t size) {
        while (out.size() < size) {
            switch (kind_) {
            case CorpusKind::realistic:
                put_realistic(out);
                break;
            case CorpusKind::syllables:
                put_syllable(out);
                break;
            case CorpusKind::hanja:
                put_hanja(out);
                break;
            case CorpusKind::mixed:
                put_mixed(out);
                break;
            }
        }
    }

private:
    void put_code(std::string& out, unsigned lead, unsigned second) {
        out += static_cast<char>(lead);
        out += static_cast<char>(second);
    }

    void put_syllable(std::string& out) {
        const double u = random_.unit();
        std::size_t low = 0;
        std::size_t high = cumulative_.size() - 1;
        while (low < high) {
            const std::size_t mid = (low + high) / 2;
            if (cumulative_[mid] < u)
                low = mid + 1;
            else
                high = mid;
        }
        const std::size_t n = by_rank_[low];
        put_code(out, 0xB0 + static_cast<unsigned>(n / 94), 0xA1 + static_cast<unsigned>(n % 94));
    }

    void put_hanja(std::string& out) {
        put_code(out, 0xCA + static_cast<unsigned>(random_.below(0xFD - 0xCA + 1)),
                 0xA1 + static_cast<unsigned>(random_.below(94)));
    }

    // Dense prose, shaped after real Korean documentation text: the 199 Korean
    // pages of Rust by Example on this machine (rust-by-example/ko/*.html, the
    // text of their <p> elements, 200 KB in KS C 5601; measured with
    // bench/measure_text.py): 74.5% of bytes high; 1 to 5 syllables a word in
    // 14.3%, 25.0%, 28.3%, 20.2% and 9.8% of words, longer ones 2.4%; between
    // two words a single space in 76%, ". " 3.7%, ", " 2.5%, a line's end 3.7%,
    // other ASCII (names and code, 9 bytes on average) 11%, a code that is no
    // syllable 0.4% (0.14 of those per 100 syllables); lines of 112 bytes
    // median, quartiles at 61 and 185.
    void put_realistic(std::string& out) {
        const std::size_t before = out.size();
        static constexpr std::size_t word_lengths[][2] = {{143, 1}, {393, 2}, {676, 3}, {878, 4},
                                                          {976, 5}, {994, 6}, {1000, 7}};
        const std::size_t pick = random_.below(1000);
        std::size_t length = 1;
        for (const auto& [below, syllables] : word_lengths) {
            if (pick < below) {
                length = syllables;
                break;
            }
        }
        for (; length > 0; --length)
            put_syllable(out);
        const std::size_t gap = random_.below(1000);
        // The caller may empty `out` between calls: the line is counted here.
        line_bytes_ += out.size() - before;
        if (line_bytes_ >= line_length_) {
            out += gap < 700 ? ".\n" : ":\n";
            line_bytes_ = 0;
            line_length_ = 30 + random_.below(200);
            return;
        }
        const std::size_t gap_before = out.size();
        if (gap < 810) {
            out += ' ';
        } else if (gap < 850) {
            out += ". ";
        } else if (gap < 877) {
            out += ", ";
        } else if (gap < 995) {
            put_ascii_between_words(out);
        } else {
            put_rare_code(out);
        }
        line_bytes_ += out.size() - gap_before;
    }

    // Names and code between Korean words: 2 to 11 bytes, and spaces or
    // brackets round them.
    void put_ascii_between_words(std::string& out) {
        static constexpr std::string_view letters = "etaoinshrdlucmfwypvbgkjqxz_etaoinsr0123";
        static constexpr std::string_view frames[][2] = {{" ", " "}, {" ", " "},    {" ", " "},
                                                         {"(", ")"}, {" #[", "] "}, {" `", "` "},
                                                         {", ", " "}};
        const auto& frame = frames[random_.below(std::size(frames))];
        out += frame[0];
        for (std::size_t n = 2 + random_.below(10); n > 0; --n)
            out += letters[random_.below(letters.size())];
        out += frame[1];
    }

    // A symbol or kana, a stand-alone jamo or a Hanja code, with a space.
    void put_rare_code(std::string& out) {
        static constexpr unsigned symbols[][2] = {
            {0xA1, 0xB2}, {0xA1, 0xB3}, {0xA1, 0xDB}, {0xA1, 0xDA}, {0xA3, 0xA1},
            {0xA3, 0xBF}, {0xA3, 0xB1}, {0xAA, 0xA2}, {0xAB, 0xBD}, {0xA1, 0xE6}};
        const std::size_t pick = random_.below(4);
        if (pick < 2) {
            const auto& code = symbols[random_.below(10)];
            put_code(out, code[0], code[1]);
        } else if (pick < 3) {
            put_code(out, 0xA4, 0xA1 + static_cast<unsigned>(random_.below(51)));
        } else {
            put_hanja(out);
        }
        out += ' ';
    }

    // An ASCII run of 1 to 90 bytes, short runs the likeliest (log-uniform),
    // then a Korean phrase of one to four words; about 38% of bytes are high.
    void put_mixed(std::string& out) {
        static constexpr std::string_view ascii =
            "etaoinshrdlucmfwypvbgkjqxz ETAOINSHRDLU0123456789 .,:;=-_()[]{}<>\"/#*'\n\t  ";
        const auto run = static_cast<std::size_t>(std::exp(random_.unit() * std::log(90.0)));
        for (std::size_t n = 0; n < run; ++n)
            out += ascii[random_.below(ascii.size())];
        for (std::size_t words = 1 + random_.below(4); words > 0; --words) {
            if (random_.below(20) == 0)
                put_hanja(out);
            for (std::size_t n = 1 + random_.below(4); n > 0; --n)
                put_syllable(out);
            if (words > 1)
                out += ' ';
        }
    }

    CorpusKind kind_;
    Random random_;
    std::vector<double> cumulative_;
    std::vector<std::size_t> by_rank_;
    std::size_t line_bytes_ = 0;
    std::size_t line_length_ = 112;
};

inline std::string make_corpus(CorpusKind kind, std::size_t size) {
    std::string text;
    text.reserve(size + 64);
    CorpusWriter(kind).fill(text, size);
    return text;
}

} // namespace hanfold::bench
