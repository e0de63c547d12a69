# Invoicing, invoice changes, the payments list and its statistics: the forms.
tarvik_add_test(invoicing_form_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/htlistfixture.h ${CMAKE_CURRENT_SOURCE_DIR}/tests/htlistfixture.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/invoicing_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/htkcx_test.cpp
  LIBS tarvik_contracts tarvik_coretesting tarvik_testing tarvik_uitesting)
