# Contract list, type chooser, contract chooser and approvals; invoicing, invoice changes, the
# payments list and its statistics: the forms.
tarvik_add_test(contract_list_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/htlistfixture.h ${CMAKE_CURRENT_SOURCE_DIR}/tests/htlistfixture.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/htlistsql_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/xshtml_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/htlx_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/htxz_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/sh_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/htimport_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/invoicing_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/htkcx_test.cpp
  LIBS tarvik_contracts tarvik_coretesting tarvik_testing tarvik_uitesting)
