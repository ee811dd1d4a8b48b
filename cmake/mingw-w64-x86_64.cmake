# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread model, so that
# std::thread and std::mutex work). The runtime is linked in: kinexa-cli.exe runs on its own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KINEXA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KINEXA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KINEXA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KINEXA_MINGW_TRIPLE}-windres)

# Headers and libraries of the target only; programs (cmake, ninja) of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${KINEXA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The test programs run under wine when ctest or gtest discovery starts them.
find_program(KINEXA_WINE wine)
if(KINEXA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KINEXA_WINE})
endif()
