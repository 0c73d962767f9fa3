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

# qv_engine_module(qv_<folder>[_<part>] SOURCES ... [DEPENDS ...] [PRIVATE_DEPENDS ...]
#                  [OUTSIDE_CORE])
# The static library of one engine folder, built from sources of that folder. The engine is plain
# C++: a Qt library among its dependencies stops the configure step, and a Qt header included by
# any of its sources stops the compile (EngineHasNoQt.h), whatever include path brought it in.
# A module may link only the modules of its own folder and of folders before it in
# QV_ENGINE_LAYERS. `qv_core` gathers every module but those OUTSIDE_CORE: a folder's second
# part (`qv_<folder>_<part>`) that only its own programs link.
function(qv_engine_module name)
  cmake_parse_arguments(ARG "OUTSIDE_CORE" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  get_property(layers GLOBAL PROPERTY QV_ENGINE_LAYERS)
  string(REGEX REPLACE "^qv_([a-z]+).*$" "\\1" folder ${name})
  list(FIND layers ${folder} rank)
  if(rank LESS 0)
    message(FATAL_ERROR "${name}: the folder ${folder} is not in QV_ENGINE_LAYERS.")
  endif()
  if(NOT name STREQUAL "qv_${folder}" AND NOT ARG_OUTSIDE_CORE)
    message(FATAL_ERROR "${name}: a folder's only module in qv_core is qv_${folder}.")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src/core)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
  foreach(dependency IN LISTS ARG_DEPENDS ARG_PRIVATE_DEPENDS)
    if(dependency MATCHES "^Qt[0-9]*::" OR dependency MATCHES "^Qt[0-9]*[A-Z]")
      message(FATAL_ERROR "The engine module ${name} must not link Qt (${dependency}).")
    endif()
    if(dependency MATCHES "^qv_([a-z]+)")
      list(FIND layers ${CMAKE_MATCH_1} dependencyRank)
      if(dependencyRank LESS 0 OR dependencyRank GREATER rank)
        message(FATAL_ERROR "${name} must not link ${dependency}: ${folder} comes before "
                            "${CMAKE_MATCH_1} in QV_ENGINE_LAYERS.")
      endif()
    endif()
  endforeach()
  target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/cmake/EngineHasNoQt.h)
  qv_apply_flags(${name})
  set_property(GLOBAL APPEND PROPERTY QV_ENGINE_MODULES ${name})
  if(NOT ARG_OUTSIDE_CORE)
    set_property(GLOBAL APPEND PROPERTY QV_CORE_MODULES ${name})
  endif()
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

# qv_uses_reader(TARGET)
# A test or benchmark that reads or shrinks documents: it starts the reading helper of this
# build (tests/core/ReaderProgram.cpp points the engine at it), which is built first. For a
# static library the pointing goes to every program that links it.
function(qv_uses_reader target)
  get_target_property(type ${target} TYPE)
  set(scope PRIVATE)
  if(type STREQUAL "STATIC_LIBRARY")
    set(scope INTERFACE)
  endif()
  target_sources(${target} ${scope} ${PROJECT_SOURCE_DIR}/tests/core/ReaderProgram.cpp)
  target_compile_definitions(${target} ${scope}
                             QV_READER_PROGRAM="$<TARGET_FILE:quorvantel-reader>")
  add_dependencies(${target} quorvantel-reader)
endfunction()
