# The browser page: trivane.js and trivane.wasm linked from the same layers, the data file (the game's assets
# and its two fonts cut to the glyphs the game draws), and the page that starts them.
set(web_out ${PROJECT_BINARY_DIR})
set(web_stage ${PROJECT_BINARY_DIR}/web-stage)

# Option errors and the driver's bad lines are exceptions that the app layer catches; the layers below never
# catch one, so they are built without the cost of unwinding through them.
target_compile_options(trivane_app PRIVATE -fexceptions)
target_compile_options(trivane PRIVATE -fexceptions)

# Fonts: the glyph atlas bakes printable ASCII, the few symbols listed in Font.cpp and every letter of the
# string files; keep exactly those, with their metrics and kerning, so that text is laid out as on the desktop. The cut keeps the fonts' copyright
# and licence records (name IDs 0, 13 and 14), which their licence asks of every copy.
find_program(PYFTSUBSET pyftsubset REQUIRED)
file(READ ${PROJECT_SOURCE_DIR}/src/engine/render/Font.cpp font_source)
string(REGEX MATCH "std::vector<uint32_t> Codepoints\\([^)]*\\) {[^}]*{([^}]*)}" font_list "${font_source}")
string(REGEX MATCHALL "0x[0-9A-Fa-f]+" font_symbols "${CMAKE_MATCH_1}")
if(NOT font_symbols)
  message(FATAL_ERROR "cannot find the glyph list in src/engine/render/Font.cpp (Codepoints())")
endif()
string(REPLACE "0x" "U+" font_symbols "${font_symbols}")
list(JOIN font_symbols "," font_symbols)
set(font_unicodes "U+0020-007E,${font_symbols}")
# The letters of every language, one file for the cut, written again whenever a string file changes.
file(GLOB web_strings CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/strings/*.json)
set(font_letters ${web_stage}/letters.txt)
add_custom_command(OUTPUT ${font_letters}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${web_stage}
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} -e
    "const fs=require('fs');const [out,...files]=process.argv.slice(1);const all=new Set();for(const f of files)for(const t of Object.values(JSON.parse(fs.readFileSync(f,'utf8'))))for(const c of t)all.add(c);fs.writeFileSync(out,[...all].sort().join(''))"
    ${font_letters} ${web_strings}
  DEPENDS ${web_strings} VERBATIM)
set(font_dir /usr/share/fonts/truetype/dejavu)
set(web_fonts)
foreach(face DejaVuSans-Bold DejaVuSans)
  set(cut ${web_stage}/fonts/${face}.ttf)
  add_custom_command(OUTPUT ${cut}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${web_stage}/fonts
    COMMAND ${PYFTSUBSET} ${font_dir}/${face}.ttf --unicodes=${font_unicodes} --text-file=${font_letters}
            --layout-features=kern
            --no-hinting --desubroutinize --no-glyph-names --name-IDs=0,1,2,13,14 --output-file=${cut}
    DEPENDS ${font_dir}/${face}.ttf ${PROJECT_SOURCE_DIR}/src/engine/render/Font.cpp ${font_letters} VERBATIM)
  list(APPEND web_fonts ${cut})
endforeach()

# The game's content (settings, item kinds, models), without the desktop's own files; JSON without its
# indentation.
file(GLOB_RECURSE web_assets CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/assets ${PROJECT_SOURCE_DIR}/assets/*)
list(FILTER web_assets EXCLUDE REGEX "\\.(desktop|xml)$")
set(web_asset_copies)
foreach(a ${web_assets})
  set(from ${PROJECT_SOURCE_DIR}/assets/${a})
  set(to ${web_stage}/assets/${a})
  if(a MATCHES "\\.json$")
    set(copy ${CMAKE_CROSSCOMPILING_EMULATOR} -e
        "require('fs').writeFileSync(process.argv[2],JSON.stringify(JSON.parse(require('fs').readFileSync(process.argv[1],'utf8'))))"
        ${from} ${to})
  else()
    set(copy ${CMAKE_COMMAND} -E copy ${from} ${to})
  endif()
  get_filename_component(dir ${to} DIRECTORY)
  add_custom_command(OUTPUT ${to} COMMAND ${CMAKE_COMMAND} -E make_directory ${dir} COMMAND ${copy}
                     DEPENDS ${from} VERBATIM)
  list(APPEND web_asset_copies ${to})
endforeach()
add_custom_target(trivane_web_data DEPENDS ${web_fonts} ${web_asset_copies})
add_dependencies(trivane trivane_web_data)

set(web_storage_js ${PROJECT_SOURCE_DIR}/src/engine/web/Storage.js)
# SDL's audio needs the first two (or it fails to start); the page's storage needs IDBFS. In a file, because a
# '$' does not survive the link command's quoting.
set(web_js_functions ${PROJECT_BINARY_DIR}/web-js-functions.json)
file(WRITE ${web_js_functions} "[\"$autoResumeAudioContext\", \"$dynCall\", \"$IDBFS\"]\n")
target_link_options(trivane PRIVATE
  -fexceptions
  # Entry points whose code a page never needs (src/engine/web/LinkTrims.cpp says why for each).
  -Wl,--wrap=SDL_ConvertSurfaceFormat,--wrap=eglGetProcAddress,--wrap=__cxa_demangle
  -sUSE_SDL=0 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sMALLOC=emmalloc
  -sGL_TRACK_ERRORS=0 -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0 -sTEXTDECODER=2
  "SHELL:-s EXPORTED_FUNCTIONS=['_main','_trivane_command','_trivane_command_buffer','_trivane_command_capacity']"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=['FS','lengthBytesUTF8','stringToUTF8','UTF8ToString']"
  "SHELL:-s INCOMING_MODULE_JS_API=['arguments','canvas','print','printErr','preRun','postRun','onAbort','instantiateWasm','locateFile']"
  "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web_js_functions}"
  -lidbfs.js
  "SHELL:--pre-js ${web_storage_js}"
  "SHELL:--preload-file ${web_stage}/assets@/assets"
  "SHELL:--preload-file ${web_stage}/fonts@${font_dir}")
set_property(TARGET trivane APPEND PROPERTY LINK_DEPENDS ${web_storage_js} ${web_fonts} ${web_asset_copies})
# The page's name for its build (the kept pictures of another build are not used): the program file's hash.
add_custom_command(TARGET trivane POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DJS=${web_out}/trivane.js -DWASM=${web_out}/trivane.wasm
          -P ${PROJECT_SOURCE_DIR}/cmake/WebBuildHash.cmake VERBATIM)
set_target_properties(trivane PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${web_out})

# The page itself, without its comments and indentation (every byte of the first download counts).
foreach(f index.html trivane-page.js)
  file(READ ${PROJECT_SOURCE_DIR}/web/${f} page)
  string(REGEX REPLACE "\n[ ]*//[^\n]*" "" page "${page}")
  string(REGEX REPLACE "\n[ ]+" "\n" page "${page}")
  file(CONFIGURE OUTPUT ${web_out}/${f} CONTENT "${page}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/${f})
endforeach()

# The icon tool, for the site's icons (scripts/web.sh runs it under Node): the same painter as the desktop's.
add_executable(trivane_make_icon ${PROJECT_SOURCE_DIR}/tools/make_icon.cpp)
target_compile_options(trivane_make_icon PRIVATE ${TRIVANE_WARNINGS})
target_link_libraries(trivane_make_icon PRIVATE trivane_scene)
target_link_options(trivane_make_icon PRIVATE -sUSE_SDL=0 -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0
                    -sALLOW_MEMORY_GROWTH=1)
set_target_properties(trivane_make_icon PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${web_out})
