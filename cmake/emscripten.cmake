# The emscripten toolchain, wherever emcc is (Debian's package, an emsdk):
# what emcmake passes, for a preset to name.
find_program(VELMORA_EMCC emcc)
if(NOT VELMORA_EMCC)
  message(FATAL_ERROR "the page needs emscripten's emcc on the PATH (scripts/install-deps installs it)")
endif()
get_filename_component(velmora_emcc_real ${VELMORA_EMCC} REALPATH)
get_filename_component(velmora_emscripten ${velmora_emcc_real} DIRECTORY)
include(${velmora_emscripten}/cmake/Modules/Platform/Emscripten.cmake)
