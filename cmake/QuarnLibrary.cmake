# One static library per subsystem, built from every source below its folders (sub-folders that
# belong to another subsystem are excluded), with a test executable built from the mirrored
# folders under tests/.
#
# quarn_subsystem(NAME
#   DIRS <folders relative to the repository root>
#   [EXCLUDE <folders relative to the repository root>]
#   [DEPS <libraries>]
#   [SOURCES <extra sources, e.g. generated ones>]
#   [TEST_DEPS <extra libraries for the tests>])
set(QUARN_ROOT ${CMAKE_SOURCE_DIR})
set(QUARN_WARNINGS -Wall -Wextra -Werror)

function(quarn_collect out)
  cmake_parse_arguments(C "" "" "DIRS;EXCLUDE;PATTERNS" ${ARGN})
  set(files)
  foreach(dir IN LISTS C_DIRS)
    foreach(pattern IN LISTS C_PATTERNS)
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${QUARN_ROOT}/${dir}/${pattern})
      list(APPEND files ${found})
    endforeach()
  endforeach()
  foreach(ex IN LISTS C_EXCLUDE)
    list(FILTER files EXCLUDE REGEX "^${QUARN_ROOT}/${ex}/")
  endforeach()
  list(REMOVE_DUPLICATES files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(quarn_subsystem name)
  cmake_parse_arguments(S "" "" "DIRS;EXCLUDE;DEPS;SOURCES;TEST_DEPS" ${ARGN})
  quarn_collect(sources DIRS ${S_DIRS} EXCLUDE ${S_EXCLUDE} PATTERNS *.cpp *.c)
  list(APPEND sources ${S_SOURCES})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${QUARN_ROOT})
    target_link_libraries(${name} PUBLIC ${S_DEPS})
    target_compile_options(${name} PRIVATE ${QUARN_WARNINGS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${QUARN_ROOT})
    target_link_libraries(${name} INTERFACE ${S_DEPS})
  endif()

  if(QUARN_BUILD_TESTS)
    set(test_dirs)
    foreach(dir IN LISTS S_DIRS)
      list(APPEND test_dirs tests/${dir})
    endforeach()
    set(test_excl)
    foreach(dir IN LISTS S_EXCLUDE)
      list(APPEND test_excl tests/${dir})
    endforeach()
    quarn_collect(tests DIRS ${test_dirs} EXCLUDE ${test_excl} PATTERNS *.cpp)
    if(tests)
      add_executable(${name}_tests ${tests})
      target_link_libraries(${name}_tests PRIVATE ${name} ${S_TEST_DEPS} GTest::gmock GTest::gtest_main Threads::Threads)
      target_include_directories(${name}_tests PRIVATE ${QUARN_ROOT}/tests)
      target_compile_options(${name}_tests PRIVATE ${QUARN_WARNINGS})
      # Fixtures sit beside the tests that use them.
      target_compile_definitions(${name}_tests PRIVATE QUARN_TEST_DATA_DIR="${QUARN_ROOT}/tests")
      # A test that fails each allocation of a whole skin load or platform start in turn runs for
      # minutes under the sanitizers: only a test past a quarter of an hour counts as hung.
      gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 900)
    endif()
  endif()
endfunction()
