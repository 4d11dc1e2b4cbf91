# System packages (installed by scripts/install-deps.sh), gathered into one interface target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET openssl)
find_package(nlohmann_json 3 REQUIRED)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
find_path(UTHASH_INCLUDE_DIR uthash.h REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
# Recast/Detour ships no pkg-config file: its headers include each other from their own folder.
find_path(RECAST_INCLUDE_DIR DetourCrowd.h PATH_SUFFIXES recastnavigation REQUIRED)
set(RECAST_LIBRARIES)
foreach(lib DebugUtils DetourTileCache DetourCrowd Detour Recast)
  find_library(RECAST_${lib}_LIBRARY ${lib} REQUIRED)
  list(APPEND RECAST_LIBRARIES ${RECAST_${lib}_LIBRARY})
endforeach()

add_library(fern_deps INTERFACE)
target_include_directories(fern_deps INTERFACE ${UTHASH_INCLUDE_DIR})
target_include_directories(fern_deps SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(fern_deps INTERFACE
  Threads::Threads ZLIB::ZLIB PkgConfig::MINIZIP PkgConfig::TINYXML2 PkgConfig::XXHASH
  PkgConfig::PNG PkgConfig::JPEG PkgConfig::TIFF PkgConfig::WEBP PkgConfig::FREETYPE PkgConfig::FONTCONFIG PkgConfig::ICU PkgConfig::HARFBUZZ
  PkgConfig::SDL2 PkgConfig::GLESV2 PkgConfig::EGL PkgConfig::CURL PkgConfig::OPENSSL
  nlohmann_json::nlohmann_json
  PkgConfig::OPENAL PkgConfig::SNDFILE PkgConfig::BULLET ${RECAST_LIBRARIES} ${CMAKE_DL_LIBS})
