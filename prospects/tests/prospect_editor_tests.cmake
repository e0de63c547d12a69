# Prospect record, editor, levels and follow-ups: the forms.
tarvik_add_test(prospect_editor_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/khdasql_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/gkjdxj_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/gkjdgj_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/pickers_test.cpp
  LIBS tarvik_prospects tarvik_coretesting tarvik_testing tarvik_uitesting)
