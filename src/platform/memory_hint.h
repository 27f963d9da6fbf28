// Platform layer - telling the processor which memory will be read soon.
#pragma once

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
