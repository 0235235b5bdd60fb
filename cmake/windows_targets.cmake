# The Windows artefacts: the plug-in OffHandHolster.asi and the game double's ScriptHookRDR2.dll.

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
enable_language(RC)
# windres through cmake/windres_relative.sh, which gives it the paths relative to the build
# folder: it passes them on through a shell that a quote in the checkout's path would break.
file(RELATIVE_PATH windres_relative ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}/cmake/windres_relative.sh)
set(CMAKE_RC_COMPILE_OBJECT
    "${windres_relative} <CMAKE_RC_COMPILER> -O coff <DEFINES> <INCLUDES> <FLAGS> <SOURCE> <OBJECT>")

# Static runtime: nothing but the host has to lie beside the plug-in in the game folder.
set(OFFHAND_STATIC_RUNTIME -static -static-libgcc -static-libstdc++)

# Import library of the script host, bound at load time to its decorated names.
# dlltool leaves empty temporary files behind; they go to a folder of the build and with it.
set(HOST_IMPORT_LIB ${CMAKE_BINARY_DIR}/libScriptHookRDR2.a)
set(HOST_IMPORT_TEMP ${CMAKE_BINARY_DIR}/dlltool-temp)
add_custom_command(
    OUTPUT ${HOST_IMPORT_LIB}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${HOST_IMPORT_TEMP}
    COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${HOST_IMPORT_TEMP}
            ${CMAKE_DLLTOOL} --input-def ${CMAKE_SOURCE_DIR}/src/host/ScriptHookRDR2.def
            --output-lib ${HOST_IMPORT_LIB}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${HOST_IMPORT_TEMP}
    DEPENDS ${CMAKE_SOURCE_DIR}/src/host/ScriptHookRDR2.def
    COMMENT "Import library of ScriptHookRDR2.dll"
    VERBATIM)
add_custom_target(host_import_lib DEPENDS ${HOST_IMPORT_LIB})

configure_file(src/host/version.rc.in ${CMAKE_BINARY_DIR}/version.rc @ONLY)

add_library(OffHandHolster MODULE ${OFFHAND_CORE_SOURCES} ${CMAKE_BINARY_DIR}/version.rc)
target_include_directories(OffHandHolster PRIVATE ${PROJECT_SOURCE_DIR})
set_target_properties(OffHandHolster PROPERTIES PREFIX "" SUFFIX ".asi")
add_dependencies(OffHandHolster host_import_lib)
target_link_libraries(OffHandHolster PRIVATE ${HOST_IMPORT_LIB})
set(OFFHAND_DLL_MAP ${CMAKE_BINARY_DIR}/OffHandHolster.map)
# No link time in the header: two builds of one commit give the same bytes (the post-link
# steps then write the checksum that those bytes give).
target_link_options(OffHandHolster PRIVATE ${OFFHAND_STATIC_RUNTIME} -Wl,--exclude-all-symbols -s
                    -Wl,--no-insert-timestamp -Wl,-Map=${OFFHAND_DLL_MAP},--cref)

# The plug-in alone builds with the win32 thread model of the same GCC: its runtime then
# uses Windows threads directly, and winpthreads, which would hook the game process from
# before DllMain on (a vectored exception handler, a callback on every thread start and
# exit), stays out. Nothing C++ crosses the DLL boundary, so the two models never meet.
find_program(OFFHAND_WIN32_CXX ${MINGW_TRIPLE}-g++-win32 REQUIRED)
execute_process(COMMAND ${OFFHAND_WIN32_CXX} -dumpversion OUTPUT_VARIABLE win32_version
                OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpversion OUTPUT_VARIABLE build_version
                OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE "-win32$" "" win32_version "${win32_version}")
string(REGEX REPLACE "-posix$" "" build_version "${build_version}")
if(NOT win32_version STREQUAL build_version)
    message(FATAL_ERROR "${OFFHAND_WIN32_CXX} is GCC ${win32_version}, the build's is ${build_version}")
endif()
set(win32_launcher ${CMAKE_SOURCE_DIR}/cmake/substitute_compiler.sh ${OFFHAND_WIN32_CXX})
set_target_properties(OffHandHolster PROPERTIES
    CXX_COMPILER_LAUNCHER "${win32_launcher}" CXX_LINKER_LAUNCHER "${win32_launcher}")

# The game double as the host DLL, exporting the host's six decorated names.
add_library(ScriptHookRDR2 SHARED ${GAME_DOUBLE_SOURCES} sim/ScriptHookRDR2.def)
target_include_directories(ScriptHookRDR2 PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(ScriptHookRDR2 PRIVATE SIM_BUILDING_DLL INTERFACE SIM_USING_DLL)
set_target_properties(ScriptHookRDR2 PROPERTIES PREFIX "")
target_link_libraries(ScriptHookRDR2 PRIVATE recording_format)
target_link_options(ScriptHookRDR2 PRIVATE ${OFFHAND_STATIC_RUNTIME})

# GNU ld writes an export directory even when nothing is exported, and the runtime brings a
# TLS directory whose callbacks would run on every thread of the game; the plug-in carries
# neither (the second step fails the build if anything in the DLL needs native TLS).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(TARGET OffHandHolster POST_BUILD
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/drop_empty_export_directory.py
            $<TARGET_FILE:OffHandHolster>
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/drop_tls_directory.py
            $<TARGET_FILE:OffHandHolster> ${OFFHAND_DLL_MAP}
    BYPRODUCTS ${OFFHAND_DLL_MAP}
    VERBATIM)

# The release package, unpacked by players into the game folder. Its contents, each entry
# NAME=SOURCE with NAME its path in the zip: text files come in as their bytes with Windows
# line ends, other files as they are. So that nothing of another mod is overwritten, every
# file's path carries the plug-in's name, and so does every folder but Tandrel, whose name the
# state file's path fixes. No folder is empty: tools that skip empty folders would drop it, so
# Tandrel holds a note of what it is for (never donotedit.dat: an update keeps the player's).
# check_release_package.sh checks the zip against this list (package-contents.txt).
set(PACKAGE_FILES OffHandHolster.asi=$<TARGET_FILE:OffHandHolster>
    OffHandHolster-diagnostics/OffHandHolster-recorder.asi=$<TARGET_FILE:OffHandHolster-recorder>)
# The plug-in's own folder, by the name that the plug-in's header gives it.
set(state_file_header ${CMAKE_SOURCE_DIR}/src/persistence/holster_state_file.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${state_file_header})
file(STRINGS ${state_file_header} state_folder REGEX "holsterStateFolder = \"[^\"]+\"")
string(REGEX REPLACE ".*holsterStateFolder = \"([^\"]+)\".*" "\\1" state_folder "${state_folder}")
if(NOT state_folder MATCHES "^[A-Za-z0-9_-]+$")
    message(FATAL_ERROR "no holsterStateFolder in ${state_file_header}")
endif()
set(PACKAGE_TEXT_FILES
    OffHandHolster-README.txt=${CMAKE_SOURCE_DIR}/packaging/OffHandHolster-README.txt
    OffHandHolster-CHANGELOG.txt=${CMAKE_SOURCE_DIR}/packaging/OffHandHolster-CHANGELOG.txt
    OffHandHolster-LICENSE.txt=${CMAKE_SOURCE_DIR}/LICENSE
    ${state_folder}/OffHandHolster-Tandrel-README.txt=${CMAKE_SOURCE_DIR}/packaging/OffHandHolster-Tandrel-README.txt
    OffHandHolster-diagnostics/OffHandHolster-recorder-README.txt=${CMAKE_SOURCE_DIR}/packaging/OffHandHolster-recorder-README.txt)

# Named by the build's name: a build between releases is VERSION-dev (CMakeLists.txt).
set(PACKAGE_NAME OffHandHolster-${OFFHAND_VERSION}-win64)
set(PACKAGE_ZIP ${CMAKE_BINARY_DIR}/${PACKAGE_NAME}.zip)
set(PACKAGE_STAGE ${CMAKE_BINARY_DIR}/package)
set(package_steps COMMAND ${CMAKE_COMMAND} -E rm -rf ${PACKAGE_STAGE})
set(package_sources ${CMAKE_SOURCE_DIR}/cmake/copy_text_crlf.cmake)  # the zip's DEPENDS
set(package_contents)
foreach(list FILES TEXT_FILES)
    foreach(entry IN LISTS PACKAGE_${list})
        string(REGEX REPLACE "=.*" "" name "${entry}")
        string(REGEX REPLACE "^[^=]*=" "" source "${entry}")
        get_filename_component(folder ${PACKAGE_STAGE}/${name} DIRECTORY)
        list(APPEND package_steps COMMAND ${CMAKE_COMMAND} -E make_directory ${folder})
        list(APPEND package_sources ${source})
        if(list STREQUAL TEXT_FILES)
            set(kind text)
            list(APPEND package_steps
                 COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DTARGET=${PACKAGE_STAGE}/${name}
                         -P ${CMAKE_SOURCE_DIR}/cmake/copy_text_crlf.cmake)
        else()
            set(kind file)
            list(APPEND package_steps
                 COMMAND ${CMAKE_COMMAND} -E copy ${source} ${PACKAGE_STAGE}/${name})
        endif()
        string(APPEND package_contents "${kind}\t${name}\t${source}\n")
    endforeach()
endforeach()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/package-contents.txt CONTENT "${package_contents}")
# The commit's date, looked at on every build and rewritten only when it changes.
set(PACKAGE_DATE ${CMAKE_BINARY_DIR}/package-date.txt)
add_custom_target(package_date
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/reproducible_zip.py --date
            ${CMAKE_SOURCE_DIR} ${PACKAGE_DATE}
    BYPRODUCTS ${PACKAGE_DATE}
    VERBATIM)
add_custom_command(
    OUTPUT ${PACKAGE_ZIP}
    ${package_steps}
    # The whole stage, dated from the commit, so that two builds of it give the same bytes.
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/reproducible_zip.py ${PACKAGE_ZIP}
            ${PACKAGE_STAGE} ${PACKAGE_DATE}
    DEPENDS OffHandHolster OffHandHolster-recorder ${package_sources} ${CMAKE_SOURCE_DIR}/tools/reproducible_zip.py
            ${PACKAGE_DATE}
    COMMENT "Release package ${PACKAGE_NAME}.zip"
    VERBATIM)
add_custom_target(release_package ALL DEPENDS ${PACKAGE_ZIP})
add_dependencies(release_package package_date)
file(WRITE ${CMAKE_BINARY_DIR}/package-name.txt ${PACKAGE_NAME}.zip)
