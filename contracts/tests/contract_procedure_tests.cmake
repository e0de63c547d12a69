# The server procedures of the contract list, type chooser, contract chooser and approvals, of the
# contract receipts and the finance steps (their numbering).
tarvik_add_test(contract_procedure_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/htlistprocedures_test.cpp ${CMAKE_CURRENT_LIST_DIR}/receiptprocedures_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/followupprocedures_test.cpp ${PROJECT_SOURCE_DIR}/appserver/schema/tests/queryrows.cpp
  LIBS tarvik_appserver tarvik_testing)
