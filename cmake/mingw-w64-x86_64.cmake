# Cross-compiling the Qt-free parts of Vernoa for 64-bit Windows with Debian's MinGW-w64.
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DVERNOA_QT_FREE_ONLY=ON
# scripts/windows_tests.sh builds with it and runs the tests under Wine; scripts/windows_qt.sh
# builds Qt for Windows with it, and the whole program is built against that Qt.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VERNOA_MINGW_TRIPLET x86_64-w64-mingw32)
# The -posix variants: GoogleTest needs std::mutex, which the default (win32 thread model)
# compilers of Debian 12 do not provide (google/googletest#4031).
set(CMAKE_C_COMPILER ${VERNOA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VERNOA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VERNOA_MINGW_TRIPLET}-windres)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VERNOA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Link libgcc, libstdc++ and winpthreads into every executable, so the programs run under Wine
# (or on a Windows machine) without carrying MinGW's DLLs along. Off for Qt itself and for the
# program built against Qt's DLLs: those share one C++ runtime, the MinGW DLLs shipped beside them.
if(NOT DEFINED VERNOA_MINGW_STATIC_RUNTIME)
    set(VERNOA_MINGW_STATIC_RUNTIME ON)
endif()
if(VERNOA_MINGW_STATIC_RUNTIME)
    set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()

# Test programs (gtest_discover_tests, ctest) run through Wine; its prefix comes from WINEPREFIX.
find_program(VERNOA_WINE NAMES wine64 wine)
if(VERNOA_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VERNOA_WINE})
endif()
