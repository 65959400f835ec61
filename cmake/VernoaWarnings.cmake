# One interface target carries the warning flags; every Vernoa target links it.
# VERNOA_WERROR makes every warning an error: the presets (and so the test command) turn it on,
# so a warning fails the build instead of scrolling past.
option(VERNOA_WERROR "Treat compiler warnings as errors" OFF)
add_library(vernoa_warnings INTERFACE)
if(MSVC)
    target_compile_options(vernoa_warnings INTERFACE /W4 /permissive-)
    if(VERNOA_WERROR)
        target_compile_options(vernoa_warnings INTERFACE /WX)
    endif()
else()
    target_compile_options(vernoa_warnings INTERFACE -Wall -Wextra -Wpedantic)
    if(VERNOA_WERROR)
        target_compile_options(vernoa_warnings INTERFACE -Werror)
    endif()
endif()
