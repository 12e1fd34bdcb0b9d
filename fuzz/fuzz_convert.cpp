// libFuzzer target: the KS converter must write exactly what the
// byte-at-a-time reference writes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "against_reference.hpp"
#include "kernels/kernel.hpp"
#include "reference.hpp"

// The kernel under test is the one HANFOLD_KERNEL names, or the fastest.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    const hanfold::Kernel* kernel = hanfold::chosen_kernel();
    if (kernel == nullptr) {
        std::fputs("HANFOLD_KERNEL names no kernel that runs here\n", stderr);
        std::abort();
    }
    std::fprintf(stderr, "kernel: %.*s\n", static_cast<int>(kernel->name.size()),
                 kernel->name.data());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hanfold::testing::check_against_reference<hanfold::KsConverter>(
        std::string_view(reinterpret_cast<const char*>(data), size),
        hanfold::testing::reference_convert);
    return 0;
}
