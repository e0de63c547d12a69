# Payment processing, the single payment entry, the finance-step chooser and the receipt documents.
tarvik_add_test(contract_payment_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/paymentfixture.h ${CMAKE_CURRENT_LIST_DIR}/paymentfixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xskp_test.cpp ${CMAKE_CURRENT_LIST_DIR}/xskpundo_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kxclnr_test.cpp ${CMAKE_CURRENT_LIST_DIR}/htxzcw_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xskpprint_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xshtdy_test.cpp
  LIBS tarvik_contracts tarvik_coretesting tarvik_testing tarvik_uitesting tarvik_reporttesting Qt6::Test)
