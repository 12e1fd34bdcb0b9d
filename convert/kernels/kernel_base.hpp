// The shared headers of the kernels, which every kernel's file includes
// before its instruction-set region: whatever copy of their inline functions
// the linker keeps is then built for the baseline and runs everywhere (see
// target.hpp). The headers included within the region include them too.
#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "isa/chunk.hpp"
#include "kernel.hpp"
#include "ks_syllable_spellings.hpp"
#include "ks_token.hpp"
#include "target.hpp"
#include "tarnel_writer.hpp"
#include "token_table.hpp"
#include "utf8_scalar.hpp"
#include "walk_sizes.hpp"
