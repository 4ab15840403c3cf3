# Cross build for 64-bit Windows with MinGW-w64 (POSIX thread model), tests
# run under Wine.
#
#   scripts/setup-windows.sh     # compilers, Wine, and the dependency prefix
#   cmake -S . -B build/win64 -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake"
#
# Where the dependencies come from:
#   zlib       /usr/x86_64-w64-mingw32 (libz-mingw-w64-dev); ZLIB_USE_STATIC_LIBS
#              makes FindZLIB take libz.a, not the import library of zlib1.dll.
#   libarchive, GoogleTest, CLI11, nlohmann_json
#              the dependency prefix that scripts/setup-windows.sh fills:
#              ZANDREL_WIN_DEPS (cache variable or environment), else
#              ${XDG_CACHE_HOME:-$HOME/.cache}/zandrel/win64-deps.
#              libarchive is static only: LibArchive_INCLUDE_DIR and
#              LibArchive_LIBRARY are preset for FindLibArchive, and every
#              target compiles with LIBARCHIVE_STATIC, without which archive.h
#              declares its functions dllimport and the link fails.
#              FindLibArchive's target does not carry zlib: append ZLIB::ZLIB
#              to its INTERFACE_LINK_LIBRARIES (see tests/windows). Its other
#              needs (kernel32, advapi32) are MinGW's default libraries.
#              CLI11 and nlohmann_json are header only; their configs are
#              staged in the prefix (see setup-windows.sh) so the find root
#              stays closed to /usr.
#   bcrypt     MinGW's import library of the system's CNG (SHA-256).
#
# Tests run through CMAKE_CROSSCOMPILING_EMULATOR (scripts/wine-run.sh). Its
# Wine prefix is $WINEPREFIX when set, else <build>/wine-prefix; the first
# test of a fresh build tree waits for Wine to create it.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZANDREL_MINGW_TRIPLET x86_64-w64-mingw32)
# The -posix variants: std::thread and std::mutex need the POSIX thread model.
set(CMAKE_C_COMPILER ${ZANDREL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZANDREL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZANDREL_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${ZANDREL_MINGW_TRIPLET}-ar CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${ZANDREL_MINGW_TRIPLET}-ranlib CACHE FILEPATH "Ranlib")

if(NOT ZANDREL_WIN_DEPS)
  if(DEFINED ENV{ZANDREL_WIN_DEPS} AND NOT "$ENV{ZANDREL_WIN_DEPS}" STREQUAL "")
    set(ZANDREL_WIN_DEPS "$ENV{ZANDREL_WIN_DEPS}")
  elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(ZANDREL_WIN_DEPS "$ENV{XDG_CACHE_HOME}/zandrel/win64-deps")
  else()
    set(ZANDREL_WIN_DEPS "$ENV{HOME}/.cache/zandrel/win64-deps")
  endif()
endif()
# try_compile projects read this file again; hand them the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZANDREL_WIN_DEPS)

# Only the target's sysroot and our prefix: host headers and libraries must
# never leak into a Windows build. Programs (wine, windres) come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${ZANDREL_MINGW_TRIPLET} ${ZANDREL_WIN_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The executables must run on a bare Windows: no libgcc_s, libstdc++ or
# libwinpthread DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

set(ZLIB_USE_STATIC_LIBS ON)

# The prefix holds libarchive as a static library only (libarchive_static.a).
set(CMAKE_C_FLAGS_INIT "-DLIBARCHIVE_STATIC")
set(CMAKE_CXX_FLAGS_INIT "-DLIBARCHIVE_STATIC")
if(EXISTS "${ZANDREL_WIN_DEPS}/lib/libarchive_static.a")
  set(LibArchive_INCLUDE_DIR "${ZANDREL_WIN_DEPS}/include" CACHE PATH "libarchive headers")
  set(LibArchive_LIBRARY "${ZANDREL_WIN_DEPS}/lib/libarchive_static.a" CACHE FILEPATH "libarchive")
endif()

get_filename_component(_zandrel_source_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR
  "${_zandrel_source_root}/scripts/wine-run.sh;--default-prefix;${CMAKE_BINARY_DIR}/wine-prefix")
unset(_zandrel_source_root)
