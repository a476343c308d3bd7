#pragma once

// Inlined wherever it is used, so that it compiles with the caller's
// instruction set (the hot loops also have AVX2 and AVX-512 builds) and its
// state can stay in the caller's registers.
#if defined(__GNUC__)
#define KESTRA_INLINE inline __attribute__ ((always_inline))
#else
#define KESTRA_INLINE inline
#endif
