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
