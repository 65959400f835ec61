# One interface target carries the warning flags; every Vernoa target links it.
add_library(vernoa_warnings INTERFACE)
if(MSVC)
    target_compile_options(vernoa_warnings INTERFACE /W4 /permissive-)
else()
    target_compile_options(vernoa_warnings INTERFACE -Wall -Wextra -Wpedantic)
endif()
