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

# Every ctest carries the label of its layer (foundation, platform, engine,
# render, framework, game, e2e, fuzz), so that `ctest -L game` runs one layer.
# The helpers below set it; each of them also has the end of the calling
# folder check that no test of the folder was added without one.
function(morvex_check_test_labels)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(t ${tests})
    get_test_property(${t} LABELS labels)
    if(NOT labels)
      message(FATAL_ERROR "test ${t} has no label of its layer: add it through morvex_test, "
                          "morvex_xvfb_test or morvex_e2e_test, or give it LABELS")
    endif()
  endforeach()
endfunction()

macro(morvex_defer_label_check)
  get_property(checked DIRECTORY PROPERTY MORVEX_LABELS_CHECKED)
  if(NOT checked)
    set_property(DIRECTORY PROPERTY MORVEX_LABELS_CHECKED ON)
    cmake_language(DEFER CALL morvex_check_test_labels)
  endif()
endmacro()

# A GoogleTest binary from every .cpp in a folder (and SOURCES), registered
# test by test under the label of the folder's name, or LABEL.
#   morvex_test(name DIR dir [LABEL label] LIBS libs... ENV VAR=value... SOURCES files...)
function(morvex_test name)
  cmake_parse_arguments(ARG "" "DIR;LABEL" "LIBS;ENV;SOURCES" ${ARGN})
  morvex_defer_label_check()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  if(NOT ARG_LABEL)
    get_filename_component(ARG_LABEL ${ARG_DIR} NAME)
  endif()
  add_executable(${name} ${sources} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    MORVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}" MORVEX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # The variables go through env(1): gtest_discover_tests would spread a list
  # given as the ENVIRONMENT property into property names and keep only the first.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "/usr/bin/env;MORVEX_HEADLESS=1;SDL_AUDIODRIVER=dummy;${ARG_ENV}"
    MORVEX_LABEL ${ARG_LABEL})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${ARG_LABEL})
  # The whole binary in one process too, as a developer runs it: no case may
  # lean on a process of its own. Shuffled, so that no case leans on the one
  # before it either; the seed is fixed (and printed at the top of the log),
  # so that a failing order runs again with --gtest_random_seed.
  # Leaks are checked case by case above; the leak checker's stop-the-world
  # tracer, run once over the threads of hundreds of cases, can itself crash
  # on a loaded machine.
  add_test(NAME ${name}_whole
    COMMAND /usr/bin/env MORVEX_HEADLESS=1 SDL_AUDIODRIVER=dummy ${ARG_ENV} ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:${name}> --gtest_shuffle --gtest_random_seed=${MORVEX_SHUFFLE_SEED})
  set_tests_properties(${name}_whole PROPERTIES LABELS ${ARG_LABEL})
endfunction()

# Cases of a GoogleTest binary run again on a virtual X display, under the
# binary's label; skipped (exit 77) where xvfb-run is missing.
#   morvex_xvfb_test(NAME name TARGET binary FILTER gtest-filter)
function(morvex_xvfb_test)
  cmake_parse_arguments(ARG "" "NAME;TARGET;FILTER" "" ${ARGN})
  morvex_defer_label_check()
  get_target_property(label ${ARG_TARGET} MORVEX_LABEL)
  # Mesa's and Xlib's exit-time leaks are not ours.
  add_test(NAME ${ARG_NAME}
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/support/xvfb.sh /usr/bin/env MORVEX_HEADLESS=1
            SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:${ARG_TARGET}> --gtest_filter=${ARG_FILTER})
  set_tests_properties(${ARG_NAME} PROPERTIES LABELS ${label} SKIP_RETURN_CODE 77)
endfunction()

# A whole-program test: a bash script under tests/e2e/ given the executable
# and ARGS, with ENV set. A script that lacks a tool exits 77: skipped.
#   morvex_e2e_test(NAME name SCRIPT file [ARGS args...] [ENV VAR=value...] [TIMEOUT seconds])
function(morvex_e2e_test)
  cmake_parse_arguments(ARG "" "NAME;SCRIPT;TIMEOUT" "ARGS;ENV" ${ARGN})
  morvex_defer_label_check()
  add_test(NAME ${ARG_NAME}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SCRIPT} $<TARGET_FILE:morvex> ${ARG_ARGS})
  set_tests_properties(${ARG_NAME} PROPERTIES LABELS e2e SKIP_RETURN_CODE 77)
  if(ARG_ENV)
    set_tests_properties(${ARG_NAME} PROPERTIES ENVIRONMENT "${ARG_ENV}")
  endif()
  if(ARG_TIMEOUT)
    set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()
