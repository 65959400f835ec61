# Compiles through ccache when it is installed (VERNOA_CCACHE, on by default), so a build tree
# made again, another worktree or a clean build reuses what was compiled before. The build
# presets set CCACHE_BASEDIR to the source folder, so the cache entries do not name the folder
# and every clone shares them. A launcher chosen on the command line is left as it is.
option(VERNOA_CCACHE "Compile through ccache when it is installed" ON)
if(VERNOA_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    find_program(VERNOA_CCACHE_PROGRAM ccache)
    if(VERNOA_CCACHE_PROGRAM)
        set(CMAKE_C_COMPILER_LAUNCHER ${VERNOA_CCACHE_PROGRAM})
        set(CMAKE_CXX_COMPILER_LAUNCHER ${VERNOA_CCACHE_PROGRAM})
    endif()
endif()
