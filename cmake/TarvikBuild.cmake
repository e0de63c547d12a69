# How the project compiles and links: build types, the compiler cache, the linker, and batched
# compilation. Included by the top-level CMakeLists.txt before any target is defined.

# Build types. ./run and ./test build "Develop" (optimised, asserts off as in a release, no debug
# information: a fraction of the compile, link and disk cost of RelWithDebInfo). A developer who
# wants a debugger sets TARVIK_BUILD_TYPE=Debug or RelWithDebInfo for ./run and ./test; the
# benchmarks are built as Release in a folder of their own (build-rel). "Sanitize" builds every
# program (client, server, tests) with AddressSanitizer and UndefinedBehaviorSanitizer, optimised as
# Develop, with line tables for the reports: a finding stops the program, so that the test that met
# it fails (TARVIK_BUILD_TYPE=Sanitize ./test, in a folder of its own). The sanitizers' run-time
# options are compiled into every program (sanitizeroptions.cpp, see tarvik_sanitize_all).
#
# project() has already written an empty cache entry for the flags of the type CMAKE_BUILD_TYPE names
# when CMake does not know it, which a plain set(... CACHE) would leave empty: the project's own types
# write theirs over an empty entry, and over the value they wrote before (a changed default reaches a
# build folder made earlier); a value given with -D stays.
function(tarvik_type_flags var value doc)
  if("$CACHE{${var}}" STREQUAL "" OR "$CACHE{${var}}" STREQUAL "$CACHE{TARVIK_WROTE_${var}}")
    set(${var} "${value}" CACHE STRING "${doc}" FORCE)
    set(TARVIK_WROTE_${var} "${value}" CACHE INTERNAL "")
  endif()
  mark_as_advanced(${var})
endfunction()
tarvik_type_flags(CMAKE_C_FLAGS_DEVELOP "-O1 -DNDEBUG" "C flags of the Develop build type")
tarvik_type_flags(CMAKE_CXX_FLAGS_DEVELOP "-O1 -DNDEBUG" "C++ flags of the Develop build type")
set(tarvik_sanitizers "-fsanitize=address,undefined -fno-sanitize-recover=undefined")
tarvik_type_flags(CMAKE_C_FLAGS_SANITIZE "-O1 -g1 -DNDEBUG -fno-omit-frame-pointer ${tarvik_sanitizers}"
  "C flags of the Sanitize build type")
tarvik_type_flags(CMAKE_CXX_FLAGS_SANITIZE "-O1 -g1 -DNDEBUG -fno-omit-frame-pointer ${tarvik_sanitizers}"
  "C++ flags of the Sanitize build type")
# The programs' search path as DT_RPATH, which the loader applies to every library the process loads:
# the sanitizer's own dlopen stands between a program and its libraries of first use
# (platform/win/programlibrary.h), and a DT_RUNPATH only counts for loads the program itself makes.
tarvik_type_flags(CMAKE_EXE_LINKER_FLAGS_SANITIZE "${tarvik_sanitizers} -Wl,--disable-new-dtags"
  "Linker flags of the Sanitize build type")
tarvik_type_flags(CMAKE_SHARED_LINKER_FLAGS_SANITIZE "${tarvik_sanitizers}"
  "Shared-library linker flags of the Sanitize build type")
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Develop CACHE STRING "Develop, Debug, RelWithDebInfo, Release or Sanitize" FORCE)
endif()
# The test programs' own sources in Develop: unoptimised. They are mostly the expansions of the test
# framework's macros, which cost the optimiser about as much again as their parse and gain the run
# little: what a test spends its time in is the product's libraries, the test fixtures' libraries, Qt
# and SQLite, which stay as the build type makes them (but for the out-of-line copies of Qt's inline
# templates, of which the linker keeps the first it meets, a test program's own). Every other type
# compiles the test programs as it compiles the rest. Given to each program by tarvik_add_test
# (cmake/TarvikTests.cmake), with a precompiled set of its own (tarvik_pch_test_programs, below).
if(CMAKE_BUILD_TYPE STREQUAL "Develop")
  set(TARVIK_TEST_PROGRAM_OPTIONS -O0)
else()
  set(TARVIK_TEST_PROGRAM_OPTIONS "")
endif()

# The compiler cache. Paths under the source tree are hashed relative to it, so that a second clone
# of the project (a fresh CI clone on a developer's machine, another work tree) reuses the objects
# of the first; the build folder's own paths are relative to the build folder. The folder is left
# out of the hash, so that debug builds share objects too (their debug information then names the
# folder of the clone that compiled them first). The precompiled headers (below) are compiled through
# it as well, so that a second clone gets the first one's bytes back and every unit that uses them
# is found again; ccache answers for a unit with a precompiled header only when told to overlook the
# macros of its own and __DATE__/__TIME__ in it (which none of its headers use).
find_program(CCACHE_PROGRAM ccache)
option(TARVIK_CCACHE "Compile through ccache when it is installed" ON)
if(CCACHE_PROGRAM AND TARVIK_CCACHE)
  set(tarvik_launcher env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
    CCACHE_SLOPPINESS=pch_defines,time_macros ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${tarvik_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${tarvik_launcher})
endif()

# mold links the test programs, each of which holds most of the client, in a fraction of the time of
# the default linker.
find_program(MOLD_PROGRAM mold)
option(TARVIK_MOLD "Link with mold when it is installed" ON)
if(MOLD_PROGRAM AND TARVIK_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# Batched compilation: every target's .cpp files are compiled a few at a time through generated
# sources that include them, so that the Qt, standard library and test framework headers, the
# project's own headers and the templates they instantiate are parsed and compiled once per batch
# rather than once per file. The batches include the files by their path relative to the source tree
# (found through the include path), so that the compiler cache shares them between clones. Names
# private to a file (anonymous namespaces, static functions) must therefore be unique within their
# target; a file that cannot be batched sets the source property TARVIK_NO_BATCH, and one whose
# private names clash with another file's of its target sets TARVIK_BATCH_APART (it is batched with
# the other such files of the target, apart from the rest). A target of more than TARVIK_BATCH_SIZE
# files is split into batches of as equal a size as may be.
option(TARVIK_BATCH "Compile each target's sources in batches" ON)
# A batch size the project wrote before (or none yet) follows the project's; one given with -D stays.
set(tarvik_batch_size 16)
if(NOT DEFINED CACHE{TARVIK_BATCH_SIZE} OR "$CACHE{TARVIK_BATCH_SIZE}" STREQUAL "$CACHE{TARVIK_WROTE_BATCH_SIZE}"
   OR (NOT DEFINED CACHE{TARVIK_WROTE_BATCH_SIZE} AND "$CACHE{TARVIK_BATCH_SIZE}" STREQUAL "8"))
  set(TARVIK_BATCH_SIZE ${tarvik_batch_size} CACHE STRING "Source files per batch at most" FORCE)
  set(TARVIK_WROTE_BATCH_SIZE ${tarvik_batch_size} CACHE INTERNAL "")
endif()

# Writes the batches of `files` (at most TARVIK_BATCH_SIZE each, of as equal a size as may be) into
# `batch_dir`, named batch_<prefix><n>.cpp, the text `tail` at the end of the last; their paths are
# appended to the list `out`.
function(tarvik_write_batches out batch_dir prefix tail)
  set(files ${ARGN})
  list(LENGTH files count)
  set(written ${${out}})
  if(count EQUAL 0)
    set(${out} ${written} PARENT_SCOPE)
    return()
  endif()
  math(EXPR nbatches "(${count} + ${TARVIK_BATCH_SIZE} - 1) / ${TARVIK_BATCH_SIZE}")
  set(index 0)
  set(taken 0)
  foreach(b RANGE 1 ${nbatches})
    # The first (count mod nbatches) batches take one file more than the others.
    math(EXPR size "${count} / ${nbatches}")
    math(EXPR larger "${count} % ${nbatches}")
    if(b LESS_EQUAL larger)
      math(EXPR size "${size} + 1")
    endif()
    set(content "")
    math(EXPR last "${taken} + ${size} - 1")
    foreach(i RANGE ${taken} ${last})
      list(GET files ${i} src)
      cmake_path(RELATIVE_PATH src BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE rel)
      string(APPEND content "#include \"${rel}\"\n")
    endforeach()
    math(EXPR taken "${taken} + ${size}")
    if(b EQUAL nbatches)
      string(APPEND content "${tail}")
    endif()
    set(batch "${batch_dir}/batch_${prefix}${index}.cpp")
    file(CONFIGURE OUTPUT "${batch}" CONTENT "${content}")
    list(APPEND written "${batch}")
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} ${written} PARENT_SCOPE)
endfunction()

function(tarvik_batch_target target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$")
    return()
  endif()
  get_target_property(imported ${target} IMPORTED)
  if(imported)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(files "")
  set(apart "")
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$" OR src MATCHES "\\$<")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${source_dir}/${src}")
    endif()
    cmake_path(NORMAL_PATH src)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${src}" NORMALIZE in_tree)
    if(NOT in_tree)
      continue()
    endif()
    get_source_file_property(no_batch "${src}" TARGET_DIRECTORY ${target} TARVIK_NO_BATCH)
    if(no_batch)
      continue()
    endif()
    get_source_file_property(batch_apart "${src}" TARGET_DIRECTORY ${target} TARVIK_BATCH_APART)
    if(batch_apart)
      list(APPEND apart "${src}")
    else()
      list(APPEND files "${src}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES files)
  list(REMOVE_DUPLICATES apart)
  list(LENGTH files count)
  list(LENGTH apart count_apart)
  math(EXPR count_all "${count} + ${count_apart}")
  if(count_all LESS 2)
    return()
  endif()
  set(batch_dir "${CMAKE_BINARY_DIR}/batches/${target}")
  # The target's meta-object code (automoc's mocs_compilation.cpp, by its path from the batch, so
  # that the compiler cache shares it between clones) is compiled at the end of its last batch, with
  # the precompiled headers and the project's headers that batch has read already, rather than on its
  # own.
  set(moc_include "")
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc)
    get_target_property(autogen_dir ${target} AUTOGEN_BUILD_DIR)
    if(NOT autogen_dir)
      get_target_property(binary_dir ${target} BINARY_DIR)
      set(autogen_dir "${binary_dir}/${target}_autogen")
    endif()
    set(mocs "${autogen_dir}/mocs_compilation.cpp")
    cmake_path(RELATIVE_PATH mocs BASE_DIRECTORY "${batch_dir}" OUTPUT_VARIABLE mocs_rel)
    set(moc_include "#include \"${mocs_rel}\"\n")
    set_source_files_properties("${mocs}" TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  endif()
  if(files)
    set(moc_apart "")
  else()
    set(moc_apart "${moc_include}")
    set(moc_include "")
  endif()
  set(batches "")
  tarvik_write_batches(batches "${batch_dir}" "" "${moc_include}" ${files})
  tarvik_write_batches(batches "${batch_dir}" "apart_" "${moc_apart}" ${apart})
  # Batches of an earlier configuration that are no longer written go.
  file(GLOB old_batches "${batch_dir}/batch_*.cpp")
  list(REMOVE_ITEM old_batches ${batches})
  if(old_batches)
    file(REMOVE ${old_batches})
  endif()
  set(files ${files} ${apart})
  # The files stay in the target (editors, automoc's pairing of sources and headers) but are
  # compiled through their batch; the batch is rebuilt when any of them changes.
  set_source_files_properties(${files} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batches})
  set_source_files_properties(${batches} TARGET_DIRECTORY ${target} PROPERTIES SKIP_AUTOMOC ON SKIP_AUTOUIC ON)
  # Every file of a batch is an included one to the compiler, which takes a class of the file that
  # uses a type of its anonymous namespace (a test fixture, a form's private part) for one of a header
  # that every unit would define again (-Wsubobject-linkage). It is not: each file is compiled once,
  # in its batch. A real header holds no anonymous namespace (include_graph checks it).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_source_files_properties(${batches} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# Every target defined under the given folders (after they have all been defined), into `out`.
function(tarvik_targets_under out)
  set(all "")
  set(dirs ${ARGN})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND all ${targets})
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
  endwhile()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# Batches every target defined under the given folders (after they have all been defined).
function(tarvik_batch_all)
  if(NOT TARVIK_BATCH)
    return()
  endif()
  tarvik_targets_under(targets ${ARGN})
  foreach(t IN LISTS targets)
    tarvik_batch_target(${t})
  endforeach()
endfunction()

# In the Sanitize build, every program defined under the given folders gets the sanitizers' options
# (cmake/sanitizeroptions.cpp), whoever starts it: CTest, a test that starts the server, a developer.
function(tarvik_sanitize_all)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Sanitize")
    return()
  endif()
  tarvik_targets_under(targets ${ARGN})
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    get_target_property(imported ${t} IMPORTED)
    if(type STREQUAL "EXECUTABLE" AND NOT imported)
      target_sources(${t} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/sanitizeroptions.cpp)
    endif()
  endforeach()
endfunction()

# Precompiled headers. Parsing the Qt, standard library and test framework headers is about half of
# the compile of a batch; every target therefore compiles with one of three precompiled sets, each
# built once (by the targets tarvik_pch_core, tarvik_pch_widgets and tarvik_pch_tests) and shared by
# every target of its kind, by what the target links: "tests" (Qt Widgets and GoogleTest: the test
# programs and their fixtures), "widgets" (Qt Widgets: the client, its forms and its programs),
# "core" (Qt Core and Network: the server and the platform's lower layers). The sets hold headers
# from outside the project only, so that the include rules (tools/includecycles.py) still see every
# include of the project's own headers, and they are the same in every build type, so that a unit
# needs the same includes in each; a unit still includes what it uses (TARVIK_PCH=OFF builds
# without). Shared libraries and modules (one unit or two each) compile without.
option(TARVIK_PCH "Compile with precompiled Qt, standard library and test framework headers" ON)
set(TARVIK_PCH_CORE <algorithm> <atomic> <cmath> <cstring> <functional> <limits> <memory> <mutex>
  <optional> <utility> <vector> <QByteArray> <QCoreApplication> <QDate> <QDateTime> <QDir> <QFile>
  <QFileInfo> <QHash> <QJsonArray> <QJsonObject> <QList> <QMap> <QObject> <QRegularExpression> <QSet>
  <QString> <QStringList> <QThread> <QTimer> <QUrl> <QVariant> <QVector>)
set(TARVIK_PCH_WIDGETS ${TARVIK_PCH_CORE} <QAction> <QApplication> <QCheckBox> <QComboBox>
  <QDateEdit> <QDialog> <QFormLayout> <QGridLayout> <QGroupBox> <QHBoxLayout> <QHeaderView> <QImage>
  <QKeyEvent> <QLabel> <QLineEdit> <QMenu> <QPlainTextEdit> <QPointer> <QPushButton> <QRadioButton>
  <QSplitter> <QStackedWidget> <QTabBar> <QTabWidget> <QToolBar> <QToolButton> <QTreeWidget>
  <QVBoxLayout> <QWidget>)
set(TARVIK_PCH_TESTS ${TARVIK_PCH_WIDGETS} <QTemporaryDir> <gtest/gtest.h>)

# The targets that `target` links, directly or through others, into `out`.
function(tarvik_link_closure out target)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue t)
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(aliased ${t} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
      continue()
    endif()
    set(libs "")
    get_target_property(imported ${t} IMPORTED)
    if(NOT imported)
      get_target_property(own ${t} LINK_LIBRARIES)
      if(own)
        list(APPEND libs ${own})
      endif()
    endif()
    get_target_property(interface ${t} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND libs ${interface})
    endif()
    foreach(lib IN LISTS libs)
      if(lib MATCHES "^\\$<LINK_ONLY:([^$<>]+)>$")
        set(lib "${CMAKE_MATCH_1}")
      endif()
      if(NOT lib MATCHES "\\$<")
        list(APPEND queue ${lib})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Gives every target defined under the given folders (after they have all been defined) its set.
function(tarvik_precompile_all)
  if(NOT TARVIK_PCH)
    return()
  endif()
  set(empty "${CMAKE_BINARY_DIR}/pch/empty.cpp")
  file(CONFIGURE OUTPUT "${empty}" CONTENT "// The precompiled headers are built beside this unit.\n")
  add_library(tarvik_pch_core OBJECT ${empty})
  target_link_libraries(tarvik_pch_core PRIVATE Qt6::Core)
  target_precompile_headers(tarvik_pch_core PRIVATE ${TARVIK_PCH_CORE})
  add_library(tarvik_pch_widgets OBJECT ${empty})
  target_link_libraries(tarvik_pch_widgets PRIVATE Qt6::Widgets)
  target_precompile_headers(tarvik_pch_widgets PRIVATE ${TARVIK_PCH_WIDGETS})
  add_library(tarvik_pch_tests OBJECT ${empty})
  target_link_libraries(tarvik_pch_tests PRIVATE Qt6::Widgets GTest::gtest)
  target_precompile_headers(tarvik_pch_tests PRIVATE ${TARVIK_PCH_TESTS})
  # The test programs' set, built with their options (TARVIK_TEST_PROGRAM_OPTIONS) when they have
  # any: a precompiled header is only used with the optimisation it was built with.
  if(TARVIK_TEST_PROGRAM_OPTIONS)
    add_library(tarvik_pch_test_programs OBJECT ${empty})
    target_link_libraries(tarvik_pch_test_programs PRIVATE Qt6::Widgets GTest::gtest)
    target_compile_options(tarvik_pch_test_programs PRIVATE ${TARVIK_TEST_PROGRAM_OPTIONS})
    target_precompile_headers(tarvik_pch_test_programs PRIVATE ${TARVIK_PCH_TESTS})
  endif()
  tarvik_targets_under(targets ${ARGN})
  foreach(t IN LISTS targets)
    if(t MATCHES "^tarvik_pch_")
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    get_target_property(imported ${t} IMPORTED)
    if(imported OR NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$")
      continue()
    endif()
    tarvik_link_closure(linked ${t})
    get_target_property(test_program ${t} TARVIK_TEST_PROGRAM)
    if(test_program AND TARVIK_TEST_PROGRAM_OPTIONS)
      target_precompile_headers(${t} REUSE_FROM tarvik_pch_test_programs)
    elseif("GTest::gtest" IN_LIST linked OR "GTest::GTest" IN_LIST linked)
      target_precompile_headers(${t} REUSE_FROM tarvik_pch_tests)
    elseif("Qt6::Widgets" IN_LIST linked)
      target_precompile_headers(${t} REUSE_FROM tarvik_pch_widgets)
    elseif("Qt6::Core" IN_LIST linked)
      target_precompile_headers(${t} REUSE_FROM tarvik_pch_core)
    else()
      continue()
    endif()
    # The meta-object code of a program (a test program's few classes, mostly none) is compiled
    # without: reading the precompiled headers costs more than its unit's own parse.
    get_target_property(automoc ${t} AUTOMOC)
    if(type STREQUAL "EXECUTABLE" AND automoc)
      get_target_property(binary_dir ${t} BINARY_DIR)
      set_source_files_properties("${binary_dir}/${t}_autogen/mocs_compilation.cpp" TARGET_DIRECTORY ${t}
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()
