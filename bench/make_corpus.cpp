// SPDX-License-Identifier: MIT
// make_corpus KIND MEGABYTES: writes a deterministic KS C 5601 text of that
// size to standard output. KIND is realistic, syllables, hanja or
// mixed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "corpus.hpp"

int main(int argc, char** argv) {
    hanfold::bench::CorpusKind kind{};
    if (argc != 3 || !hanfold::bench::parse_corpus_kind(argv[1], kind) || std::atol(argv[2]) <= 0) {
        std::fputs("usage: make_corpus realistic|syllables|hanja|mixed MEGABYTES\n", stderr);
        return 2;
    }
    const std::size_t total = static_cast<std::size_t>(std::atol(argv[2])) << 20;
    hanfold::bench::CorpusWriter writer(kind);
    std::string chunk;
    std::size_t written = 0;
    while (written < total) {
        chunk.clear();
        writer.fill(chunk, std::min<std::size_t>(1 << 20, total - written));
        if (std::fwrite(chunk.data(), 1, chunk.size(), stdout) != chunk.size()) {
            std::perror("make_corpus: write error");
            return 1;
        }
        written += chunk.size();
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
