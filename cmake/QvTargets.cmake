# Helpers that give every target of the project the same warnings, sanitizers and rules.

set(QV_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Wunused -Woverloaded-virtual -Wdouble-promotion -Wformat=2
    -Wimplicit-fallthrough)

function(qv_apply_flags target)
  target_compile_options(${target} PRIVATE ${QV_WARNING_FLAGS})
  if(QV_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(QV_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(QV_FUZZ)
    # Coverage for libFuzzer's guidance in every target; only the fuzzers link its main.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# qv_engine_module(qv_<folder> SOURCES ... [DEPENDS ...] [PRIVATE_DEPENDS ...])
# The static library of one engine folder, built from sources of that folder. The engine is plain
# C++: a Qt library among its dependencies stops the configure step, and a Qt header included by
# any of its sources stops the compile (EngineHasNoQt.h), whatever include path brought it in.
# A module may link only the modules of folders before its own in QV_ENGINE_LAYERS.
function(qv_engine_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  get_property(layers GLOBAL PROPERTY QV_ENGINE_LAYERS)
  string(REGEX REPLACE "^qv_" "" folder ${name})
  list(FIND layers ${folder} rank)
  if(rank LESS 0)
    message(FATAL_ERROR "${name}: the folder ${folder} is not in QV_ENGINE_LAYERS.")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src/core)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
  foreach(dependency IN LISTS ARG_DEPENDS ARG_PRIVATE_DEPENDS)
    if(dependency MATCHES "^Qt[0-9]*::" OR dependency MATCHES "^Qt[0-9]*[A-Z]")
      message(FATAL_ERROR "The engine module ${name} must not link Qt (${dependency}).")
    endif()
    if(dependency MATCHES "^qv_(.+)$")
      list(FIND layers ${CMAKE_MATCH_1} dependencyRank)
      if(NOT dependencyRank LESS rank)
        message(FATAL_ERROR "${name} must not link ${dependency}: ${folder} comes before "
                            "${CMAKE_MATCH_1} in QV_ENGINE_LAYERS.")
      endif()
    endif()
  endforeach()
  target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/cmake/EngineHasNoQt.h)
  qv_apply_flags(${name})
  set_property(GLOBAL APPEND PROPERTY QV_ENGINE_MODULES ${name})
endfunction()

# qv_test(NAME SOURCES ... DEPENDS ... LABELS ... [ENVIRONMENT ...] [TIMEOUT seconds])
# One GoogleTest executable registered with ctest.
function(qv_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPENDS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE QV_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  qv_apply_flags(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
                                          ENVIRONMENT "${ARG_ENVIRONMENT}")
endfunction()
