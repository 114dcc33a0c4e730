# Folders that hold the DLLs a cross-built kestrune.exe loads: Qt's, the MinGW runtime's
# (libstdc++, libgcc, winpthread) and OpenSSL's. Wine searches them to run the tests, and the
# deployment takes from them what the program's imports name (packaging/windows/
# DeployCrossBuilt.cmake).
#
# Sets KESTRUNE_WINDOWS_DLL_FOLDERS.

get_target_property(_qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT _qt_core_dll)
  get_target_property(_qt_core_dll Qt6::Core IMPORTED_LOCATION)
endif()
get_filename_component(_qt_bin "${_qt_core_dll}" DIRECTORY)
set(KESTRUNE_WINDOWS_DLL_FOLDERS "${_qt_bin}")

# The compiler knows where its own runtime DLLs are.
foreach(_dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_dll}
                  OUTPUT_VARIABLE _found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(IS_ABSOLUTE "${_found}" AND EXISTS "${_found}")
    get_filename_component(_folder "${_found}" DIRECTORY)
    get_filename_component(_folder "${_folder}" REALPATH)
    list(APPEND KESTRUNE_WINDOWS_DLL_FOLDERS "${_folder}")
  endif()
endforeach()

# OpenSSL's mingw64 build installs its DLLs in bin/.
if(OPENSSL_ROOT_DIR)
  list(APPEND KESTRUNE_WINDOWS_DLL_FOLDERS "${OPENSSL_ROOT_DIR}/bin")
endif()
list(REMOVE_DUPLICATES KESTRUNE_WINDOWS_DLL_FOLDERS)
