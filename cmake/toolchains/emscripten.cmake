# WebAssembly build with Debian's emscripten (the emscripten package): emcc and em++ with their own
# sysroot. Configure with -DCMAKE_TOOLCHAIN_FILE=<this file>; programs run under node (or in a page).
# Debian's emscripten needs its node modules on NODE_PATH.
if(NOT DEFINED ENV{NODE_PATH})
  set(ENV{NODE_PATH} /usr/share/nodejs)
endif()
set(EMSCRIPTEN_ROOT_PATH /usr/share/emscripten CACHE PATH "Emscripten's installation")
include("${EMSCRIPTEN_ROOT_PATH}/cmake/Modules/Platform/Emscripten.cmake")
