# Contract receipts and the finance steps: their numbering and server procedures.
tarvik_add_test(contract_receipt_procedure_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/receiptprocedures_test.cpp ${CMAKE_CURRENT_LIST_DIR}/followupprocedures_test.cpp
    ${PROJECT_SOURCE_DIR}/appserver/schema/tests/queryrows.cpp
  LIBS tarvik_appserver tarvik_testing)
