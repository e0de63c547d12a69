# How test programs are declared. Included by the top-level CMakeLists.txt after enable_testing().

include(GoogleTest)

# Form test programs (those linking the logged-in client fixture, tarvik_coretesting) that run on
# SQLite only.
set(TARVIK_FORMS_ON_SQLITE_ONLY)

# Form tests (GoogleTest names or patterns) left out of the PostgreSQL run until they are mended.
# Most are written for SQLite alone (a refusing trigger in SQLite's form runs on PostgreSQL too, see
# TestServer::exec): group_concat or a subquery without an alias in their checks, a trigger of
# another body or a drop of one the test server did not make,
# numbers compared as SQLite writes them in text ("31500.0" where PostgreSQL writes "31500"), rows
# read without an order (SQLite's insertion order), a blob literal.
set(TARVIK_FORM_TESTS_ON_SQLITE_ONLY
)

# tarvik_add_test(NAME SOURCES ... LIBS ...): one GoogleTest program, each test run by CTest.
#
# A form test program is registered a second time, its tests named "<test>@PostgreSQL" and run with
# TARVIK_FORM_BACKEND=PostgreSQL, which puts its logged-in clients on the PostgreSQL that
# TARVIK_TEST_PG names (they skip when it names none; see core/testing/loggedinclient.h). Tests
# already parameterised by backend ("Db/...") run in the first registration only.
function(tarvik_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tarvik_testmain)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
  if("tarvik_coretesting" IN_LIST T_LIBS AND NOT name IN_LIST TARVIK_FORMS_ON_SQLITE_ONLY)
    list(JOIN TARVIK_FORM_TESTS_ON_SQLITE_ONLY ":" sqlite_only)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_SUFFIX "@PostgreSQL" TEST_FILTER "-Db/*:${sqlite_only}"
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                 ENVIRONMENT_MODIFICATION "TARVIK_FORM_BACKEND=set:PostgreSQL" TIMEOUT 600)
  endif()
endfunction()
