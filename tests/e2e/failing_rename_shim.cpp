// Test shim - a disk that gives out part way through a swap, preloaded into kiro-import: the renames
// that KIRO_FAIL_RENAMES counts off ("4,6": the fourth and the sixth of the run) fail with EIO.
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern "C" int rename(const char* from, const char* to) noexcept {
  static int count = 0;
  ++count;
  if (const char* list = std::getenv("KIRO_FAIL_RENAMES")) {
    for (char* rest = const_cast<char*>(list); *rest != '\0';) {
      char* end = nullptr;
      if (std::strtol(rest, &end, 10) == count) {
        errno = EIO;
        return -1;
      }
      if (end == rest) break;
      rest = *end == ',' ? end + 1 : end;
    }
  }
  using rename_call = int (*)(const char*, const char*);
  static const auto real = reinterpret_cast<rename_call>(dlsym(RTLD_NEXT, "rename"));
  return real(from, to);
}
