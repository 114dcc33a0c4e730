# Test doubles for the capture and key tool tests.
#
#   keytool_double  jar with com.alibaba.druid.filter.config.ConfigTools, our stand-in for the
#                   pool's key tool; KEYTOOL_DOUBLE_JAR is its path
#   keytool_check   jar with KeyToolCheck, which decrypts a captured password with the
#                   captured public key; KEYTOOL_CHECK_JAR is its path
#   config_file_check  jar with ConfigFileCheck, which reads a properties or YAML file with the
#                   parsers the pool's users read them with; CONFIG_FILE_CHECK_JAR is its path,
#                   SNAKEYAML_JAR the YAML parser's (libyaml-snake-java), which it runs with
#   capture_child   native child for capture tests that need no JVM
#   reference jars  the real pool with Spring Boot 2.7 (SnakeYAML 1.x) and with Spring Boot 3
#                   (SnakeYAML 2.x), fetched from Maven Central by Maven at configure time into
#                   <build>/reference-jars/ (tests/reference/<set>/pom.xml); REFERENCE_BOOT2_JARS
#                   and REFERENCE_BOOT3_JARS are their CMake lists of jars, for add_jar's
#                   INCLUDE_JARS, and REFERENCE_BOOT2_CLASSPATH / REFERENCE_BOOT3_CLASSPATH the
#                   same as class paths. Test-only: nothing of them is shipped.
#   pool_decrypt_decision  jar with PoolDecryptDecision, which sets the real pool up from a
#                   configuration as Spring Boot, Spring XML, Tomcat or the pool's factory does
#                   and prints what its config filter decides; POOL_DECRYPT_DECISION_JAR is its
#                   path, run with either reference set's class path
#   spring_yaml_read_boot2 / spring_yaml_read_boot3
#                   jars with SpringYamlRead, which reads YAML texts with Spring Boot's own
#                   YamlPropertySourceLoader, built against each set of reference jars;
#                   SPRING_YAML_READ_BOOT2_CLASSPATH / SPRING_YAML_READ_BOOT3_CLASSPATH are the
#                   class paths to run it with (the jar and its set)
#
# Paths are relative to this file, not to the including directory, so it can be included
# from anywhere.
#
# A cross build (Windows, run under Wine) has no JVM to run the jars in: there only the native
# child is built, and KEYTOOL_DOUBLE_JAR and KEYTOOL_CHECK_JAR stay empty.

add_executable(capture_child "${CMAKE_CURRENT_LIST_DIR}/helpers/capture_child.cpp")
if(CMAKE_CROSSCOMPILING)
  return()
endif()

# Runtime too: the tests launch the jars with Java_JAVA_EXECUTABLE.
find_package(Java 17 REQUIRED COMPONENTS Development Runtime)
include(UseJava)

# add_jar reads CMAKE_JAVA_COMPILE_FLAGS when it is called; set them only for our jars and
# put back whatever the includer had.
set(_kestrune_saved_java_flags "${CMAKE_JAVA_COMPILE_FLAGS}")
# --release keeps the class files loadable by a Java 17 runtime even when a newer JDK builds them.
set(CMAKE_JAVA_COMPILE_FLAGS -encoding UTF-8 --release 17 -Xlint:all)

add_jar(keytool_double
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/double/com/alibaba/druid/filter/config/ConfigTools.java"
    OUTPUT_NAME keytool-double)
get_target_property(KEYTOOL_DOUBLE_JAR keytool_double JAR_FILE)

add_jar(keytool_check
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/double/KeyToolCheck.java"
    OUTPUT_NAME keytool-check)
get_target_property(KEYTOOL_CHECK_JAR keytool_check JAR_FILE)

find_jar(SNAKEYAML_JAR NAMES snakeyaml)
if(NOT SNAKEYAML_JAR)
  message(FATAL_ERROR "SnakeYAML not found: install libyaml-snake-java (scripts/setup-debian.sh)")
endif()
add_jar(config_file_check
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/double/ConfigFileCheck.java"
    INCLUDE_JARS "${SNAKEYAML_JAR}"
    OUTPUT_NAME config-file-check)
get_target_property(CONFIG_FILE_CHECK_JAR config_file_check JAR_FILE)

# Fetched once per build folder; delete <build>/reference-jars to fetch again.
function(kestrune_reference_jars set)
  set(folder "${CMAKE_BINARY_DIR}/reference-jars/${set}")
  if(NOT EXISTS "${folder}/.complete")
    find_program(KESTRUNE_MAVEN mvn REQUIRED)
    message(STATUS "Fetching the reference jars (${set}) from Maven Central")
    execute_process(
        COMMAND "${KESTRUNE_MAVEN}" -q -B -Dstyle.color=never -f "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/reference/${set}/pom.xml"
                dependency:copy-dependencies "-DoutputDirectory=${folder}"
        RESULT_VARIABLE fetched)
    if(NOT fetched EQUAL 0)
      message(FATAL_ERROR "Maven could not fetch the reference jars of tests/reference/${set}")
    endif()
    file(TOUCH "${folder}/.complete")
  endif()
  file(GLOB jars "${folder}/*.jar")
  list(SORT jars)
  string(TOUPPER ${set} name)
  set(REFERENCE_${name}_JARS "${jars}" PARENT_SCOPE)
  if(WIN32)
    string(REPLACE ";" "\\;" classpath "${jars}")
  else()
    string(REPLACE ";" ":" classpath "${jars}")
  endif()
  set(REFERENCE_${name}_CLASSPATH "${classpath}" PARENT_SCOPE)
endfunction()
kestrune_reference_jars(boot2)
kestrune_reference_jars(boot3)

# Built against Boot 2's jars, run with either set: it uses only what both Boot versions have.
add_jar(pool_decrypt_decision
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/double/PoolDecryptDecision.java"
    INCLUDE_JARS ${REFERENCE_BOOT2_JARS}
    OUTPUT_NAME pool-decrypt-decision)
get_target_property(POOL_DECRYPT_DECISION_JAR pool_decrypt_decision JAR_FILE)
foreach(set boot2 boot3)
  string(TOUPPER ${set} name)
  add_jar(spring_yaml_read_${set}
      SOURCES "${CMAKE_CURRENT_LIST_DIR}/double/SpringYamlRead.java"
      INCLUDE_JARS ${REFERENCE_${name}_JARS}
      OUTPUT_NAME spring-yaml-read-${set})
  get_target_property(jar spring_yaml_read_${set} JAR_FILE)
  if(WIN32)
    set(SPRING_YAML_READ_${name}_CLASSPATH "${jar}\\;${REFERENCE_${name}_CLASSPATH}")
  else()
    set(SPRING_YAML_READ_${name}_CLASSPATH "${jar}:${REFERENCE_${name}_CLASSPATH}")
  endif()
endforeach()

set(CMAKE_JAVA_COMPILE_FLAGS "${_kestrune_saved_java_flags}")
unset(_kestrune_saved_java_flags)
