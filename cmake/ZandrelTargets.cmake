# Sources that talk to the operating system come in one file per system:
# name_posix.cpp and name_windows.cpp behind one header.
if(WIN32)
  set(ZANDREL_SYSTEM_FILES windows)
else()
  set(ZANDREL_SYSTEM_FILES posix)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/ZandrelLinks.cmake)

# Settings every target of our own gets.
function(zandrel_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ZANDREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC 12 at -O3 warns of overlapping copies inside std::string::insert
  # that cannot happen (GCC bug 105329); it would fail every Release build.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# Adds a library from one folder under src/.
#   zandrel_add_library(NAME SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# Its headers are included as "<folder>/name.h". The library exposes its own
# folder alone, through an include root in the build tree that holds nothing
# but a link to it: what links the library sees that folder and those of the
# libraries it links publicly, and no other part of src/.
function(zandrel_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" folder "${folder}")
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  zandrel_target_defaults(${name})
endfunction()

# Gives a Windows executable the application manifest (src/res/windows).
# It also makes UTF-8 the active code page, which nothing of ours relies
# on: every text goes to the system through its wide calls.
function(zandrel_windows_executable target)
  if(WIN32)
    target_link_libraries(${target} PRIVATE zandrel_windows_manifest)
  endif()
endfunction()

# Adds one test executable and registers it with CTest.
#   zandrel_add_test(NAME SOURCES ... LIBS ... [DIALOG] [WITHOUT_MANIFEST] [TIMEOUT seconds])
# Without DIALOG the executable links GoogleTest's main; with DIALOG it
# links the dialog backend's test main (zandrel_test_backend), which starts
# the toolkit headless, and defines SetUpTestProgram. WITHOUT_MANIFEST
# leaves out the Windows manifest, so the test runs in the system's own
# code page, as on Windows before 10 (1903).
function(zandrel_add_test name)
  cmake_parse_arguments(ARG "DIALOG;WITHOUT_MANIFEST" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(ARG_DIALOG)
    target_link_libraries(${name} PRIVATE zandrel_test_backend GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  endif()
  zandrel_target_defaults(${name})
  if(NOT ARG_WITHOUT_MANIFEST)
    zandrel_windows_executable(${name})
  endif()
  # On Windows every test executable also goes through the imports check.
  set_property(GLOBAL APPEND PROPERTY ZANDREL_TEST_EXECUTABLES ${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  if(ARG_DIALOG AND ZANDREL_DIALOG_BACKEND STREQUAL "qt")
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  elseif(ARG_DIALOG AND ZANDREL_DIALOG_BACKEND STREQUAL "win32")
    # Wine needs a display for windows: scripts/wine-run.sh starts one.
    list(APPEND env "ZANDREL_WINE_X_SERVER=1")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${env}")

endfunction()

# Fails the configuration when `target` links a Qt library itself, or when
# it or a library of ours it builds on passes one on to what links it. A
# library's private dependencies pass on for linking only ($<LINK_ONLY:...>),
# without their include paths, and are allowed there.
function(zandrel_forbid_toolkit target)
  get_target_property(own ${target} LINK_LIBRARIES)
  foreach(lib IN LISTS own)
    if(lib MATCHES "^Qt[0-9]*::")
      message(FATAL_ERROR "${target} links ${lib}: it must build without the toolkit")
    endif()
  endforeach()
  zandrel_link_edges(${target} linking linked PASSED_ON_ONLY PROPERTIES INTERFACE_LINK_LIBRARIES)
  foreach(current lib IN ZIP_LISTS linking linked)
    if(lib MATCHES "Qt[0-9]*::")
      message(FATAL_ERROR "${target} gets ${lib} through ${current}: it must build without the toolkit")
    endif()
  endforeach()
endfunction()
