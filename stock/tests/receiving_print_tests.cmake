# The receiving documents printed through the shipped templates: the receiving note of both lists,
# the two WEXAM notes of the editor and the PDI request sheet, read back from PDF.
tarvik_add_test(receiving_print_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stockfixture.h ${CMAKE_CURRENT_LIST_DIR}/receivingfixture.h
          ${CMAKE_CURRENT_LIST_DIR}/rkprint_test.cpp
  LIBS tarvik_stock tarvik_coretesting tarvik_testing tarvik_uitesting tarvik_reporttesting Qt6::Test)
