# Customer care's forms, driven offscreen by a logged-in client on the demo database.
tarvik_add_test(care_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/archive_test.cpp ${CMAKE_CURRENT_LIST_DIR}/hotline_test.cpp
  LIBS tarvik_care tarvik_coretesting tarvik_testing tarvik_uitesting tarvik_reporttesting Qt6::Test)
