# The web build: the same sources compiled to WebAssembly with Debian's
# emscripten (`bash scripts/web` configures it with emcmake). The libraries
# come from scripts/web-deps (Debian's source packages built for wasm, in
# QV_WEB_DEPS); nlohmann's JSON is Debian's header-only package. The product is
# quorvane.js / quorvane.wasm / quorvane.data in the build folder; scripts/web
# lays them out with the page (web/page) in build/web.
set(QV_WEB_DEPS "${CMAKE_CURRENT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "The wasm libraries made by scripts/web-deps")
set(QV_WEB_FONTS "/usr/share/fonts/truetype/nanum" CACHE PATH "Debian's fonts-nanum, packed into the page's data")
if(NOT EXISTS "${QV_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "no wasm libraries in ${QV_WEB_DEPS}: run scripts/web-deps first")
endif()

set(QV_WARNINGS -Wall -Wextra)
if(QV_WERROR)
  list(APPEND QV_WARNINGS -Werror)
endif()
configure_file(cmake/QuorvaneVersion.h.in ${CMAKE_BINARY_DIR}/generated/QuorvaneVersion.h @ONLY)

# emscripten searches no host folder: the JSON header alone is made visible.
set(QV_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${QV_WEB_INCLUDE})
if(NOT EXISTS ${QV_WEB_INCLUDE}/nlohmann)
  file(CREATE_LINK /usr/include/nlohmann ${QV_WEB_INCLUDE}/nlohmann SYMBOLIC)
endif()

# Every game source but the two HTTP clients that run cpp-httplib on a thread:
# in the page their requests are the browser's fetch (app/web).
file(GLOB_RECURSE QV_WEB_SOURCES CONFIGURE_DEPENDS engine/*.cpp game/*.cpp app/web/*.cpp)
list(FILTER QV_WEB_SOURCES EXCLUDE REGEX "/game/online/HttpWorker\\.cpp$|/game/ads/AdsServerClient\\.cpp$")
list(APPEND QV_WEB_SOURCES app/Sim.cpp app/Options.cpp app/desktop/GameRendering.cpp web/compat/FloatChars.cpp)

add_executable(quorvane ${QV_WEB_SOURCES})
# web/compat first: its <coroutine>, <charconv> and <bit> stand in for what libc++ 13 lacks.
target_include_directories(quorvane SYSTEM BEFORE PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/web/compat)
target_include_directories(quorvane PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
target_include_directories(quorvane SYSTEM PRIVATE ${QV_WEB_INCLUDE} ${QV_WEB_DEPS}/include ${QV_WEB_DEPS}/include/SDL2)
# The game catches exceptions (the request loop, the resource store, Routines),
# which emscripten compiles in only when asked.
# (clang's typeid-with-side-effects warning is about a deliberate call in the engine;
# -ffp-contract=off as in the desktop build: each operation rounded once, as written.)
target_compile_options(quorvane PRIVATE ${QV_WARNINGS} -fexceptions -ffp-contract=off -Wno-deprecated-experimental-coroutine
                       -Wno-potentially-evaluated-expression)
target_compile_definitions(quorvane PRIVATE "QV_PROFILE_SAVE_KEY=\"${QV_PROFILE_SAVE_KEY}\"")
target_compile_definitions(quorvane PRIVATE "QV_SOURCE_ASSETS=\"/assets\"")
target_link_libraries(quorvane PRIVATE
  ${QV_WEB_DEPS}/lib/libSDL2_ttf.a ${QV_WEB_DEPS}/lib/libfreetype.a ${QV_WEB_DEPS}/lib/libSDL2_image.a
  ${QV_WEB_DEPS}/lib/libSDL2_mixer.a ${QV_WEB_DEPS}/lib/libSDL2.a ${QV_WEB_DEPS}/lib/libcrypto.a
  ${QV_WEB_DEPS}/lib/libpugixml.a idbfs.js)
if(QV_PCH)
  target_precompile_headers(quorvane PRIVATE <nlohmann/json.hpp> <string> <vector> <memory> <functional> <map>
                            <unordered_map> <optional> <algorithm>)
  # The float texts, the page's glue and the sim's request loop build without it.
  set_source_files_properties(web/compat/FloatChars.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endif()

# The page's data: the designer data at /assets, the two round faces of
# fonts-nanum where the text renderer looks for them.
# (SHELL: keeps CMake from folding the repeated option into one.)
set(QV_WEB_PRELOAD
  "SHELL:--preload-file ${CMAKE_CURRENT_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${QV_WEB_FONTS}/NanumSquareRoundR.ttf@/usr/share/fonts/truetype/nanum/NanumSquareRoundR.ttf"
  "SHELL:--preload-file ${QV_WEB_FONTS}/NanumSquareRoundB.ttf@/usr/share/fonts/truetype/nanum/NanumSquareRoundB.ttf")
target_link_options(quorvane PRIVATE
  -fexceptions
  -sFETCH=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sEXIT_RUNTIME=0 -sMIN_WEBGL_VERSION=1 -sENVIRONMENT=web
  "-sEXPORTED_FUNCTIONS=_main,_malloc,_free"
  "-sEXPORTED_RUNTIME_METHODS=ccall,cwrap,FS,UTF8ToString,addRunDependency,removeRunDependency"
  # The JavaScript functions SDL's audio calls from inline JavaScript, which the
  # linker does not see (in a response file, where no shell reads their "$").
  "@${CMAKE_CURRENT_SOURCE_DIR}/web/compat/sdl-audio-js.rsp"
  ${QV_WEB_PRELOAD})
set_target_properties(quorvane PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} SUFFIX ".js")
set_property(TARGET quorvane APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/assets)
