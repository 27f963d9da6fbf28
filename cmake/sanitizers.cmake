# Sanitizer and fuzzing builds. Each goes in a build folder of its own:
#   cmake -S . -B build-asan -DKIRO_SANITIZE=ON
#   cmake -S . -B build-fuzz -DKIRO_FUZZ=ON -DBUILD_TESTING=OFF -DCMAKE_CXX_COMPILER=clang++
option(KIRO_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KIRO_FUZZ "Build the libFuzzer targets in fuzz/ (clang only; sanitized as well)" OFF)

if(KIRO_SANITIZE OR KIRO_FUZZ)
  # No recovery: the first report ends the process with a failure, so no test can pass over it.
  set(KIRO_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  add_compile_options(${KIRO_SANITIZER_FLAGS})
  add_link_options(${KIRO_SANITIZER_FLAGS})
  # ASan sees only whole allocations; the library's own checks catch an index past the end of a
  # string_view into the middle of a file's bytes.
  add_compile_definitions(_GLIBCXX_ASSERTIONS KIRO_SANITIZED=1)
endif()

if(KIRO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KIRO_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # Coverage feedback for libFuzzer in all the code; only the fuzz targets link its main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
