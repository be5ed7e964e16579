# Every library comes from Debian's packages, except luabind, which tools/setup.sh
# builds for Lua 5.1 (Debian's own libluabind is built for Lua 5.2 and must never
# be found: only the private prefix is searched).
find_package(PkgConfig REQUIRED)
find_package(SDL2 REQUIRED)
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
find_package(X11 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(log4cplus REQUIRED CONFIG)
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
pkg_check_modules(LUA51   REQUIRED IMPORTED_TARGET lua5.1)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(XIPH    REQUIRED IMPORTED_TARGET ogg theoraenc theoradec vorbis vorbisfile)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(STB     REQUIRED IMPORTED_TARGET stb)

find_path(LUABIND51_INCLUDE_DIR luabind/luabind.hpp PATHS ${LUABIND51_ROOT}/include NO_DEFAULT_PATH REQUIRED)
find_library(LUABIND51_LIBRARY NAMES libluabind.a PATHS ${LUABIND51_ROOT}/lib NO_DEFAULT_PATH REQUIRED)
add_library(luabind51 STATIC IMPORTED)
set_target_properties(luabind51 PROPERTIES IMPORTED_LOCATION ${LUABIND51_LIBRARY})
# BEFORE, so that the Lua 5.1 build's headers win over /usr/include/luabind.
target_include_directories(luabind51 SYSTEM BEFORE INTERFACE ${LUABIND51_INCLUDE_DIR})
target_compile_definitions(luabind51 INTERFACE LUABIND_USE_CXX11 BOOST_BIND_GLOBAL_PLACEHOLDERS)
target_link_libraries(luabind51 INTERFACE PkgConfig::LUA51 Boost::headers)
