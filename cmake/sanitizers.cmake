# Sanitizer and fuzzing builds, in a build folder of their own. tests/run makes one of both,
# whose tests run sanitized and whose fuzz targets fuzz/run runs:
#   cmake -S . -B build-sanitized -DKIRO_SANITIZE=ON -DKIRO_FUZZ=ON -DBUILD_TESTING=ON \
#     -DCMAKE_CXX_COMPILER=clang++
# (-DKIRO_SANITIZE=ON alone builds with g++ too.)
option(KIRO_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KIRO_FUZZ "Build the libFuzzer targets in fuzz/ (clang only; sanitized as well)" OFF)

if(KIRO_SANITIZE OR KIRO_FUZZ)
  # No recovery: the first report ends the process with a failure, so no test can pass over it.
  set(KIRO_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  add_compile_options(${KIRO_SANITIZER_FLAGS})
  add_link_options(${KIRO_SANITIZER_FLAGS})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # clang's runtime linked in starts before a preloaded libfaketime is ready and hangs in
    # its clock: the tests' programs take it as a library, as g++'s do (the fuzz targets,
    # which run without libfaketime, keep it linked in: see fuzz/CMakeLists.txt).
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
      OUTPUT_VARIABLE kiro_asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(kiro_asan_runtime_dir "${kiro_asan_runtime}" DIRECTORY)
    add_link_options(-shared-libsan -Wl,-rpath,${kiro_asan_runtime_dir})
  endif()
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
