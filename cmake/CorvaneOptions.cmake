# Compiler settings shared by every target.

add_compile_options(-Wall -Wextra)

# Texts inside the module are GBK byte strings: literals such as "保存失败"
# compile to GBK bytes. The execution character set is GB18030, GBK's
# superset: every GBK character keeps its GBK bytes, and library headers
# that hold characters GBK lacks (the "µs" of <chrono>) still compile.
# Folders that hold UTF-8 texts (the application server's database side)
# switch back with corvane_utf8_literals().
add_compile_options(-finput-charset=UTF-8 -fexec-charset=GB18030)

function(corvane_utf8_literals target)
  target_compile_options(${target} PRIVATE -fexec-charset=UTF-8)
endfunction()

if(CORVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# A test executable: GoogleTest with main, discovered by CTest, labelled
# "unit" unless LABELS says otherwise (end-to-end tests say "e2e").
# BACKENDS: the tests run once per database back-end of the application
# server, labelled "sqlite" and "postgresql" (the second named
# "postgresql.<test>", run beside the cluster of scripts/with-postgresql).
function(corvane_test name)
  cmake_parse_arguments(T "BACKENDS" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(T_BACKENDS)
    # Tests found in the sources, so that each can carry two labels.
    gtest_add_tests(TARGET ${name} SOURCES ${T_SOURCES} TEST_LIST sqlite_tests)
    set_tests_properties(${sqlite_tests} PROPERTIES LABELS "${T_LABELS};sqlite")
    gtest_add_tests(TARGET ${name} SOURCES ${T_SOURCES} TEST_PREFIX "postgresql." TEST_LIST postgresql_tests)
    set_tests_properties(${postgresql_tests} PROPERTIES LABELS "${T_LABELS};postgresql"
      ENVIRONMENT "CORVANE_TEST_BACKEND=postgresql")
  else()
    gtest_discover_tests(${name} PROPERTIES LABELS "${T_LABELS}" DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# A program module the host loads: NAME.so (no "lib" prefix, the program id
# comes from the file name), whose only export is GetController.
function(corvane_program_module name)
  cmake_parse_arguments(M "" "" "SOURCES" ${ARGN})
  set(map ${PROJECT_SOURCE_DIR}/programs/resi01/RESI01C.map)
  add_library(${name} SHARED ${M_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name} SUFFIX ".so" LINK_DEPENDS ${map})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE corvane_module_entry corvane_module_parts)
  target_link_options(${name} PRIVATE -Wl,--version-script=${map} -Wl,--exclude-libs,ALL -Wl,--no-undefined)
endfunction()
