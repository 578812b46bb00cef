# What every library of the game core is built with: the warnings, the floating-point contract and
# the layer library itself. Included by the main build and by the stand-alone builds of the rules
# engine (tests/determinism/standalone), which set CAROM_SOURCE_DIR to the repository.
if(NOT CAROM_SOURCE_DIR)
  set(CAROM_SOURCE_DIR "${CMAKE_SOURCE_DIR}")
endif()

# Warnings for code we write (not for Box2D or the system parsers the fuzz tree rebuilds) fail the
# build: a fault that leaves a variable unused or a value unread must not build quietly.
option(CAROM_WERROR "Treat warnings in our own code as errors" ON)
function(carom_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(CAROM_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    # The sanitizers' instrumentation at -O1 makes GCC see "maybe uninitialized" values inside the
    # standard library's own templates (std::regex, std::function); they stay warnings there.
    if(CAROM_SANITIZE OR CAROM_TSAN)
      target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-error=maybe-uninitialized>)
    endif()
  endif()
endfunction()

# Game code and Box2D share one floating-point contract so that two devices compute a shot alike.
function(carom_game_options target)
  carom_warnings(${target})
  target_compile_options(${target} PRIVATE -ffp-contract=off)
endfunction()

# Libraries that fuzz targets drive carry libFuzzer's coverage instrumentation in fuzz builds.
function(carom_fuzz_coverage target)
  if(CAROM_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# carom_layer_library(name SOURCES ... [USES ...]): one layer of the game core, a static library that
# links only the layers below it (USES); the `layering` test checks the includes against the same order.
function(carom_layer_library name)
  cmake_parse_arguments(A "" "" "SOURCES;USES" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  string(REGEX REPLACE "^carom_" "" short "${name}")
  add_library(carom::${short} ALIAS ${name})
  target_include_directories(${name} PUBLIC "${CAROM_SOURCE_DIR}" "${CAROM_SOURCE_DIR}/Classes")
  target_link_libraries(${name} PUBLIC ${A_USES})
  carom_game_options(${name})
  carom_fuzz_coverage(${name})
endfunction()
