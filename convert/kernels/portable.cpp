// The plain C++ kernel, which runs everywhere: all that a HANFOLD_PORTABLE
// build has.
#include "isa/portable.hpp"

#include "kernel_base.hpp"
#include "walk_chunks.hpp"
#include "walk_utf8.hpp"

namespace hanfold {
namespace {

struct PortableKernel : Portable {};

} // namespace

extern const Kernel portable_kernel = {"portable", runs_everywhere, walk_chunks<PortableKernel>,
                                       walk_utf8<PortableKernel>};
extern const ChunkProbes portable_probes = chunk_probes<Portable>;

} // namespace hanfold
