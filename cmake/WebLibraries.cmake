# The browser build's libraries under the names the native build gets from find_package and pkg-config.
# SDL2, SDL2_mixer, Bullet and SQLite are built for the browser by scripts/web.sh (TRIVANE_WEB_<NAME> point at
# their prefixes); the header-only ones come from Debian's packages, each folder on its own, because the
# system's top include folder would bring glibc's headers into an emscripten build.
foreach(lib SDL2 SDL2_MIXER BULLET SQLITE)
  if(NOT IS_DIRECTORY "${TRIVANE_WEB_${lib}}")
    message(FATAL_ERROR "TRIVANE_WEB_${lib} must name the browser build of that library (scripts/web.sh sets it)")
  endif()
endforeach()

function(trivane_web_library target)
  cmake_parse_arguments(arg "" "" "INCLUDES;LIBS;OPTIONS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  if(arg_INCLUDES)
    set_target_properties(${target} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${arg_INCLUDES}"
                                               INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDES}")
  endif()
  if(arg_LIBS)
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${arg_LIBS}")
  endif()
  if(arg_OPTIONS)
    set_target_properties(${target} PROPERTIES INTERFACE_COMPILE_OPTIONS "${arg_OPTIONS}")
  endif()
endfunction()

# <nlohmann/json.hpp>, <CLI/CLI.hpp> and <tweeny/...> need their parent folder on the path: a folder of links.
set(header_links ${PROJECT_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${header_links})
foreach(dir nlohmann CLI tweeny)
  if(NOT IS_DIRECTORY /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/deps.sh")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${header_links}/${dir} SYMBOLIC)
endforeach()
# tinygltf is one header in the top folder: a link to it alone.
if(NOT EXISTS /usr/include/tiny_gltf.h)
  message(FATAL_ERROR "/usr/include/tiny_gltf.h is missing: run scripts/deps.sh")
endif()
file(CREATE_LINK /usr/include/tiny_gltf.h ${header_links}/tiny_gltf.h SYMBOLIC)
include_directories(SYSTEM ${header_links})

trivane_web_library(SQLite::SQLite3 INCLUDES ${TRIVANE_WEB_SQLITE}/include LIBS ${TRIVANE_WEB_SQLITE}/lib/libsqlite3.a)
trivane_web_library(PkgConfig::BULLET INCLUDES ${TRIVANE_WEB_BULLET}/include/bullet
  LIBS ${TRIVANE_WEB_BULLET}/lib/libBulletDynamics.a ${TRIVANE_WEB_BULLET}/lib/libBulletCollision.a
       ${TRIVANE_WEB_BULLET}/lib/libLinearMath.a)
trivane_web_library(PkgConfig::SDL2 INCLUDES ${TRIVANE_WEB_SDL2}/include/SDL2 LIBS ${TRIVANE_WEB_SDL2}/lib/libSDL2.a)
trivane_web_library(PkgConfig::SDL2MIXER INCLUDES ${TRIVANE_WEB_SDL2_MIXER}/include/SDL2
  LIBS ${TRIVANE_WEB_SDL2_MIXER}/lib/libSDL2_mixer.a PkgConfig::SDL2)
# WebGL2 is the GLES3 of the browser; EGL has no browser form (offscreen frames are a desktop feature).
trivane_web_library(PkgConfig::EGL)
trivane_web_library(PkgConfig::GLES)
trivane_web_library(PkgConfig::STB INCLUDES /usr/include/stb)
trivane_web_library(nlohmann_json::nlohmann_json INCLUDES ${header_links})
trivane_web_library(CLI11::CLI11 INCLUDES ${header_links})
trivane_web_library(TinyGLTF::Header INCLUDES ${header_links})
# Threads stay off: std::thread would need cross-origin isolation; work that used one runs inline here.
trivane_web_library(Threads::Threads)
