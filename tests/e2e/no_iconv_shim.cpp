// Test shim - a system whose iconv can open no conversion, preloaded into kiro.
#include <iconv.h>

#include <cerrno>

// Declared as glibc declares it: a cancellation point, so not noexcept.
extern "C" iconv_t iconv_open(const char*, const char*) {
  errno = EINVAL;
  return reinterpret_cast<iconv_t>(-1);
}
