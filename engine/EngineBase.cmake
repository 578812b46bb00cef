# What needs no screen, under the engine and the game's helpers alike: the log and its sink, file
# reading with caps, the atomic writer. Its own file, so that the stand-alone builds of the rules
# engine take it without the rest of the engine.
add_library(engine_base STATIC
  ${CMAKE_CURRENT_LIST_DIR}/src/base/AtomicFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/base/Log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/base/ReadFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/include/engine/base/AtomicFile.h
  ${CMAKE_CURRENT_LIST_DIR}/include/engine/base/Log.h
  ${CMAKE_CURRENT_LIST_DIR}/include/engine/base/ReadFile.h)
add_library(carom::engine_base ALIAS engine_base)
target_include_directories(engine_base PUBLIC "${CMAKE_CURRENT_LIST_DIR}/include")
carom_warnings(engine_base)
carom_fuzz_coverage(engine_base)
