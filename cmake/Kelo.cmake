# Build conventions shared by every folder.

set(KELO_WARNINGS -Wall -Wextra)
# The same float results on every machine: no fused multiply-add contraction.
add_compile_options(-ffp-contract=off)

if(KELO_SANITIZE)
  add_compile_options(-fsanitize=${KELO_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${KELO_SANITIZE})
endif()
if(KELO_FUZZ)
  # Every library a fuzz target links carries coverage, or libFuzzer works blind inside the readers.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Sources of the current folder: every .cpp but tests, benchmarks and fuzz targets.
function(kelo_glob_sources out_var)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_(test|bench|fuzz)\\.cpp$")
  set(${out_var} ${sources} PARENT_SCOPE)
endfunction()

# Options for code of the system itself (not the platform stand-ins).
function(kelo_module target)
  target_compile_options(${target} PRIVATE ${KELO_WARNINGS})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# A static library of the folder's sources, built position-independent for the plug-ins.
#   kelo_static_library(kelo_runtime LIBS kelocore)
function(kelo_static_library target)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    kelo_glob_sources(ARG_SOURCES)
  endif()
  add_library(${target} STATIC ${ARG_SOURCES})
  kelo_module(${target})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
endfunction()

# One test program per *_test.cpp of the folder, named <folder>_<file>, labelled with its folder and the area the
# folder lies in (textures/multimap: 'multimap' and 'textures'). Files listed after THREADS also carry the label
# 'threads' (they run under the tsan preset too). Each test is named after its program first
# (exposure_exports_test.Exports.LibVersion): labels are set by test name, and tests of one name in two folders
# would otherwise share each other's labels.
#   kelo_tests(LIBS kelo_runtime THREADS pool_test.cpp)
function(kelo_tests)
  cmake_parse_arguments(ARG "" "" "LIBS;THREADS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(RELATIVE_PATH area ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" area "${area}")
  set(folder_labels ${folder} ${area})
  list(REMOVE_DUPLICATES folder_labels)
  foreach(test_source IN LISTS tests)
    get_filename_component(file_name ${test_source} NAME)
    get_filename_component(stem ${test_source} NAME_WE)
    set(labels ${folder_labels})
    if(file_name IN_LIST ARG_THREADS)
      list(APPEND labels threads)
    elseif(KELO_THREADS_ONLY)
      continue()
    endif()
    set(target ${folder}_${stem})
    add_executable(${target} ${test_source})
    target_compile_options(${target} PRIVATE ${KELO_WARNINGS})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    gtest_discover_tests(${target}
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      DISCOVERY_MODE PRE_TEST
      TEST_PREFIX ${target}.
      TEST_LIST ${target}_tests
      PROPERTIES ENVIRONMENT "KELO_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
    # gtest_discover_tests flattens a list of labels into separate properties: the labels are set by a file that
    # ctest reads after the discovered tests.
    set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
    file(CONFIGURE OUTPUT ${labels_file} CONTENT [[if(@target@_tests)
  set_tests_properties(${@target@_tests} PROPERTIES LABELS "@labels@")
endif()
]] @ONLY)
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
  endforeach()
endfunction()

# A plug-in library: <name>.so in the build's plugins/ folder, exporting only the host's entry points.
#   kelo_plugin(kelocarpaint SOURCES ... LIBS ...)
function(kelo_plugin target)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  kelo_module(${target})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/plugins)
  target_link_options(${target} PRIVATE -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/plugin_exports.map)
  # clang links no sanitizer runtime into shared objects (the program brings it), so their __asan_* and
  # __sancov_* symbols stay undefined there.
  if(NOT (KELO_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  if(KELO_THREADS_ONLY)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()

# A Google Benchmark program in the build's bench/ folder.
#   kelo_bench(runtime_bench SOURCES ${CMAKE_SOURCE_DIR}/bench/runtime_bench.cpp LIBS kelo_runtime)
function(kelo_bench target)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  if(NOT KELO_BUILD_BENCH OR KELO_THREADS_ONLY)
    return()
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${KELO_WARNINGS})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark_main)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# A fuzz target defining LLVMFuzzerTestOneInput. With KELO_FUZZ (clang) it is a libFuzzer program;
# otherwise it is built with a small driver that replays its seed corpus, run as a ctest.
#   kelo_fuzzer(png_fuzz SOURCES ${CMAKE_SOURCE_DIR}/fuzz/png_fuzz.cpp LIBS kelo_imagefile CORPUS fuzz/corpus/png)
function(kelo_fuzzer target)
  cmake_parse_arguments(ARG "" "CORPUS" "LIBS;SOURCES" ${ARGN})
  if(KELO_THREADS_ONLY)
    return()
  endif()
  if(KELO_FUZZ)
    add_executable(${target} ${ARG_SOURCES})
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${target} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
    add_test(NAME fuzz_replay_${target}
      COMMAND ${target} ${CMAKE_SOURCE_DIR}/${ARG_CORPUS})
    set_tests_properties(fuzz_replay_${target} PROPERTIES LABELS fuzz)
  endif()
  target_compile_options(${target} PRIVATE ${KELO_WARNINGS})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()
