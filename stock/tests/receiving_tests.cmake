# Receiving: the note editor and list, the line checks, note numbering under concurrent saves, the
# manufacturer file import, the barcode scanner, the receiving statistics and the PDI request sheet.
tarvik_add_test(receiving_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stockfixture.h ${CMAKE_CURRENT_LIST_DIR}/receivingfixture.h
          ${CMAKE_CURRENT_LIST_DIR}/rkdxj_test.cpp ${CMAKE_CURRENT_LIST_DIR}/rkimport_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/rkscan_test.cpp ${CMAKE_CURRENT_LIST_DIR}/rktj_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/rkml_test.cpp
  LIBS tarvik_stock tarvik_coretesting tarvik_testing tarvik_uitesting Qt6::Test)
