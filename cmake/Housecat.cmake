# Shared build settings for every Housecat target.

set(HC_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)
# Warnings are errors in the presets and CI; a user's or packager's own build keeps them as
# warnings so a newer compiler's false report cannot stop it.
if(HC_WERROR)
  list(APPEND HC_WARNINGS -Werror)
endif()
# GCC 12 at -O3 reports overlapping copies inside std::string for plain `"p" + std::to_string(i)`
# (fixed in GCC 13); the report is false wherever it appears, so it is off for that compiler only.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND HC_WARNINGS -Wno-restrict)
endif()
# -Wnull-dereference is left out: GCC 12 reports it falsely inside std::function at -O2.

if(HC_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Position-dependent code: in a PIE every sanitizer check's source record needs a load-time
  # relocation, about a third of each instrumented executable.
  add_compile_options(-fno-pie)
  add_link_options(-no-pie)
endif()

# Debug information is written compressed: a from-scratch debug plus sanitizer build is some
# 10 GB with it plain, which a small CI disk does not always have.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-gz HC_HAS_GZ)
if(HC_HAS_GZ)
  add_compile_options(-gz)
  add_link_options(-gz)
endif()

function(hc_target_defaults target)
  target_compile_options(${target} PRIVATE ${HC_WARNINGS})
  target_compile_features(${target} PUBLIC cxx_std_20)
endfunction()

# hc_library(name SOURCES ... DEPS ... [PRIVATE_DEPS ...])
function(hc_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  hc_target_defaults(${name})
endfunction()

# hc_test(name SOURCES ... DEPS ... [LABELS ...]): a GoogleTest executable registered with
# CTest; LABELS go on every test it holds (the asan preset leaves label `level` out).
function(hc_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  hc_target_defaults(${name})
  target_compile_definitions(${name} PRIVATE HC_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             HC_BINARY_DIR="${PROJECT_BINARY_DIR}")
  include(GoogleTest)
  set(props TIMEOUT 600)
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# hc_bench(name SOURCES ... DEPS ...): a Google Benchmark program.
function(hc_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  hc_target_defaults(${name})
  target_compile_definitions(${name} PRIVATE HC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# Adds each listed subdirectory that has a CMakeLists.txt. HC_SKIP_DIRS (a list of folder
# names) leaves some out, for building one module while another is in pieces.
set(HC_SKIP_DIRS "" CACHE STRING "Module folders to leave out of this build")
macro(hc_add_present_subdirs)
  foreach(sub ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/CMakeLists.txt AND NOT sub IN_LIST HC_SKIP_DIRS)
      add_subdirectory(${sub})
    endif()
  endforeach()
endmacro()
