# Cross-compiles Ostrel for 64-bit Windows with Debian's MinGW-w64 (posix
# thread model, which Qt needs), and runs what it builds through Wine.
#
#   cmake -S . -B build-windows \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DCMAKE_PREFIX_PATH="<Qt for Windows>;<SQLite for Windows>"
#
# scripts/windows.sh does all of it (Qt, SQLite, Wine included).
#
# ctest starts every test program through CMAKE_CROSSCOMPILING_EMULATOR:
# Wine, with the environment that tests/CMakeLists.txt gives each test
# (the folders of the Qt and MinGW DLLs in WINEPATH).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OSTREL_MINGW_TRIPLET x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES ${OSTREL_MINGW_TRIPLET}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${OSTREL_MINGW_TRIPLET}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${OSTREL_MINGW_TRIPLET}-windres REQUIRED)

# Libraries, headers and CMake packages come only from MinGW's tree and the
# prefixes given in CMAKE_PREFIX_PATH (Qt, SQLite), never from the host's
# (a Linux Qt or SQLite would not link); programs (moc, rcc, uic) come from
# the host.
set(CMAKE_FIND_ROOT_PATH /usr/${OSTREL_MINGW_TRIPLET} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(OSTREL_WINE NAMES wine wine64 DOC "Wine, which runs the Windows programs built here")
if(OSTREL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${OSTREL_WINE}")
endif()
