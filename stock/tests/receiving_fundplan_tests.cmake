# The fund-plan picker of the note editor and the wheel of the receiving list; the values a
# statement takes.
tarvik_add_test(receiving_fundplan_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stockfixture.h ${CMAKE_CURRENT_LIST_DIR}/receivingfixture.h
          ${CMAKE_CURRENT_LIST_DIR}/zjjhpick_test.cpp ${CMAKE_CURRENT_LIST_DIR}/paramsused_test.cpp
  LIBS tarvik_stock tarvik_coretesting tarvik_testing tarvik_uitesting Qt6::Test)
