# The contract record, the contract editor and its save, confirmation and revocation; the receipt
# record.
tarvik_add_test(contract_editor_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/contractfixture.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/htsql_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/htsave_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/xshtxj_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/followups_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/discount_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/pricescheme_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/handover_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/returns_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/fleet_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/htsk_test.cpp
  LIBS tarvik_contracts tarvik_coretesting tarvik_testing tarvik_uitesting)
