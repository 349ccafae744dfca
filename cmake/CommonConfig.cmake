# Shared compile settings for every target of the project.
add_library(kelvadorn_common INTERFACE)
target_compile_features(kelvadorn_common INTERFACE cxx_std_20)
target_compile_definitions(kelvadorn_common INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_DISABLE_DEPRECATED_UP_TO=0x060000)
target_compile_options(kelvadorn_common INTERFACE -Wall -Wextra)
if(WITH_WERROR)
  target_compile_options(kelvadorn_common INTERFACE -Werror)
endif()
# lld links the large test programs several times faster than the default linker, and
# links are never cached; the default linker serves where lld is not installed.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld KELVADORN_HAVE_LLD)
if(KELVADORN_HAVE_LLD)
  target_link_options(kelvadorn_common INTERFACE -fuse-ld=lld)
endif()
if(WITH_ASAN)
  # Undefined behaviour stops the program like an address error, so a test fails on it.
  target_compile_options(kelvadorn_common INTERFACE -fsanitize=address,undefined
                         -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(kelvadorn_common INTERFACE -fsanitize=address,undefined)
endif()

# Where tests find the built programs; a build of the core tests alone points it at
# another build's programs.
set(KELVADORN_TEST_BIN_DIR "${CMAKE_BINARY_DIR}/bin" CACHE PATH "Folder of the programs the tests run")

# Every layer is one static library built from the sources of its folder tree.
# Sources are globbed so that a new class only needs its .h/.cpp pair.
function(kelvadorn_add_layer name dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC kelvadorn_common ${ARGN})
endfunction()

# One GoogleTest executable per folder of *_test.cpp files.
function(kelvadorn_add_gtest name dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*_test.cpp ${dir}/*_fixture.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE kelvadorn_common GTest::gtest GTest::gtest_main ${ARGN})
  # Only tests know the source folder: the installed programs carry no path of the checkout.
  # The program's version as the build gives it, so that no test spells it out.
  target_compile_definitions(${name} PRIVATE KELVADORN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             KELVADORN_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
                                             KELVADORN_BIN_DIR="${KELVADORN_TEST_BIN_DIR}"
                                             KELVADORN_VERSION="${PROJECT_VERSION}")
  kelvadorn_discover_gtests(${name} ${name} "")
endfunction()

# Every case of a GoogleTest executable is a CTest test of its own, named
# "<suite>.<Case>.<Test>": a crash fails only its own case, and ctest -j spreads the cases.
# A second suite over the same executable (the server runs) gives its own suite name and
# environment. The cases are listed when ctest starts, so a build never runs a test program.
include(GoogleTest)
function(kelvadorn_discover_gtests target suite extra_environment)
  gtest_discover_tests(${target}
    TEST_PREFIX "${suite}."
    TEST_LIST ${suite}_TESTS
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120)
  # gtest_discover_tests passes a list-valued property on as separate words, so the
  # environment is set by a script that CTest reads after the cases are listed.
  set(_env "LC_ALL=nl_NL.UTF-8" "LANG=nl_NL.UTF-8" "QT_QPA_PLATFORM=offscreen" ${extra_environment})
  set(_script "${CMAKE_CURRENT_BINARY_DIR}/${suite}_properties.cmake")
  file(WRITE "${_script}"
       "if(${suite}_TESTS)\n"
       "  set_tests_properties(\${${suite}_TESTS} PROPERTIES ENVIRONMENT \"${_env}\" LABELS ${suite})\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_script}")
endfunction()

# One QtTest executable per tst_*.cpp file: window tests drive real widgets offscreen.
function(kelvadorn_add_qttests dir)
  file(GLOB_RECURSE _tsts CONFIGURE_DEPENDS ${dir}/tst_*.cpp)
  foreach(_tst IN LISTS _tsts)
    get_filename_component(_name ${_tst} NAME_WE)
    add_executable(${_name} ${_tst})
    target_link_libraries(${_name} PRIVATE kelvadorn_common Qt6::Test ${ARGN})
    target_compile_definitions(${_name} PRIVATE KELVADORN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                                KELVADORN_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
                                                KELVADORN_BIN_DIR="${KELVADORN_TEST_BIN_DIR}"
                                                KELVADORN_VERSION="${PROJECT_VERSION}")
    add_test(NAME ${_name} COMMAND ${_name})
    set_tests_properties(${_name} PROPERTIES ENVIRONMENT "LC_ALL=nl_NL.UTF-8;LANG=nl_NL.UTF-8;QT_QPA_PLATFORM=offscreen")
  endforeach()
endfunction()
