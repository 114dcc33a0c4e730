# The toolchain file of Kestrune's Windows build on Linux (scripts/windows-build.sh): MinGW-w64,
# plus the Qt, OpenSSL and libyaml for Windows that scripts/windows-deps.sh keeps in its cache,
# named by KESTRUNE_WINDOWS_QT, KESTRUNE_WINDOWS_OPENSSL and KESTRUNE_WINDOWS_YAML.
include(${CMAKE_CURRENT_LIST_DIR}/mingw64-toolchain.cmake)
list(APPEND CMAKE_FIND_ROOT_PATH ${KESTRUNE_WINDOWS_QT} ${KESTRUNE_WINDOWS_OPENSSL}
     ${KESTRUNE_WINDOWS_YAML})
# Checks that compile a test project see the same.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KESTRUNE_WINDOWS_QT KESTRUNE_WINDOWS_OPENSSL
     KESTRUNE_WINDOWS_YAML)
