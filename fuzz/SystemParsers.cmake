# The parsers we take from the system (libpng, libwebp, pugixml, JsonCpp), rebuilt from their
# Debian sources with the fuzzer's coverage instrumentation, so that coverage can guide the search
# inside them too. scripts/fuzz unpacks the sources into CAROM_FUZZ_DEPS; the imported targets
# that every library of the tree links are then pointed at these builds instead of the system's.
set(CAROM_FUZZ_DEPS "" CACHE PATH "Unpacked Debian sources of the system parsers (scripts/fuzz fetches them)")

# carom_fuzz_system_parser(<imported target> <library> <source dir glob> SOURCES ... [INCLUDES ...])
function(carom_fuzz_system_parser imported lib pattern)
  cmake_parse_arguments(P "" "" "SOURCES;INCLUDES;LIBS" ${ARGN})
  file(GLOB dirs LIST_DIRECTORIES true "${CAROM_FUZZ_DEPS}/${pattern}")
  list(FILTER dirs EXCLUDE REGEX "\\.(dsc|tar\\..*|asc)$")
  if(NOT dirs)
    message(WARNING "fuzz: no source of ${lib} under '${CAROM_FUZZ_DEPS}'; the system's, uninstrumented, is used")
    return()
  endif()
  list(GET dirs 0 dir)
  set(sources "")
  foreach(s ${P_SOURCES})
    file(GLOB found "${dir}/${s}")
    list(APPEND sources ${found})
  endforeach()
  add_library(${lib} STATIC ${sources})
  set(includes "")
  foreach(i ${P_INCLUDES})
    if(IS_ABSOLUTE "${i}")
      list(APPEND includes "${i}")
    else()
      list(APPEND includes "${dir}/${i}")
    endif()
  endforeach()
  target_include_directories(${lib} PRIVATE ${includes})
  # Not our code: no warnings, but the same sanitizers and the coverage instrumentation.
  target_compile_options(${lib} PRIVATE -w -fsanitize=fuzzer-no-link)
  # The headers are the system's (the same versions); only the library is swapped. An imported
  # target made in another folder (the engine's) cannot be changed from here: the engine's link
  # interface names ours in its place.
  target_link_libraries(${lib} PUBLIC ${P_LIBS})
  if(TARGET ${imported})
    set_property(TARGET ${imported} PROPERTY INTERFACE_LINK_LIBRARIES ${lib})
    set_property(TARGET ${imported} PROPERTY INTERFACE_LINK_DIRECTORIES "")
    set_property(TARGET ${imported} PROPERTY INTERFACE_LINK_OPTIONS "")
  else()
    get_target_property(links engine INTERFACE_LINK_LIBRARIES)
    list(TRANSFORM links REPLACE "^\\$<LINK_ONLY:${imported}>$" "$<LINK_ONLY:${lib}>")
    list(TRANSFORM links REPLACE "^${imported}$" "${lib}")
    set_property(TARGET engine PROPERTY INTERFACE_LINK_LIBRARIES "${links}")
  endif()
  message(STATUS "fuzz: ${lib} built from ${dir}")
endfunction()

find_package(ZLIB REQUIRED)

set(_png_conf "${CMAKE_CURRENT_BINARY_DIR}/libpng-conf")
file(GLOB _png_dirs LIST_DIRECTORIES true "${CAROM_FUZZ_DEPS}/libpng1.6-*")
list(FILTER _png_dirs EXCLUDE REGEX "\\.(dsc|tar\\..*|asc)$")
if(_png_dirs)
  list(GET _png_dirs 0 _png_dir)
  configure_file("${_png_dir}/scripts/pnglibconf.h.prebuilt" "${_png_conf}/pnglibconf.h" COPYONLY)
endif()
carom_fuzz_system_parser(PkgConfig::LIBPNG fuzz_libpng "libpng1.6-*"
  SOURCES png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c pngrutil.c
          pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c
  INCLUDES . "${_png_conf}"
  LIBS ZLIB::ZLIB)

carom_fuzz_system_parser(PkgConfig::LIBWEBP fuzz_libwebp "libwebp-*"
  SOURCES src/dec/*.c src/dsp/*.c src/utils/*.c
  INCLUDES . src
  LIBS Threads::Threads m)

carom_fuzz_system_parser(PkgConfig::PUGIXML fuzz_pugixml "pugixml-*"
  SOURCES src/pugixml.cpp
  INCLUDES src)

carom_fuzz_system_parser(PkgConfig::JSONCPP fuzz_jsoncpp "libjsoncpp-*"
  SOURCES src/lib_json/json_reader.cpp src/lib_json/json_value.cpp src/lib_json/json_writer.cpp
  INCLUDES include src/lib_json)
