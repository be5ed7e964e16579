# One static library per source folder. Sources are picked up by glob, so a new
# file needs no edit here (re-run cmake happens on its own through CONFIGURE_DEPENDS).
function(morvex_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
  if(NOT ARG_DIRS)
    set(ARG_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(sources)
  foreach(d ${ARG_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.c)
    list(APPEND sources ${s})
  endforeach()
  if(NOT sources)
    # A layer that has no code yet still links as an empty library.
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp "")
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# A GoogleTest binary from every .cpp in a folder, registered test by test.
#   morvex_test(name DIR dir LIBS libs... ENV VAR=value...)
function(morvex_test name)
  cmake_parse_arguments(ARG "" "DIR" "LIBS;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    MORVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}" MORVEX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # The variables go through env(1): gtest_discover_tests would spread a list
  # given as the ENVIRONMENT property into property names and keep only the first.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "/usr/bin/env;MORVEX_HEADLESS=1;SDL_AUDIODRIVER=dummy;${ARG_ENV}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  # The whole binary in one process too, as a developer runs it: no case may
  # lean on a process of its own. Leaks are checked case by case above; the
  # leak checker's stop-the-world tracer, run once over the threads of
  # hundreds of cases, can itself crash on a loaded machine.
  add_test(NAME ${name}_whole
    COMMAND /usr/bin/env MORVEX_HEADLESS=1 SDL_AUDIODRIVER=dummy ${ARG_ENV} ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:${name}>)
endfunction()
