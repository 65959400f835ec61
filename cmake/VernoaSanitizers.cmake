# VERNOA_SANITIZE: everything built with AddressSanitizer and UndefinedBehaviorSanitizer. A
# finding ends the process with an error, so a test that meets one fails.
option(VERNOA_SANITIZE "Build with -fsanitize=address,undefined" OFF)
# VERNOA_FUZZERS: the libFuzzer targets in fuzz/ (clang only), with the libraries they test
# instrumented for coverage and built with the same sanitizers.
option(VERNOA_FUZZERS "Build the libFuzzer targets (needs clang)" OFF)

if(VERNOA_SANITIZE OR VERNOA_FUZZERS)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
if(VERNOA_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VERNOA_FUZZERS needs clang (CXX=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
# VERNOA_TSAN: everything built with ThreadSanitizer, for the unit tests of the code that hands
# work between threads (the compositions on the worker, the one-instance channel). Qt itself is
# not instrumented; scripts/thread_sanitizer_tests.sh says how its runs treat that.
option(VERNOA_TSAN "Build with -fsanitize=thread" OFF)
if(VERNOA_TSAN)
    if(VERNOA_SANITIZE OR VERNOA_FUZZERS)
        message(FATAL_ERROR "VERNOA_TSAN cannot be combined with VERNOA_SANITIZE or VERNOA_FUZZERS")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
