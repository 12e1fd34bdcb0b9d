// SPDX-License-Identifier: MIT
// libFuzzer target: the KS converter must write exactly what the
// byte-at-a-time reference writes.
#include <cstdint>
#include <string_view>

#include "against_reference.hpp"
#include "reference.hpp"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    hanfold::testing::report_kernel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hanfold::testing::check_against_reference<hanfold::KsConverter>(
        std::string_view(reinterpret_cast<const char*>(data), size),
        hanfold::testing::reference_convert);
    return 0;
}
