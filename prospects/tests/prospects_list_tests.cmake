# The prospect list, its chooser and statistics detail, audit, assignment, follow-up audit and imports.
tarvik_add_test(prospects_list_tests
  SOURCES tests/prospectsfixture.h tests/prospectsfixture.cpp tests/prospectlist_test.cpp
          tests/khlistsql_test.cpp tests/khlx_test.cpp tests/prospectaudit_test.cpp tests/prospectimport_test.cpp
          tests/prospectlistsites_test.cpp tests/prospectauditeditor_test.cpp
  LIBS tarvik_prospects tarvik_coretesting tarvik_testing tarvik_uitesting Qt6::Test)
