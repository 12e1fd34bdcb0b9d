// SPDX-License-Identifier: MIT
// The conversion core on an in-memory buffer, without the process around it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "corpus.hpp"
#include "ks_reader.hpp"

namespace {

// Times block-by-block conversion of one generated text for each registered case. The text is
// built before the timing loop, so generating it costs no measured time. Each iteration starts a
// fresh converter and walks the text in 64 KiB steps, and the totals become a throughput and an
// output-to-input ratio.
constexpr std::size_t corpus_size = 8 << 20;
constexpr std::size_t block_size = 64 << 10;

void convert_corpus(benchmark::State& state, hanfold::bench::CorpusKind kind,
                    hanfold::Unmapped policy) {
    const std::string text = hanfold::bench::make_corpus(kind, corpus_size);
    std::vector<char> out(hanfold::max_output(block_size));
    std::size_t written = 0;
    for (auto _ : state) {
        hanfold::KsConverter converter(policy);
        for (std::size_t at = 0; at < text.size(); at += block_size) {
            // The generator stops at or just past the size asked for, so a short 129th block can
            // follow the 128 full ones.
            const std::size_t size = std::min(block_size, text.size() - at);
            const char* end = converter.convert(text.data() + at, size, out.data());
            written += static_cast<std::size_t>(end - out.data());
            benchmark::DoNotOptimize(out.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    // The written bytes add up over all iterations, so the input is multiplied by them too.
    state.counters["out/in"] =
        static_cast<double>(written) / static_cast<double>(state.iterations() * text.size());
}

using hanfold::bench::CorpusKind;
BENCHMARK_CAPTURE(convert_corpus, realistic, CorpusKind::realistic, hanfold::Unmapped::marker);
BENCHMARK_CAPTURE(convert_corpus, syllables, CorpusKind::syllables, hanfold::Unmapped::marker);
BENCHMARK_CAPTURE(convert_corpus, hanja, CorpusKind::hanja, hanfold::Unmapped::marker);
BENCHMARK_CAPTURE(convert_corpus, mixed, CorpusKind::mixed, hanfold::Unmapped::marker);
// The corpus seed is fixed, so this case reads the same bytes as the hanja one and differs only in
// policy.
BENCHMARK_CAPTURE(convert_corpus, hanja_geta, CorpusKind::hanja, hanfold::Unmapped::geta);

} // namespace

BENCHMARK_MAIN();
