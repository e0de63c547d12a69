# Contract receipts: the receipt record.
tarvik_add_test(contract_receipt_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/htsk_test.cpp
  LIBS tarvik_contracts tarvik_coretesting tarvik_testing tarvik_uitesting)
