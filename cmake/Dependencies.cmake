find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET libcrypto)
# libssl: the tests' local HTTPS server.
pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET openssl)

# stb ships headers only; Debian puts them in /usr/include/stb.
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
add_library(qx_stb INTERFACE)
target_include_directories(qx_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})

# Chipmunk has no pkg-config file on Debian.
find_path(CHIPMUNK_INCLUDE_DIR chipmunk/chipmunk.h REQUIRED)
find_library(CHIPMUNK_LIBRARY chipmunk REQUIRED)
add_library(chipmunk::chipmunk UNKNOWN IMPORTED)
set_target_properties(chipmunk::chipmunk PROPERTIES
  IMPORTED_LOCATION "${CHIPMUNK_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${CHIPMUNK_INCLUDE_DIR}")

find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
add_library(qx_rapidjson INTERFACE)
target_include_directories(qx_rapidjson SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIR})

if(QUILLIX_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(QUILLIX_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
