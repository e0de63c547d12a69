# The used-car prospect forms, driven offscreen by a logged-in client on the demo database.
tarvik_add_test(usedcars_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/prospects_test.cpp ${CMAKE_CURRENT_LIST_DIR}/followups_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sales_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/deals_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/listings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stock_test.cpp
  LIBS tarvik_usedcars tarvik_coretesting tarvik_testing tarvik_uitesting Qt6::Test)
