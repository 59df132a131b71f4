# Helpers shared by every folder of the build.
#
# qv_library(<name> [DEPS <targets...>])
#   A static library of every .cpp file in the calling folder (not its sub-folders).
#   The repository root is the include root: code includes "platform/gui/forms.h",
#   "net/system/encodings.h" and so on.
#
# qv_tests(<name> [DEPS <targets...>] [GUI | CORE])
#   One GoogleTest executable of every .cpp file in the calling folder; each test case
#   becomes a CTest test. Tests run headless (offscreen Qt platform) with their own
#   XDG_CONFIG_HOME and TMPDIR below the build tree, so they never touch the user's settings.
#   Every test executable links the shared helpers of tests/support. A folder that has its own
#   main.cpp links GTest::gtest; otherwise GUI tests (widgets, fonts, pictures) link the test
#   entry that makes the Qt application object, CORE tests the one that makes the core
#   application object, and the rest GTest::gtest_main.
#   GUI test executables are listed in <build>/gui_tests.txt (name, executable, test home) and
#   built by the target qv_gui_tests, for running each as one whole process.

function(qv_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB _headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(_sources)
    add_library(${name} STATIC ${_sources} ${_headers})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

function(qv_tests name)
  cmake_parse_arguments(ARG "GUI;CORE" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    set(_main GTest::gtest)
  elseif(ARG_GUI)
    set(_main qv_test_main_gui)
  elseif(ARG_CORE)
    set(_main qv_test_main_core)
  else()
    set(_main GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} qv_test_support ${_main} GTest::gtest GTest::gmock)
  set(_home ${CMAKE_BINARY_DIR}/testhome/${name})
  if(ARG_GUI)
    set_property(GLOBAL APPEND PROPERTY QV_GUI_TESTS "${name}|$<TARGET_FILE:${name}>|${_home}")
    add_dependencies(qv_gui_tests ${name})
  endif()
  file(MAKE_DIRECTORY ${_home}/config ${_home}/tmp)
  # The test environment is set by running every test through "cmake -E env": a list in
  # the ENVIRONMENT property does not survive gtest_discover_tests (only its first entry
  # would arrive).
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env
      QT_QPA_PLATFORM=offscreen
      XDG_CONFIG_HOME=${_home}/config
      TMPDIR=${_home}/tmp
      QV_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      TIMEOUT 300)
endfunction()

include(GoogleTest)

# qv_forbid_links(<target> LIBS <libraries...>)
#   Fails the configuration when <target> reaches any of the libraries through its link
#   dependencies, so a low layer cannot start pulling in the GUI or the media stack unnoticed.
function(_qv_collect_links target out)
  set(_seen ${${out}})
  if(NOT TARGET ${target} OR ${target} IN_LIST _seen)
    return()
  endif()
  list(APPEND _seen ${target})
  get_target_property(_type ${target} TYPE)
  set(_deps)
  get_target_property(_iface ${target} INTERFACE_LINK_LIBRARIES)
  if(_iface)
    list(APPEND _deps ${_iface})
  endif()
  if(NOT _type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(_direct ${target} LINK_LIBRARIES)
    if(_direct)
      list(APPEND _deps ${_direct})
    endif()
  endif()
  foreach(_dep IN LISTS _deps)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _dep "${_dep}")
    _qv_collect_links(${_dep} _seen)
  endforeach()
  set(${out} ${_seen} PARENT_SCOPE)
endfunction()

function(qv_forbid_links target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  if(NOT TARGET ${target})
    return()
  endif()
  set(_reached)
  _qv_collect_links(${target} _reached)
  foreach(_lib IN LISTS ARG_LIBS)
    if(${_lib} IN_LIST _reached)
      message(FATAL_ERROR "${target} must not link ${_lib}")
    endif()
  endforeach()
endfunction()

# qv_forbid_includes(<folder> INCLUDES <path prefix> [EXCEPT <path prefix>])
#   Fails the configuration when a source or header of <folder> (relative to the repository root;
#   its sub-folders not included) includes a header below the prefix, other than one below EXCEPT
#   (both regular expressions matched from the path's start).
#   A lower layer reaching up through headers alone is not seen by the link checks. The files
#   are configuration inputs, so an edit that adds such an include is caught by the next build.
function(qv_forbid_includes folder)
  cmake_parse_arguments(ARG "" "INCLUDES;EXCEPT" "" ${ARGN})
  file(GLOB _files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_files})
  foreach(_file IN LISTS _files)
    file(STRINGS ${_file} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"${ARG_INCLUDES}")
    foreach(_line IN LISTS _lines)
      if(ARG_EXCEPT AND _line MATCHES "\"${ARG_EXCEPT}")
        continue()
      endif()
      message(FATAL_ERROR "${_file}: ${_line} reaches up into ${ARG_INCLUDES}")
    endforeach()
  endforeach()
endfunction()
