// Marks a plain loop the compiler turns into vector code to be made twice on
// x86-64, for AVX2 and for the base instruction set, the copy chosen at load.
// Not under the thread sanitizer: its runtime is not up yet when the loader
// runs the choosing functions.
#pragma once

#include "base/sanitizers.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__) && \
    !KVX_THREAD_SANITIZER
#define KVX_VECTOR_LOOP __attribute__((target_clones("avx2", "default"))) __attribute__((noinline))
#else
#define KVX_VECTOR_LOOP
#endif
