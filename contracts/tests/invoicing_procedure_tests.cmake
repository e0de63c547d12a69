# Invoicing, invoice changes, the payments list and its statistics: the server procedures.
tarvik_add_test(invoicing_procedure_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/invoicingprocedures_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/kxsql_test.cpp
    ${PROJECT_SOURCE_DIR}/appserver/schema/tests/queryrows.cpp
  LIBS tarvik_contracts tarvik_appserver tarvik_coretesting tarvik_testing)
