# The pricing forms, driven offscreen by a logged-in client on the demo database.
tarvik_add_test(pricing_form_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/jgpz_test.cpp ${CMAKE_CURRENT_LIST_DIR}/pzjg_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/xsclml_test.cpp ${CMAKE_CURRENT_LIST_DIR}/htxscl_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/dztc_test.cpp
  LIBS tarvik_pricing tarvik_coretesting tarvik_testing tarvik_uitesting Qt6::Test)
