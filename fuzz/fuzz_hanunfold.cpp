// SPDX-License-Identifier: MIT
// libFuzzer target: hanunfold's converter, fed the input in blocks cut at
// points drawn from the input, under each pair of options and a group limit
// drawn from it too, must write exactly what the reference writes, under the
// kernel that HANFOLD_KERNEL names.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "against_reference.hpp"
#include "reference_unfold.hpp"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    hanfold::testing::report_kernel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace hanfold;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto blocks = testing::blocks_from(input);
    // A small limit now and then, so that groups run past it.
    const std::size_t limit =
        size > 0 && data[0] % 4 == 0 ? 1 + data[0] / 16 : TarnelReader::default_group_limit;
    for (const UnfoldOptions options : {UnfoldOptions{}, UnfoldOptions{true, false},
                                        UnfoldOptions{false, true}, UnfoldOptions{true, true}}) {
        if (testing::unfold_in_blocks(input, options, blocks, limit) !=
            testing::reference_unfold(input, options, limit)) {
            std::fprintf(stderr, "output differs from the reference with options j=%d m=%d\n",
                         options.keep_jamo, options.keep_markers);
            std::abort();
        }
    }
    return 0;
}
