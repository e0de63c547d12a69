# The stock vehicle picker and the stock management forms, driven offscreen by a logged-in client on
# the demo database.
tarvik_add_test(stock_form_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stockfixture.h ${CMAKE_CURRENT_LIST_DIR}/kcf_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/kcgl_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/lskc_test.cpp ${CMAKE_CURRENT_LIST_DIR}/kchgz_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/kcimport_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/clcx_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/fl_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/zs_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/pdi_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/kjwh_test.cpp
  LIBS tarvik_stock tarvik_coretesting tarvik_testing tarvik_uitesting tarvik_reporttesting Qt6::Test)
