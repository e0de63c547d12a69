# Receiving: the note editor and list, the line checks, note numbering under concurrent saves, the
# manufacturer file import, the barcode scanner, the receiving statistics and the PDI request sheet;
# the fund-plan picker of the note editor and the wheel of the receiving list, the values a statement
# takes; the receiving documents printed through the shipped templates (the receiving note of both
# lists, the two WEXAM notes of the editor and the PDI request sheet, read back from PDF).
tarvik_add_test(receiving_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stockfixture.h ${CMAKE_CURRENT_LIST_DIR}/receivingfixture.h
          ${CMAKE_CURRENT_LIST_DIR}/rkdxj_test.cpp ${CMAKE_CURRENT_LIST_DIR}/rkimport_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/rkscan_test.cpp ${CMAKE_CURRENT_LIST_DIR}/rktj_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/rkml_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/zjjhpick_test.cpp ${CMAKE_CURRENT_LIST_DIR}/paramsused_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/rkprint_test.cpp
  LIBS tarvik_stock tarvik_coretesting tarvik_testing tarvik_uitesting tarvik_reporttesting Qt6::Test)
