// The baseline kernel of x86-64: SSE2, which every x86-64 CPU has.
#include "kernel_base.hpp"

#if defined(HANFOLD_ISA_X86_64)
#include "isa/sse2.hpp"
#include "walk_chunks.hpp"
#include "walk_utf8.hpp"

namespace hanfold {
namespace {

// A chunk of 32 syllables or of 32 Hanja codes is told by one range test and
// taken whole.
struct Sse2Kernel : Sse2 {
    [[gnu::always_inline]] static bool put_code_chunk(const unsigned char* in, char*& out,
                                                      TarnelWriter& writer) {
        return put_code_chunk_by_rows<Sse2, put_syllables_after_syllable>(in, out, writer);
    }
};

} // namespace

extern const Kernel sse2_kernel = {"sse2", runs_everywhere, walk_chunks<Sse2Kernel>,
                                   walk_utf8<Sse2Kernel>};
extern const ChunkProbes sse2_probes = chunk_probes<Sse2>;

} // namespace hanfold
#endif
