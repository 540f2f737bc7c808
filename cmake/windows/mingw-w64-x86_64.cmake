# Cross-building for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads flavour, which has std::thread).
# ORVANTH_WINDOWS_DEPS names the folder the Windows dependencies were installed into; CMake looks for libraries
# and headers there and in the toolchain's own folder, never on the build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triplet x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${triplet}-windres)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVANTH_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH ${ORVANTH_WINDOWS_DEPS} /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the dependencies' own .pc files and nothing of the build machine's.
if(ORVANTH_WINDOWS_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} ${ORVANTH_WINDOWS_DEPS}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
