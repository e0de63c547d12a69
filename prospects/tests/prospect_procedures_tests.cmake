# Prospect record, levels and follow-ups: the server procedures.
tarvik_add_test(prospect_procedures_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/prospectprocedures_test.cpp
  LIBS tarvik_appserver tarvik_testing)
