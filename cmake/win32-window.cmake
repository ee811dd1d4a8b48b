# kinexa.exe: the window on Windows, native Win32 controls over the core (src/frontend/win32/),
# with common controls 6 and per-monitor DPI awareness from its manifest, and its icon.
file(GLOB KINEXA_WIN32_SOURCES CONFIGURE_DEPENDS src/frontend/win32/*.cpp src/frontend/win32/*.h)
list(FILTER KINEXA_WIN32_SOURCES EXCLUDE REGEX ".*/main\\.cpp$")
add_library(kinexa_win32 STATIC ${KINEXA_WIN32_SOURCES})
target_link_libraries(kinexa_win32 PUBLIC kinexa_frontend comctl32 comdlg32 gdi32 msimg32 winspool shell32
                                          ole32)
target_include_directories(kinexa_win32 PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)

# The icon, drawn from packaging/kinexa.svg by librsvg's rsvg-convert at the sizes Explorer
# asks for and packed by icoutils' icotool; without them the window has the system's icon.
find_program(KINEXA_RSVG_CONVERT rsvg-convert)
find_program(KINEXA_ICOTOOL icotool)
set(KINEXA_ICON_LINE "")
if(KINEXA_RSVG_CONVERT AND KINEXA_ICOTOOL)
  set(icon ${CMAKE_BINARY_DIR}/generated/kinexa.ico)
  set(pngs)
  set(commands)
  foreach(size 16 24 32 48 64 256)
    set(png ${CMAKE_BINARY_DIR}/generated/kinexa-${size}.png)
    list(APPEND pngs ${png})
    list(APPEND commands COMMAND ${KINEXA_RSVG_CONVERT} -w ${size} -h ${size}
         -o ${png} ${CMAKE_SOURCE_DIR}/packaging/kinexa.svg)
  endforeach()
  add_custom_command(OUTPUT ${icon} ${commands}
    COMMAND ${KINEXA_ICOTOOL} -c -o ${icon} ${pngs}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/kinexa.svg VERBATIM)
  add_custom_target(kinexa_icon DEPENDS ${icon})
  string(REPLACE "\\" "/" icon_path "${icon}")
  set(KINEXA_ICON_LINE "KINEXA ICON \"${icon_path}\"")
else()
  message(STATUS "rsvg-convert or icotool missing: kinexa.exe gets no icon (run scripts/setup)")
endif()
configure_file(src/frontend/win32/icon.rc.in ${CMAKE_BINARY_DIR}/generated/kinexa-icon.rc @ONLY)

add_executable(kinexa WIN32 src/frontend/win32/main.cpp src/frontend/win32/manifest.rc
                            ${CMAKE_BINARY_DIR}/generated/kinexa-icon.rc)
if(TARGET kinexa_icon)
  add_dependencies(kinexa kinexa_icon)
  set_source_files_properties(${CMAKE_BINARY_DIR}/generated/kinexa-icon.rc PROPERTIES
                              OBJECT_DEPENDS ${icon})
endif()
target_link_libraries(kinexa PRIVATE kinexa_win32)
target_link_options(kinexa PRIVATE -municode)
target_include_directories(kinexa PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
set_source_files_properties(src/frontend/win32/manifest.rc PROPERTIES
                            OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/src/frontend/win32/kinexa.manifest)

# The test build's machinery, never part of kinexa.exe: the real controls read back and worked
# as the operator would (the window's tests), and kinexa-scripted.exe, the same program as
# kinexa.exe with --test-script runs for scripts/test-windows and scripts/bench-window-windows.
if(KINEXA_TESTS)
  add_library(kinexa_win32_testing STATIC tests/win32gui/driver/control_access.cpp
                                          tests/win32gui/driver/script_run.cpp)
  target_include_directories(kinexa_win32_testing PUBLIC ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(kinexa_win32_testing PUBLIC kinexa_win32)
  add_executable(kinexa-scripted WIN32 tests/win32gui/driver/scripted_main.cpp
                                       src/frontend/win32/manifest.rc
                                       ${CMAKE_BINARY_DIR}/generated/kinexa-icon.rc)
  if(TARGET kinexa_icon)
    add_dependencies(kinexa-scripted kinexa_icon)
  endif()
  target_link_libraries(kinexa-scripted PRIVATE kinexa_win32_testing)
  target_link_options(kinexa-scripted PRIVATE -municode)
endif()
