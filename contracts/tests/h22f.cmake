# The demo walk-through of one contract through the real main window: prospect audit and list,
# the prospect editor's order, the contract editor with the stock picker, confirmation and revocation.
tarvik_add_test(contract_walkthrough_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/contractfixture.cpp ${CMAKE_CURRENT_LIST_DIR}/walkthrough_test.cpp
  LIBS tarvik_contracts tarvik_coretesting tarvik_testing tarvik_uitesting Qt6::Test)
