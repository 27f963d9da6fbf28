// Platform layer - telling the processor which memory will be read soon.
#pragma once

#include <cstddef>

// Starts loading the memory at `address` into the cache, so that a read a little
// later does not wait for it. Only a hint: it never faults, and where the compiler
// offers no way to give it, it does nothing.
inline void prefetch(const void* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address);
#else
  static_cast<void>(address);
#endif
}

// The same for the `size` bytes from `address` (a record or a field, a few
// dozen bytes): its first byte and its last.
inline void prefetch_span(const void* address, std::size_t size) {
  prefetch(address);
  prefetch(static_cast<const char*>(address) + size - 1);
}
