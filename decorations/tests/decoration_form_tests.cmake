# The decoration forms, driven offscreen by a logged-in client on the demo database.
tarvik_add_test(decoration_form_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/decorationfixture.h ${CMAKE_CURRENT_LIST_DIR}/chooser_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/catalogue_test.cpp ${CMAKE_CURRENT_LIST_DIR}/stock_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/xshtzh_test.cpp ${CMAKE_CURRENT_LIST_DIR}/paid_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/newcontract_test.cpp ${CMAKE_SOURCE_DIR}/contracts/tests/contractfixture.cpp
  LIBS tarvik_decorations tarvik_coretesting tarvik_testing tarvik_uitesting tarvik_reporttesting Qt6::Test)
