# A cross build for Windows runs its tests under Wine: ctest starts each test program through
# a small wrapper (tests/windows/wine-run.sh.in) that gives Wine a prefix of this build's own
# and the folders of the program's DLLs. Needs KESTRUNE_WINDOWS_DLL_FOLDERS.

find_program(KESTRUNE_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH
             DOC "Wine's loader for 64-bit Windows programs")
if(NOT KESTRUNE_WINE)
  message(FATAL_ERROR "Wine is needed to run the Windows tests (Debian: wine64)")
endif()

set(KESTRUNE_WINEPREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
set(_winepath)
foreach(_folder ${KESTRUNE_WINDOWS_DLL_FOLDERS})
  string(REPLACE "/" "\\" _folder "Z:${_folder}")
  list(APPEND _winepath "${_folder}")
endforeach()
string(REPLACE ";" "\\;" KESTRUNE_WINEPATH "${_winepath}")
configure_file(${PROJECT_SOURCE_DIR}/tests/windows/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
               WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
