#pragma once
// Bytes of heap memory the process has allocated and not freed, right now.
// Under AddressSanitizer its allocator is asked: that count leaves out the
// freed blocks it holds back in quarantine and its shadow memory, which make
// the resident size grow by hundreds of megabytes without any leak. Otherwise
// the C library's allocator statistics are read.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define SNV_HEAP_FROM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SNV_HEAP_FROM_ASAN 1
#endif
#endif

#ifdef SNV_HEAP_FROM_ASAN
// The sanitizer runtime's own interface (its header does not come with every
// compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace snv::testing {

inline std::size_t liveHeapBytes() {
#ifdef SNV_HEAP_FROM_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

}  // namespace snv::testing
