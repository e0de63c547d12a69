# The report forms, driven offscreen by a logged-in client on the demo database. One program for the
# folder: every *_test.cpp of this folder belongs to it.
file(GLOB TARVIK_REPORTS_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp ${CMAKE_CURRENT_LIST_DIR}/*fixture.cpp)
if(TARVIK_REPORTS_TEST_SOURCES)
  tarvik_add_test(reports_tests
    SOURCES ${TARVIK_REPORTS_TEST_SOURCES}
    LIBS tarvik_reports tarvik_coretesting tarvik_testing tarvik_uitesting Qt6::Test)
endif()
