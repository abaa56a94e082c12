# Shared build helpers.

# The program folder of the game builds: every executable of a game build lands in
# ${TVN_GAME_DIR}, beside links to the entries of data/, so that the folder of the
# executable is its program folder as the game expects.
set(TVN_GAME_DIR ${CMAKE_BINARY_DIR}/game)
file(MAKE_DIRECTORY ${TVN_GAME_DIR})
add_custom_target(tvn_data_links ALL
  COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR}/data -DDST=${TVN_GAME_DIR}
          -P ${CMAKE_SOURCE_DIR}/cmake/LinkData.cmake
  COMMENT "Linking data/ into the program folder")

# A handheld build starts in a few tens of milliseconds, of which the loader's finding and binding
# of the C++ runtime's symbols took one: that runtime is linked into the program instead. Not
# under the sanitizers, whose runtimes expect the shared one.
function(tvn_quick_start target)
  if(NOT TVN_SANITIZE AND NOT TVN_FUZZ)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

# A static library of one folder's sources (every .cpp in it, picked up when added).
function(tvn_folder_library name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# The time limit of every test that starts none of the game's programs: far above the longest
# (some seconds; ninety under the sanitizers, which slow a test by up to fifteen times). A test
# added with add_test sets it itself; a GoogleTest case is bounded in its own process too, by the
# watchdog of tests/support/TestMain.cpp.
if(TVN_SANITIZE)
  set(TVN_TEST_TIMEOUT 1200)
else()
  set(TVN_TEST_TIMEOUT 300)
endif()

# A GoogleTest executable registered with ctest; every case becomes a ctest test. A case that waits
# for input nobody sends (a modal run left open) fails by its time limit instead of hanging.
# PROGRAMS: its cases start the game's programs, which wait for each other and for the program's
# own progress, never for a time (support/Process.h). A program keeps about two cores busy under
# the sanitizers (the game and Mesa's software renderer), so ctest counts two of its -j for each
# case and never runs more of them at once than the machine has room for; the time limit only
# stops a case that hangs.
function(tvn_add_gtest name)
  cmake_parse_arguments(T "PROGRAMS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tvn_test_support GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  if(T_PROGRAMS)
    set(limits TIMEOUT 1500 PROCESSORS 2)
  else()
    set(limits TIMEOUT ${TVN_TEST_TIMEOUT})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "TVN_SOURCE_DIR=${CMAKE_SOURCE_DIR}" ${limits})
endfunction()
include(GoogleTest)
