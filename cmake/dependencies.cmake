# Finds every dependency installed by tools/bootstrap and wraps each group in an interface target.
# Headers of dependencies are system headers, so our warning flags do not apply to them.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

function(kiln_pkg target)
  pkg_check_modules(${target}_PC REQUIRED IMPORTED_TARGET ${ARGN})
  add_library(${target} INTERFACE)
  target_link_libraries(${target} INTERFACE PkgConfig::${target}_PC)
endfunction()

kiln_pkg(kiln_dep_icu icu-uc icu-i18n)
kiln_pkg(kiln_dep_graphics cairo pixman-1 freetype2 harfbuzz fontconfig libpng libjpeg libwebp
         libwebpdemux lcms2)
kiln_pkg(kiln_dep_media vpx openh264)
kiln_pkg(kiln_dep_crypto libcrypto)
# TLS: libcurl speaks it; the loader reaches its handshakes' certificate checks (the same libssl
# libcurl loads), and the tests' loopback HTTPS server serves it.
kiln_pkg(kiln_dep_tls libssl)
kiln_pkg(kiln_dep_curl libcurl)
# Content decoding of response bodies (gzip and deflate).
kiln_pkg(kiln_dep_zlib zlib)
# The persistent cookie store of sessions.
kiln_pkg(kiln_dep_sqlite sqlite3)
kiln_pkg(kiln_dep_dw libdw)
# WebSocket framing of the inspection server. Debian's package ships no pkg-config file, only the
# header and the library.
find_path(KILN_WSLAY_INCLUDE wslay/wslay.h REQUIRED)
find_library(KILN_WSLAY_LIBRARY wslay REQUIRED)
add_library(kiln_dep_wslay INTERFACE)
target_include_directories(kiln_dep_wslay SYSTEM INTERFACE ${KILN_WSLAY_INCLUDE})
target_link_libraries(kiln_dep_wslay INTERFACE ${KILN_WSLAY_LIBRARY})

find_library(KILN_YUV_LIBRARY yuv REQUIRED)
# The speech synthesiser of the headless desktop's voice: only its header is needed at build time,
# the library is loaded at the first voice made (win/services/internal/speech_synthesizer.cc).
find_path(KILN_ESPEAK_INCLUDE espeak-ng/speak_lib.h REQUIRED)
target_link_libraries(kiln_dep_media INTERFACE ${KILN_YUV_LIBRARY})

find_package(GTest REQUIRED)
if(KILN_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()

# The script engine comes from the private prefix that tools/bootstrap unpacks into the build
# folder. A system-wide runtime of another version may have headers in /usr/include/node; they are
# never on our include path.
set(KILN_ENGINE_PREFIX "${CMAKE_BINARY_DIR}/deps/libnode/usr" CACHE PATH
    "Prefix holding the script runtime library and its headers")
set(_engine_include "${KILN_ENGINE_PREFIX}/include/node")
set(_engine_lib "${KILN_ENGINE_PREFIX}/lib/x86_64-linux-gnu/libnode.so.108")
if(NOT EXISTS "${_engine_include}/node_version.h" OR NOT EXISTS "${_engine_lib}")
  message(FATAL_ERROR "The script engine is not unpacked in ${KILN_ENGINE_PREFIX}. "
                      "Run tools/bootstrap ${CMAKE_BINARY_DIR} first.")
endif()

function(kiln_read_define file name out)
  file(STRINGS "${file}" _line REGEX "^#define ${name} [0-9]+")
  string(REGEX REPLACE "^#define ${name} ([0-9]+).*" "\\1" _value "${_line}")
  set(${out} "${_value}" PARENT_SCOPE)
endfunction()
kiln_read_define("${_engine_include}/node_version.h" NODE_MAJOR_VERSION _node_major)
kiln_read_define("${_engine_include}/node_version.h" NODE_MINOR_VERSION _node_minor)
kiln_read_define("${_engine_include}/v8-version.h" V8_MAJOR_VERSION _v8_major)
kiln_read_define("${_engine_include}/v8-version.h" V8_MINOR_VERSION _v8_minor)
if(NOT _node_major EQUAL 18 OR NOT _v8_major EQUAL 10 OR NOT _v8_minor EQUAL 2)
  message(FATAL_ERROR "The script engine in ${KILN_ENGINE_PREFIX} is runtime "
                      "${_node_major}.${_node_minor} with engine ${_v8_major}.${_v8_minor}; Kiln "
                      "needs runtime 18 with engine 10.2. Remove ${CMAKE_BINARY_DIR}/deps and run "
                      "tools/bootstrap again.")
endif()
message(STATUS "Script engine: runtime ${_node_major}.${_node_minor}, engine ${_v8_major}.${_v8_minor}")

add_library(kiln_dep_script_engine INTERFACE)
target_include_directories(kiln_dep_script_engine SYSTEM INTERFACE "${_engine_include}")
# The library is built without pointer compression and without the sandbox, so no engine
# configuration macros are defined.
# The runtime's event loop library is the system's, which the runtime library links against too.
pkg_check_modules(KILN_LIBUV REQUIRED IMPORTED_TARGET libuv)
target_link_libraries(kiln_dep_script_engine INTERFACE "${_engine_lib}" PkgConfig::KILN_LIBUV)
target_link_options(kiln_dep_script_engine INTERFACE
    "-Wl,-rpath,${KILN_ENGINE_PREFIX}/lib/x86_64-linux-gnu")
