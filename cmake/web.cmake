# The web build: the game compiled by emscripten into a page (scripts/web.sh builds the libraries
# into AT_WEB_PREFIX first and runs this configuration into build/web-cmake).
#
# No threads (a page from a plain static host has no cross-origin isolation, so no shared
# memory): the courier, the analytics checks and the picture pre-drawing run on the main thread.
set(AT_WEB_PREFIX "" CACHE PATH "The folder scripts/web.sh built the web libraries into")
if(NOT EXISTS "${AT_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "AT_WEB_PREFIX (${AT_WEB_PREFIX}) holds no web libraries: build with scripts/web.sh build")
endif()
set(AT_WEB_OUT ${CMAKE_BINARY_DIR}/page CACHE PATH "Where the page goes (index.html, .js, .wasm, .data)")
set(AT_WEB_DIR ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/backend/web)

# nlohmann's JSON is headers only: a copy of them alone, so the host's other headers stay out.
find_path(AT_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT AT_NLOHMANN_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev (scripts/setup.sh)")
endif()
file(COPY ${AT_NLOHMANN_INCLUDE}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/web-include)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/web-include)
add_library(Threads::Threads INTERFACE IMPORTED)

# Every file sees the shims for what this emscripten's libc lacks (shim/web_shims.h, <coroutine>).
add_compile_options(-fexceptions "SHELL:-include ${AT_WEB_DIR}/shim/web_shims.h")
include_directories(BEFORE SYSTEM ${AT_WEB_DIR}/shim)
add_link_options(-fexceptions)

# The SDL back end's window, drawing, fonts and sound, with the web's own device, preferences
# and main loop beside them (backend/web/). Pictures from the web are not decoded: the page
# plays with the stand-in web client.
function(at_web_back_end)
  file(GLOB sdl_src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/backend/sdl/*.cpp)
  list(FILTER sdl_src EXCLUDE REGEX "sdl_picture_decoder\\.cpp$")
  file(GLOB web_src CONFIGURE_DEPENDS ${AT_WEB_DIR}/*.cpp)
  at_layer_link(sdl platform/backend/web ${AT_WEB_DIR})
  add_library(at_sdl STATIC ${sdl_src} ${web_src})
  target_include_directories(at_sdl PUBLIC ${AT_LAYERS_DIR}/sdl)
  target_include_directories(at_sdl SYSTEM PUBLIC ${AT_WEB_PREFIX}/include ${AT_WEB_PREFIX}/include/SDL2
    ${AT_WEB_PREFIX}/include/freetype2)
  target_compile_options(at_sdl PRIVATE ${AT_WARNINGS})
  set(l ${AT_WEB_PREFIX}/lib)
  target_link_libraries(at_sdl PUBLIC at_platform ${l}/libSDL2_ttf.a ${l}/libharfbuzz.a ${l}/libfreetype.a
    ${l}/libpng.a ${l}/libz.a ${l}/libSDL2.a)
endfunction()

# The page: index.html (the tap-to-start card, the canvas filling the window), its .js, .wasm and
# .data (the assets at /assets, the catalogues of every language at /locale, the fonts where the
# game looks for them, the colour emoji font cut down to the glyphs the game draws). A second link of the same objects plays under node
# with the host's files (the whole trip in CI).
function(at_web_page)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(fonts ${CMAKE_BINARY_DIR}/web-fonts)
  set(emoji /usr/share/fonts/truetype/noto/NotoColorEmoji.ttf)
  set(text /usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf)
  file(GLOB_RECURSE scanned CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/assets/scenes/*.json
    ${CMAKE_CURRENT_SOURCE_DIR}/assets/ads/*.json ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.h)
  add_custom_command(OUTPUT ${fonts}/NotoColorEmoji.ttf
    COMMAND ${CMAKE_COMMAND} -E make_directory ${fonts}
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/scripts/emoji_subset.py --font ${emoji}
      --out ${fonts}/NotoColorEmoji.ttf ${CMAKE_CURRENT_SOURCE_DIR}/assets ${CMAKE_CURRENT_SOURCE_DIR}/src
    DEPENDS ${scanned} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/emoji_subset.py
    COMMENT "Cutting the colour emoji font down to the glyphs the game draws")
  add_custom_target(web_fonts DEPENDS ${fonts}/NotoColorEmoji.ttf)

  add_executable(airport-trip src/app/main.cpp src/app/back_end/linked.cpp)
  target_compile_options(airport-trip PRIVATE ${AT_WARNINGS})
  target_link_libraries(airport-trip PRIVATE at_app at_sdl)
  set(common -fexceptions -sMINIFY_HTML=0 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sEXPORTED_RUNTIME_METHODS=callMain,FS,ccall)
  set(a ${CMAKE_CURRENT_SOURCE_DIR}/assets)
  target_link_options(airport-trip PRIVATE ${common} -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sENVIRONMENT=web -lidbfs.js
    -sEXPORTED_FUNCTIONS=_main,_airport_trip_state,_airport_trip_offers,_airport_trip_resize
    --shell-file ${AT_WEB_DIR}/page/index.html --pre-js ${AT_WEB_DIR}/shim/pre.js
    "SHELL:--preload-file ${a}/scenes@/assets/scenes" "SHELL:--preload-file ${a}/settings@/assets/settings"
    "SHELL:--preload-file ${a}/ads@/assets/ads"
    "SHELL:--preload-file ${fonts}/NotoColorEmoji.ttf@${emoji}" "SHELL:--preload-file ${text}@${text}"
    "SHELL:--preload-file ${CMAKE_BINARY_DIR}/locale@/locale")
  set_target_properties(airport-trip PROPERTIES OUTPUT_NAME index SUFFIX .html
    RUNTIME_OUTPUT_DIRECTORY ${AT_WEB_OUT} LINK_DEPENDS "${AT_WEB_DIR}/page/index.html;${AT_WEB_DIR}/shim/pre.js")
  add_dependencies(airport-trip web_fonts at_catalogues)

  add_executable(airport-trip-node src/app/main.cpp src/app/back_end/linked.cpp)
  target_link_libraries(airport-trip-node PRIVATE at_app at_sdl)
  target_link_options(airport-trip-node PRIVATE ${common} -sEXIT_RUNTIME=1 -sENVIRONMENT=node -sNODERAWFS=1
    -sWASM_ASYNC_COMPILATION=0)  # read from the file at once: this emscripten would fetch() it under node 18+
endfunction()
