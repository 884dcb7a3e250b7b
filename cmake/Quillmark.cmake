# Build conventions shared by every folder.

# qm_sources(<var> <dir>): the .cpp files of one folder (not its sub-folders), with its
# headers, so that moc sees a new Q_OBJECT header without a fresh configure.
function(qm_sources var dir)
    file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(srcs)
        file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
        list(APPEND srcs ${headers})
    endif()
    set(${var} ${srcs} PARENT_SCOPE)
endfunction()

# qm_version_note(<target> [VERSION a.b.c.d]): embeds the four-part file version as an
# ELF note (owner "Quillmark", type 1, the version text with its NUL) in a program or
# shared library. TToolKit::GetFileVersion reads it back.
function(qm_version_note target)
    cmake_parse_arguments(ARG "" "VERSION" "" ${ARGN})
    if(NOT ARG_VERSION)
        set(ARG_VERSION ${PROJECT_VERSION})
    endif()
    set(QM_NOTE_VERSION ${ARG_VERSION})
    string(LENGTH "${ARG_VERSION}" len)
    math(EXPR QM_NOTE_DESC_SIZE "((${len} + 1 + 3) / 4) * 4")
    set(out ${CMAKE_BINARY_DIR}/version_notes/${target}_version_note.c)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/version_note.c.in ${out} @ONLY)
    target_sources(${target} PRIVATE ${out})
endfunction()

# qm_add_test(<name> SOURCES ... LIBS ... [GUI] [LABELS ...]): a GoogleTest executable.
# GUI tests get a QApplication (offscreen), the others a QCoreApplication.
function(qm_add_test name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE qm_test_main_gui)
    else()
        target_link_libraries(${name} PRIVATE qm_test_main_core)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        # One value per property: discovery passes the properties on as a flat list, so a
        # list value (two ENVIRONMENT entries) would swallow the keys after it.
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                   ENVIRONMENT_MODIFICATION "QM_SOURCE_DIR=set:${CMAKE_SOURCE_DIR}"
                   LABELS "${ARG_LABELS}")
endfunction()

# qm_add_fuzz_target(<name> SOURCE <file> CORPUS <dir> LIBS ...): the file defines
# LLVMFuzzerTestOneInput. The normal build makes a replay program that runs every
# corpus file once as a test; with QM_FUZZ=ON under clang it also builds the fuzzer.
function(qm_add_fuzz_target name)
    cmake_parse_arguments(ARG "" "SOURCE;CORPUS" "LIBS" ${ARGN})
    add_executable(${name}_replay ${ARG_SOURCE} ${CMAKE_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
    set_target_properties(${name}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name}_replay PRIVATE ${ARG_LIBS})
    add_test(NAME fuzz_replay.${name} COMMAND ${name}_replay ${ARG_CORPUS})
    if(QM_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        add_executable(${name} ${ARG_SOURCE})
        set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
        target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    endif()
endfunction()

# qm_add_bench(<name> SOURCES ... LIBS ...): a Google Benchmark program in build/bench.
function(qm_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# qm_folder_library(<target> <dir> [QT ...] [LIBS ...]): the static library of one source
# folder. A folder without sources yet gives an interface library, so that targets above
# it link the same way before and after the folder fills.
function(qm_folder_library target dir)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    qm_sources(srcs ${dir})
    if(srcs)
        add_library(${target} STATIC ${srcs})
        target_include_directories(${target} PUBLIC ${dir})
        target_link_libraries(${target} PUBLIC ${ARG_LIBS})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${dir})
        target_link_libraries(${target} INTERFACE ${ARG_LIBS})
    endif()
endfunction()

# qm_add_folder_tests(<name> LIBS ... [GUI] [LABELS ...]): one test program from every
# *_test.cpp of the calling folder.
function(qm_add_folder_tests name)
    cmake_parse_arguments(ARG "GUI" "" "LIBS;LABELS" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    if(NOT srcs)
        return()
    endif()
    if(ARG_GUI)
        qm_add_test(${name} SOURCES ${srcs} LIBS ${ARG_LIBS} GUI LABELS ${ARG_LABELS})
    else()
        qm_add_test(${name} SOURCES ${srcs} LIBS ${ARG_LIBS} LABELS ${ARG_LABELS})
    endif()
endfunction()

# Adds every sub-folder of the calling folder that has a CMakeLists.txt.
macro(qm_add_subfolders)
    file(GLOB _qm_subdirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
    foreach(_qm_sub ${_qm_subdirs})
        if(IS_DIRECTORY ${_qm_sub} AND EXISTS ${_qm_sub}/CMakeLists.txt)
            add_subdirectory(${_qm_sub})
        endif()
    endforeach()
endmacro()
