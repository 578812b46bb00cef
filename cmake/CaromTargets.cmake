# Shared compile settings for our own targets.

if(CAROM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer, for the suites labelled `threads` (./test builds them apart into build-tsan/).
option(CAROM_TSAN "Build with ThreadSanitizer" OFF)
if(CAROM_TSAN)
  if(CAROM_SANITIZE)
    message(FATAL_ERROR "CAROM_TSAN and CAROM_SANITIZE cannot be combined")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

include(CaromLayers)

include(GoogleTest)
find_package(GTest REQUIRED)

# carom_add_test(name SOURCES ... [LIBS ...] [LABELS ...] [USES_GL])
# One GoogleTest executable, each of its tests registered with CTest. USES_GL marks tests that
# make a GL context: Mesa's driver is unloaded before the leak checker runs, so its own
# allocations cannot be told from ours; leak checking is off for those (other checks stay on).
function(carom_add_test name)
  cmake_parse_arguments(T "USES_GL" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  carom_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(labels ${T_LABELS})
  set(env "")
  if(T_USES_GL)
    set(env "ASAN_OPTIONS=detect_leaks=0")
  endif()
  # Each property handed to the discovery is one key and one value (its script splits list values
  # apart), so a second label is set by a file CTest reads after the discovered tests.
  list(LENGTH labels nlabels)
  set(props "")
  if(nlabels EQUAL 1)
    list(APPEND props LABELS "${labels}")
  elseif(nlabels GREATER 1)
    set(label_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
    file(WRITE "${label_file}"
         "if(DEFINED ${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\")\nendif()\n")
  endif()
  # The suites that run threads, built apart under ThreadSanitizer by ./test.
  if("threads" IN_LIST labels)
    if(NOT TARGET carom_threads_tests)
      add_custom_target(carom_threads_tests)
    endif()
    add_dependencies(carom_threads_tests ${name})
  endif()
  if(env)
    list(APPEND props ENVIRONMENT "${env}")
  endif()
  # Virtual X servers started side by side can race for a display number.
  if("display" IN_LIST labels)
    list(APPEND props RESOURCE_LOCK xvfb)
  endif()
  # Online tests pick free loopback ports and restart brokers on them: side by side, one could take
  # the port another is about to bind again.
  if("online" IN_LIST labels)
    list(APPEND props RESOURCE_LOCK online)
  endif()
  if(props)
    list(PREPEND props PROPERTIES)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${props})
  if(nlabels GREATER 1)
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${label_file}")  # after the discovery's
  endif()
endfunction()
