# The demo through the real main window: the administrator's contract from the prospect audit to
# its confirmation and revocation, the whole sale chain as each demo login, every list of the trees
# against its count, and every built form of a function registered and in the trees.
tarvik_add_test(contract_walkthrough_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/contractfixture.cpp ${CMAKE_CURRENT_LIST_DIR}/walkthrough_test.cpp
  LIBS tarvik_allforms tarvik_contracts tarvik_reports tarvik_organisation tarvik_coretesting tarvik_testing tarvik_uitesting Qt6::Test)
