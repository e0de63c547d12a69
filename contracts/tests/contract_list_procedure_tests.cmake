# Contract list, type chooser, contract chooser and approvals: the server procedures.
tarvik_add_test(contract_list_procedure_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/htlistprocedures_test.cpp
    ${PROJECT_SOURCE_DIR}/appserver/schema/tests/queryrows.cpp
  LIBS tarvik_appserver tarvik_testing)
