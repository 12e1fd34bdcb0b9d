// What every kernel's file includes before its instruction-set region.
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
#include "ks_token.hpp"
#include "syllable_texts.hpp"
#include "target.hpp"
#include "tarnel_writer.hpp"
#include "token_table.hpp"
#include "utf8_scalar.hpp"

#define HANFOLD_KERNEL_BASE 1
