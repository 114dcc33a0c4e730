# The Windows program's own copy of Qt and of the runtime DLLs, for a build cross-compiled on
# Linux, where there is no windeployqt: what it loads is found by walking the PE imports of
# kestrune.exe and of the Qt platform plugin (objdump), and each DLL named there is taken from
# the build's DLL folders (cmake/WindowsDllFolders.cmake). DLLs that come with Windows stay out.
#
# Plugins are loaded by name at run time, not imported, so they are named here: the Windows
# platform plugin. The icon's bitmaps are PNG, which Qt Gui reads itself, the style is Fusion,
# which Qt Widgets has built in, and no translations are loaded.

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
  set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
  set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
  set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND \"${KESTRUNE_MINGW_OBJDUMP}\")
  file(GET_RUNTIME_DEPENDENCIES
       EXECUTABLES \"$<TARGET_FILE:kestrune>\"
       MODULES \"${_platform_plugin}\"
       DIRECTORIES ${KESTRUNE_WINDOWS_DLL_FOLDERS} \"${KESTRUNE_WINE_SYSTEM_DLLS}\"
       PRE_EXCLUDE_REGEXES \"^api-ms-\" \"^ext-ms-\"
       POST_EXCLUDE_FILES_STRICT
       RESOLVED_DEPENDENCIES_VAR resolved
       UNRESOLVED_DEPENDENCIES_VAR unresolved
       CONFLICTING_DEPENDENCIES_PREFIX conflicting)
  if(unresolved)
    message(FATAL_ERROR \"kestrune.exe needs DLLs found nowhere: \${unresolved}\")
  endif()
  foreach(dll IN LISTS resolved)
    if(NOT dll MATCHES \"^${KESTRUNE_WINE_SYSTEM_DLLS}/\")
      file(INSTALL \"\${dll}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    endif()
  endforeach()
")
