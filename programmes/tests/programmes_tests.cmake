# The plan families, driven offscreen by a logged-in client on the demo database.
tarvik_add_test(programmes_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/planlist_test.cpp ${CMAKE_CURRENT_LIST_DIR}/planeditor_test.cpp ${CMAKE_CURRENT_LIST_DIR}/planlines_test.cpp ${CMAKE_CURRENT_LIST_DIR}/advertising_test.cpp ${CMAKE_CURRENT_LIST_DIR}/activities_test.cpp
  LIBS tarvik_programmes tarvik_devicesimulator tarvik_coretesting tarvik_testing tarvik_uitesting tarvik_reporttesting Qt6::Test)
