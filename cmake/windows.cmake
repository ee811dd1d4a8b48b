# The Windows build (mingw-w64, see cmake/mingw-w64-x86_64.cmake): the core, the simulated
# drive, kinexa-cli.exe, kinexa-drive-sim.exe (on the network only) and the core's tests.
# What only a POSIX system has stays out: the Qt window (the Win32 one takes its place), the
# pty host of the simulated drive, the benchmarks and fuzz targets, and the tests that need a
# pty or a POSIX call.

set(KINEXA_GUI OFF CACHE BOOL "" FORCE)
set(KINEXA_BENCH OFF CACHE BOOL "" FORCE)
set(KINEXA_FUZZ OFF CACHE BOOL "" FORCE)
set(KINEXA_SANITIZE OFF CACHE BOOL "" FORCE)

# Test files that drive a pty or need POSIX calls throughout; others (tests/platform/
# files_test.cpp) keep their POSIX-only cases behind #ifndef _WIN32. The Win32 serial device
# is tested end to end under wine instead (scripts/test-windows).
set(KINEXA_POSIX_ONLY_TESTS
    ".*/tests/platform/(posix_serial|logging_serial|port_listing)_test\\.cpp$|.*/tests/sim/pty_host_test\\.cpp$|.*/tests/app/settings_test\\.cpp$")

# Each program's version resource (Explorer's Properties > Details): its name, the product
# "Kinexa" and the version of project(), compiled by mingw's windres (the toolchain's
# CMAKE_RC_COMPILER). Added once every target of the top directory exists; the Windows
# build's tests read it back (tests/package/check_windows_version.sh).
enable_language(RC)
function(kinexa_add_version_resources)
  set(descriptions "kinexa=Kinexa service window" "kinexa-cli=Kinexa command-line tool"
                   "kinexa-drive-sim=Kinexa simulated drive on a serial line")
  # The four numbers of FILEVERSION; those project() leaves out are 0.
  set(numbers)
  foreach(part MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
      list(APPEND numbers 0)
    else()
      list(APPEND numbers ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  list(JOIN numbers "," KINEXA_RC_NUMBERS)
  foreach(entry ${descriptions})
    string(REPLACE "=" ";" entry "${entry}")
    list(GET entry 0 KINEXA_RC_NAME)
    list(GET entry 1 KINEXA_RC_DESCRIPTION)
    if(NOT TARGET ${KINEXA_RC_NAME})
      continue()
    endif()
    set(rc ${CMAKE_BINARY_DIR}/generated/${KINEXA_RC_NAME}.rc)
    configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/version.rc.in ${rc} @ONLY)
    target_sources(${KINEXA_RC_NAME} PRIVATE ${rc})
    if(KINEXA_TESTS)
      add_test(NAME ${KINEXA_RC_NAME}_version_resource
               COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/check_windows_version.sh
                       $<TARGET_FILE:${KINEXA_RC_NAME}> ${PROJECT_VERSION} ${KINEXA_WINE})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kinexa_add_version_resources)

# Windows 7 and later; no min/max macros in the way of std::min.
add_compile_definitions(_WIN32_WINNT=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)

# CLI11, nlohmann/json and stb are header-only, but /usr/include also holds glibc's headers, which
# must never shadow mingw's: a folder of links to just those two takes its place.
set(KINEXA_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${KINEXA_HOST_HEADERS})
foreach(library CLI nlohmann stb)
  if(NOT EXISTS /usr/include/${library})
    message(FATAL_ERROR "/usr/include/${library} is missing: run scripts/setup")
  endif()
  file(CREATE_LINK /usr/include/${library} ${KINEXA_HOST_HEADERS}/${library} SYMBOLIC)
endforeach()
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${KINEXA_HOST_HEADERS})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${KINEXA_HOST_HEADERS})
add_library(stb::stb INTERFACE IMPORTED)
target_include_directories(stb::stb SYSTEM INTERFACE ${KINEXA_HOST_HEADERS}/stb)

# GoogleTest from Debian's sources, built with this compiler (it names its targets GTest::...).
if(KINEXA_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

# One test program per folder of tests/, as on Linux, less the POSIX-only files and the
# end-to-end tests on a pty. ctest starts it under wine (CMAKE_CROSSCOMPILING_EMULATOR).
function(kinexa_add_windows_test name sources)
  list(FILTER sources EXCLUDE REGEX "${KINEXA_POSIX_ONLY_TESTS}")
  if(name STREQUAL "e2e" OR NOT sources)
    return()
  endif()
  set(target kinexa_${name}_tests)
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE kinexa_frontend GTest::gtest_main
                        nlohmann_json::nlohmann_json stb::stb)
  if(name STREQUAL "win32gui")
    # The Win32 window's tests: its controls of common controls 6, on wine's X display.
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src/frontend/win32/manifest.rc)
    target_link_libraries(${target} PRIVATE kinexa_win32_testing)
    add_dependencies(${target} kinexa-scripted)
  endif()
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES TIMEOUT 600)
endfunction()
