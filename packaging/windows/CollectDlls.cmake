# Installs the DLLs that Windows programs import, found by walking their PE imports with
# objdump, each DLL in turn, through every DLL it imports. Run at install time with:
#   KESTRUNE_OBJDUMP        MinGW-w64 objdump
#   KESTRUNE_MODULES        the program and the plugins it loads
#   KESTRUNE_DLL_FOLDERS    where the DLLs to ship are found
#   KESTRUNE_SYSTEM_DLLS    a folder of Windows' own DLLs (Wine's), which stay out
#   KESTRUNE_DESTINATION    where the DLLs go
#   KESTRUNE_STRIP          MinGW-w64 strip, for an install that strips (CMAKE_INSTALL_DO_STRIP)
# File names in imports are case-blind, as on Windows; the Linux folders are not, which is
# why this is not file(GET_RUNTIME_DEPENDENCIES).

cmake_policy(VERSION 3.25)

function(kestrune_find_dll name result)
  string(TOLOWER "${name}" wanted)
  foreach(folder IN LISTS KESTRUNE_DLL_FOLDERS KESTRUNE_SYSTEM_DLLS)
    file(GLOB candidates LIST_DIRECTORIES false "${folder}/*.dll" "${folder}/*.DLL")
    foreach(candidate IN LISTS candidates)
      get_filename_component(candidate_name "${candidate}" NAME)
      string(TOLOWER "${candidate_name}" candidate_name)
      if(candidate_name STREQUAL wanted)
        set(${result} "${candidate}" PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
  set(${result} "" PARENT_SCOPE)
endfunction()

set(pending ${KESTRUNE_MODULES})
set(seen)
set(shipped)
set(missing)
while(pending)
  list(POP_FRONT pending module)
  execute_process(COMMAND "${KESTRUNE_OBJDUMP}" -p "${module}" OUTPUT_VARIABLE headers
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump cannot read ${module}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
  foreach(import IN LISTS imports)
    string(REGEX REPLACE "^DLL Name: " "" name "${import}")
    string(STRIP "${name}" name)
    string(TOLOWER "${name}" key)
    if(key IN_LIST seen OR key MATCHES "^(api|ext)-ms-")
      continue()
    endif()
    list(APPEND seen "${key}")
    kestrune_find_dll("${name}" dll)
    if(NOT dll)
      list(APPEND missing "${name}")
    elseif(NOT dll MATCHES "^${KESTRUNE_SYSTEM_DLLS}/")
      list(APPEND shipped "${dll}")
      list(APPEND pending "${dll}")
    endif()
  endforeach()
endwhile()

if(missing)
  message(FATAL_ERROR "DLLs imported but found nowhere: ${missing}")
endif()
file(INSTALL ${shipped} DESTINATION "${KESTRUNE_DESTINATION}")

# The DLLs come with their debugging sections (19 of libstdc++'s 24 MB). Where the program is
# installed stripped (cpack: CPACK_STRIP_FILES), they are stripped of those too, and so is
# the platform plugin.
if(CMAKE_INSTALL_DO_STRIP)
  set(installed)
  foreach(dll IN LISTS shipped)
    get_filename_component(name "${dll}" NAME)
    list(APPEND installed "${KESTRUNE_DESTINATION}/${name}")
  endforeach()
  file(GLOB plugins "${KESTRUNE_DESTINATION}/platforms/*.dll")
  foreach(file IN LISTS installed plugins)
    execute_process(COMMAND "${KESTRUNE_STRIP}" --strip-debug "${file}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${KESTRUNE_STRIP} cannot strip ${file}")
    endif()
  endforeach()
endif()
