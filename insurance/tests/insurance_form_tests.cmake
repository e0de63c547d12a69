# The insurance agency's forms, driven offscreen by a logged-in client on the demo database.
tarvik_add_test(insurance_form_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/policy_test.cpp ${CMAKE_CURRENT_LIST_DIR}/membership_test.cpp ${CMAKE_CURRENT_LIST_DIR}/stock_test.cpp ${CMAKE_CURRENT_LIST_DIR}/accessoryorder_test.cpp
  LIBS tarvik_insurance tarvik_devicesimulator tarvik_coretesting tarvik_testing tarvik_uitesting tarvik_reporttesting Qt6::Test)
