# One library per folder, sources found by pattern so that parallel work on one library
# never fights over a source list:
#   *.cpp            library sources (all subfolders)
#   *_test.cpp       GoogleTest cases, one test program per library, run by ctest; a suite named
#                    ChildOnly* runs only inside a child process that a parent test starts with
#                    its own --gtest_filter, so ctest does not list it
#   *_bench.cpp      benchmark programs, one per file, built with the project and run by hand
#   *_fuzz.cpp       libFuzzer targets, one per file, built only with ZV_FUZZ under clang; their
#                    regression inputs (small files in the folder <name>_regressions beside the
#                    target) are replayed by the test <name>_regressions in every test build
# Every include path starts at the repository root: #include "gp/region/Region.h".
# Test sources compile in batches of up to ZV_TEST_BATCH_SIZE: a batch is one translation unit that
# includes its sources one after another, so GoogleTest, GoogleMock and the project's headers are
# parsed once a batch instead of once a source (most of a test source's compile time). A batch
# names its sources relative to the tree, so its text, and the compiler cache's key, is the same in
# every clone. Sources of one program already share one process; in a batch they also share one
# scope, so file-local names must differ across a library's tests (the compiler says where not).
set(ZV_TEST_BATCH_SIZE 8 CACHE STRING "Test sources compiled together in one translation unit")
function(zv_test_batches out_var target)
  # Xlib defines macros (None, Bool, Status, True) that break any source after it in a batch:
  # sources that include X11 headers, themselves or from the project's x11 folder, come last.
  set(sources "")
  set(x11_sources "")
  foreach(source IN LISTS ARGN)
    file(STRINGS ${source} x11_includes REGEX "^#include [<\"](X11/|platform/appkit/x11/)")
    if(x11_includes)
      list(APPEND x11_sources ${source})
    else()
      list(APPEND sources ${source})
    endif()
  endforeach()
  list(SORT sources)
  list(SORT x11_sources)
  list(APPEND sources ${x11_sources})
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_test_batches)
  set(batches "")
  set(text "")
  set(count 0)
  list(LENGTH sources remaining)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    string(APPEND text "#include \"${relative}\"\n")
    math(EXPR count "${count} + 1")
    math(EXPR remaining "${remaining} - 1")
    math(EXPR filled "${count} % ${ZV_TEST_BATCH_SIZE}")
    if(filled EQUAL 0 OR remaining EQUAL 0)
      list(LENGTH batches index)
      set(batch ${folder}/batch_${index}.cpp)
      # Written only when its text changes, so a reconfigure recompiles nothing.
      file(CONFIGURE OUTPUT ${batch} CONTENT "${text}")
      list(APPEND batches ${batch})
      set(text "")
    endif()
  endforeach()
  set(${out_var} ${batches} PARENT_SCOPE)
endfunction()

function(zv_library target)
  cmake_parse_arguments(ARG "" "TEST_COST;TEST_TIMEOUT" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  set(sources ${all_sources})
  list(FILTER sources EXCLUDE REGEX "_(test|bench|fuzz)\\.cpp$")
  set(tests ${all_sources})
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")
  set(benches ${all_sources})
  list(FILTER benches INCLUDE REGEX "_bench\\.cpp$")
  set(fuzzers ${all_sources})
  list(FILTER fuzzers INCLUDE REGEX "_fuzz\\.cpp$")

  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()

  if(ZV_TESTS AND tests)
    zv_test_batches(batches ${target} ${tests})
    add_executable(${target}_tests ${batches})
    # Line tables only: enough for a failure's or a sanitizer's backtrace with file and line, at
    # a fifth less compile time and a quarter of the objects' size (the libraries keep full -g).
    target_compile_options(${target}_tests PRIVATE -g1)
    target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_TEST_DEPS} GTest::gtest_main GTest::gmock)
    add_dependencies(zv_tests ${target}_tests)
    # The trees' paths reach the tests through zv_test_paths (cmake/TestPaths.h), not as
    # definitions, which would make every test object depend on where the tree lies.
    if(NOT TARGET zv_test_paths)
      configure_file(${PROJECT_SOURCE_DIR}/cmake/TestPaths.cpp.in ${PROJECT_BINARY_DIR}/test_paths/TestPaths.cpp @ONLY)
      add_library(zv_test_paths STATIC ${PROJECT_BINARY_DIR}/test_paths/TestPaths.cpp)
      target_include_directories(zv_test_paths PUBLIC ${PROJECT_SOURCE_DIR})
    endif()
    target_link_libraries(${target}_tests PRIVATE zv_test_paths)
    if(ZV_SANITIZER_ALLOCATOR)
      target_compile_definitions(${target}_tests PRIVATE ZV_SANITIZER_ALLOCATOR)
    endif()
    # A test that needs a real X server picks it itself, on a private one: the display a whole
    # run shares is not a place to open windows, since the others' windows and focus changes
    # reach it there.
    # TEST_TIMEOUT: seconds before ctest ends a test as hung (default 300), for programs whose
    # exhaustive tests take minutes under the sanitizers on a busy machine.
    if(NOT ARG_TEST_TIMEOUT)
      set(ARG_TEST_TIMEOUT 300)
    endif()
    set(properties TIMEOUT ${ARG_TEST_TIMEOUT} ENVIRONMENT ZV_WINDOW_SYSTEM=headless)
    # TEST_COST: a parallel ctest starts the tests of higher cost first; for libraries whose tests
    # take far longer than the others, so that they do not start last and hold up the run's end.
    if(ARG_TEST_COST)
      list(APPEND properties COST ${ARG_TEST_COST})
    endif()
    # Under ThreadSanitizer: the project's suppressions (by library), and the test program's name
    # as each test's label, so that a run can pick whole programs (ctest -L).
    if(ZV_TSAN)
      list(APPEND properties LABELS ${target}_tests ENVIRONMENT_MODIFICATION
        "TSAN_OPTIONS=set:suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan-suppressions.txt second_deadlock_stack=1")
    endif()
    # Parameter values are raw bytes for most tables: their index names the case.
    gtest_discover_tests(${target}_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES TEST_FILTER -ChildOnly*
      PROPERTIES ${properties})
  endif()

  if(ZV_TESTS)
    foreach(bench ${benches})
      get_filename_component(name ${bench} NAME_WE)
      add_executable(${name} ${bench})
      target_link_libraries(${name} PRIVATE ${target} ${ARG_TEST_DEPS} benchmark::benchmark)
      if(ZV_SANITIZER_ALLOCATOR)
        target_compile_definitions(${name} PRIVATE ZV_SANITIZER_ALLOCATOR)
      endif()
    endforeach()
  endif()

  if(ZV_TESTS)
    foreach(fuzzer ${fuzzers})
      get_filename_component(name ${fuzzer} NAME_WE)
      get_filename_component(folder ${fuzzer} DIRECTORY)
      add_executable(${name}_replay ${fuzzer} ${PROJECT_SOURCE_DIR}/cmake/FuzzReplayMain.cpp)
      target_link_libraries(${name}_replay PRIVATE ${target} ${ARG_TEST_DEPS})
      add_test(NAME ${name}_regressions COMMAND ${name}_replay ${folder}/${name}_regressions)
      add_dependencies(zv_tests ${name}_replay)
    endforeach()
  endif()

  if(ZV_FUZZ)
    foreach(fuzzer ${fuzzers})
      get_filename_component(name ${fuzzer} NAME_WE)
      add_executable(${name} ${fuzzer})
      target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
      target_link_libraries(${name} PRIVATE ${target} ${ARG_TEST_DEPS} -fsanitize=fuzzer)
    endforeach()
  endif()
endfunction()
