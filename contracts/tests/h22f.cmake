# The demo walk-through of one contract through the real main window: prospect audit and list,
# the prospect editor's order, the contract editor with the stock picker, confirmation and revocation.
# Beside it, the check that every form the client registers is named in its folder's README.md.
tarvik_add_test(contract_walkthrough_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/contractfixture.cpp ${CMAKE_CURRENT_LIST_DIR}/walkthrough_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/formindex_test.cpp
  LIBS tarvik_contracts tarvik_coretesting tarvik_testing tarvik_uitesting Qt6::Test)
target_compile_definitions(contract_walkthrough_tests PRIVATE TARVIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
