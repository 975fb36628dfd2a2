# mingw-w64-x86_64: CMake toolchain for cross-building the 64-bit Windows programs with Debian's
# MinGW-w64 GCC (the posix thread model, which std::thread and std::mutex need). The libraries
# are looked for in the toolchain's own tree and in VKR_MINGW_PREFIX (scripts/windows.sh builds
# them there); programs of the build machine are never taken from those trees.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)

# The prefix of the cross-built libraries, from the cache; try_compile projects read this file
# again without the cache, so it is handed on through the environment.
if(VKR_MINGW_PREFIX)
  set(ENV{VKR_MINGW_PREFIX} "${VKR_MINGW_PREFIX}")
else()
  set(VKR_MINGW_PREFIX "$ENV{VKR_MINGW_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet} ${VKR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the Windows libraries' .pc files, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${VKR_MINGW_PREFIX}/lib/pkgconfig:/usr/${mingw_triplet}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
