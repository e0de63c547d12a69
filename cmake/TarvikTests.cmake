# How test programs are declared. Included by the top-level CMakeLists.txt after enable_testing().

include(GoogleTest)

# Form test programs (those linking the logged-in client fixture, tarvik_coretesting) that run on
# SQLite only.
set(TARVIK_FORMS_ON_SQLITE_ONLY)

# Form tests (GoogleTest names or patterns) left out of the PostgreSQL run; none now. A test that
# compares rows reads them through TestServer::rows (numbers as numbers, char columns unpadded) with an
# order by, writes its fixtures in the one dialect, and writes a refusing trigger in SQLite's form
# (see TestServer::exec).
set(TARVIK_FORM_TESTS_ON_SQLITE_ONLY
)

# tarvik_add_test(NAME SOURCES ... LIBS ...): one GoogleTest program, each test run by CTest.
#
# A form test program is registered a second time, its tests named "<test>@PostgreSQL" and run with
# TARVIK_FORM_BACKEND=PostgreSQL, which puts its logged-in clients on the PostgreSQL that
# TARVIK_TEST_PG names (they skip when it names none; see testing/loggedinclient.h). Tests
# already parameterised by backend ("Db/...") run in the first registration only.
function(tarvik_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tarvik_testmain)
  # Unoptimised in Develop (cmake/TarvikBuild.cmake).
  target_compile_options(${name} PRIVATE ${TARVIK_TEST_PROGRAM_OPTIONS})
  set_target_properties(${name} PROPERTIES TARVIK_TEST_PROGRAM ON)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
  if("tarvik_coretesting" IN_LIST T_LIBS AND NOT name IN_LIST TARVIK_FORMS_ON_SQLITE_ONLY)
    set(pg_filter "-Db/*")
    if(TARVIK_FORM_TESTS_ON_SQLITE_ONLY)
      list(JOIN TARVIK_FORM_TESTS_ON_SQLITE_ONLY ":" sqlite_only)
      string(APPEND pg_filter ":${sqlite_only}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_SUFFIX "@PostgreSQL" TEST_FILTER "${pg_filter}"
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                 ENVIRONMENT_MODIFICATION "TARVIK_FORM_BACKEND=set:PostgreSQL" TIMEOUT 600)
  endif()
endfunction()
