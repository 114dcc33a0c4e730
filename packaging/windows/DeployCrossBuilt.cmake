# The Windows programs' own copy of Qt and of the runtime DLLs, for a build cross-compiled on
# Linux, where there is no windeployqt: what they load is found by walking the PE imports of
# kestrune.exe, kestrune-check.exe and the Qt platform plugin (objdump), and each DLL named
# there is taken from the build's DLL folders (cmake/WindowsDllFolders.cmake), in
# packaging/windows/CollectDlls.cmake. DLLs that come with Windows stay out.
#
# Plugins are loaded by name at run time, not imported, so they are named here: the Windows
# platform plugin, for kestrune.exe (kestrune-check.exe is a console program of Qt Core and
# loads none). The icon's bitmaps are PNG, which Qt Gui reads itself, the style is Fusion,
# which Qt Widgets has built in; Qt's Chinese catalog is installed by packaging/CMakeLists.txt.

find_program(KESTRUNE_MINGW_OBJDUMP NAMES x86_64-w64-mingw32-objdump REQUIRED)
# Wine's copies of the Windows system DLLs tell which imports Windows itself provides.
find_path(KESTRUNE_WINE_SYSTEM_DLLS kernel32.dll
          PATHS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/lib/wine/x86_64-windows
                /usr/lib64/wine/x86_64-windows
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT KESTRUNE_WINE_SYSTEM_DLLS)
  message(FATAL_ERROR "Wine's system DLLs are needed to tell Windows' own DLLs apart (Debian: wine64)")
endif()

get_target_property(_platform_plugin Qt6::QWindowsIntegrationPlugin IMPORTED_LOCATION_RELEASE)
if(NOT _platform_plugin)
  get_target_property(_platform_plugin Qt6::QWindowsIntegrationPlugin IMPORTED_LOCATION)
endif()
install(FILES ${_platform_plugin} DESTINATION ${CMAKE_INSTALL_BINDIR}/platforms)

install(CODE "
  set(KESTRUNE_OBJDUMP \"${KESTRUNE_MINGW_OBJDUMP}\")
  set(KESTRUNE_MODULES \"$<TARGET_FILE:kestrune>\" \"$<TARGET_FILE:kestrune-check>\"
                       \"${_platform_plugin}\")
  set(KESTRUNE_DLL_FOLDERS \"${KESTRUNE_WINDOWS_DLL_FOLDERS}\")
  set(KESTRUNE_SYSTEM_DLLS \"${KESTRUNE_WINE_SYSTEM_DLLS}\")
  set(KESTRUNE_DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  set(KESTRUNE_STRIP \"${CMAKE_STRIP}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/CollectDlls.cmake\")
")
