# The pricing forms, driven offscreen by a logged-in client on the demo database: the price list, its
# series tree, its import and the strategy import among them.
tarvik_add_test(pricing_form_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pricelist_test.cpp ${CMAKE_CURRENT_LIST_DIR}/seriestree_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/pricelistimport_test.cpp ${CMAKE_CURRENT_LIST_DIR}/strategyimport_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/jgpz_test.cpp ${CMAKE_CURRENT_LIST_DIR}/pzjg_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/xsclml_test.cpp ${CMAKE_CURRENT_LIST_DIR}/htxscl_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/dztc_test.cpp
  LIBS tarvik_pricing tarvik_coretesting tarvik_testing tarvik_uitesting Qt6::Test)
