# The link with other dealer systems, driven offscreen by a logged-in client on the demo database
# against a fake window tree and fake pages. One program for the folder.
file(GLOB TARVIK_DEALERLINK_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
if(TARVIK_DEALERLINK_TEST_SOURCES)
  tarvik_add_test(dealerlink_tests
    SOURCES ${TARVIK_DEALERLINK_TEST_SOURCES}
    LIBS tarvik_dealerlink tarvik_prospects tarvik_coretesting tarvik_testing tarvik_uitesting Qt6::Test)
endif()
