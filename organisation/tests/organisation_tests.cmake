# The dealer organisation's forms, driven offscreen by a logged-in client on the demo database. One
# program for the folder: every *_test.cpp of this folder belongs to it.
file(GLOB TARVIK_ORGANISATION_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
if(TARVIK_ORGANISATION_TEST_SOURCES)
  tarvik_add_test(organisation_tests
    SOURCES ${TARVIK_ORGANISATION_TEST_SOURCES}
    LIBS tarvik_organisation tarvik_devicesimulator tarvik_devicesforms tarvik_coretesting tarvik_testing tarvik_uitesting Qt6::Test)
endif()
