# The contract amounts, strategy lines and vehicle choice, on a logged-in client and the demo database.
tarvik_add_test(contract_calc_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/htcalcsql_test.cpp ${CMAKE_CURRENT_LIST_DIR}/htamounts_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/htstrategy_test.cpp ${CMAKE_CURRENT_LIST_DIR}/htvehicle_test.cpp
  LIBS tarvik_contracts tarvik_coretesting tarvik_testing tarvik_uitesting Qt6::Test)
