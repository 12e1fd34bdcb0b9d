// SPDX-License-Identifier: MIT
// A suite of tests run once for every kernel that runs here, each test named
// after its kernel: KernelSuite.Test/avx2.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "convert_helpers.hpp"

namespace hanfold::testing {

class KernelSuite : public ::testing::TestWithParam<const Kernel*> {
protected:
    static const Kernel& kernel() { return *GetParam(); }
};

inline std::string kernel_test_name(const ::testing::TestParamInfo<const Kernel*>& info) {
    return std::string(info.param->name);
}

} // namespace hanfold::testing

// Suite, a class derived from KernelSuite, instantiated as Kernels/Suite.
#define HANFOLD_ON_EVERY_KERNEL(Suite)                                                             \
    INSTANTIATE_TEST_SUITE_P(Kernels, Suite,                                                       \
                             ::testing::ValuesIn(::hanfold::testing::kernels_that_run_here()),     \
                             ::hanfold::testing::kernel_test_name)
