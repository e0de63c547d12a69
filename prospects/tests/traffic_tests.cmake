# Showroom traffic, calls, test drives, web visits and negotiation quotes.
if(TARGET GTest::gtest)
  tarvik_add_test(traffic_tests SOURCES
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/traffic_test.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/calls_test.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/drives_quotes_test.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/imports_test.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/devices_test.cpp
    LIBS tarvik_prospects tarvik_coretesting tarvik_testing tarvik_uitesting Qt6::Test)
endif()
