// What every kernel's file includes before its instruction-set region.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "kernel.hpp"
#include "ks_reader.hpp"
#include "scan.hpp"
#include "syllable_texts.hpp"
#include "target.hpp"
#include "tarnel_writer.hpp"

#define HANFOLD_KERNEL_BASE 1
