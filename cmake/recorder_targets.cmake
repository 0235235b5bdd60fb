# The recorder build: the same plug-in, with a recording layer at the host boundary
# (src/recorder/recorder.h). Its link sends the plug-in's calls of the functions below to
# src/recorder/recorder_hooks.cpp (GNU ld --wrap), which passes each on unchanged; the plug-in's
# own sources are compiled as for the plain DLL, which has none of this. This list is the only
# one: each NAME=SYMBOL gives the link its --wrap=SYMBOL and the hooks OFFHAND_WRAPPED_NAME, the
# symbol they define as __wrap_SYMBOL and call as __real_SYMBOL. A hook without its entry does not
# compile; an entry without its hook, or a function renamed or given other parameters (its
# mangled name changes), does not link.
if(WIN32)
    set(recorder_wait _Z10scriptWaitm)  # DWORD is unsigned long there
else()
    set(recorder_wait _Z10scriptWaitj)
endif()
set(OFFHAND_RECORDER_WRAPPED
    SCRIPT_REGISTER=_Z14scriptRegisterP11HINSTANCE__PFvvE
    SCRIPT_UNREGISTER=_Z16scriptUnregisterP11HINSTANCE__
    SCRIPT_WAIT=${recorder_wait}
    NATIVE_INIT=_Z10nativeInity
    NATIVE_PUSH=_Z12nativePush64y
    NATIVE_CALL=_Z10nativeCallv
    RUN_CONTROLLER=_ZN7offhand20runHolsterControllerEv
    LOAD_STATE=_ZN7offhand16loadHolsterStateERNS_12HolsterStateE
    READ_STATE=_ZN7offhand26readHolsterStateIfReadableERNS_12HolsterStateE
    SAVE_STATE=_ZN7offhand16saveHolsterStateENS_4HashEbb
    PARSE_STATE=_ZN7offhand17parseHolsterStateERSiRNS_12HolsterStateE)
set(OFFHAND_RECORDER_LINK "")
set(OFFHAND_RECORDER_HOOK_NAMES "")
foreach(wrapped IN LISTS OFFHAND_RECORDER_WRAPPED)
    string(REGEX MATCH "^([A-Z_]+)=(.+)$" matched "${wrapped}")
    list(APPEND OFFHAND_RECORDER_LINK "-Wl,--wrap=${CMAKE_MATCH_2}")
    list(APPEND OFFHAND_RECORDER_HOOK_NAMES "OFFHAND_WRAPPED_${CMAKE_MATCH_1}=\"${CMAKE_MATCH_2}\"")
endforeach()
set(OFFHAND_RECORDER_SOURCES src/recorder/recorder.cpp src/recorder/recorder_hooks.cpp
    src/platform/recording_name.cpp)
if(WIN32)
    list(APPEND OFFHAND_RECORDER_SOURCES src/platform/recording_file_win32.cpp
         src/platform/plain_plugin_win32.cpp src/platform/recorder_claim_win32.cpp)
else()
    list(APPEND OFFHAND_RECORDER_SOURCES src/platform/recording_file_posix.cpp
         src/platform/plain_plugin_posix.cpp src/platform/recorder_claim_posix.cpp)
endif()

# The recording layer for programs that link the plug-in in: linking this object library
# makes the program's plug-in a recorder.
add_library(offhand_recorder OBJECT ${OFFHAND_RECORDER_SOURCES})
target_include_directories(offhand_recorder PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(offhand_recorder PRIVATE OFFHAND_VERSION="${OFFHAND_VERSION}"
                           ${OFFHAND_RECORDER_HOOK_NAMES})
target_link_libraries(offhand_recorder PUBLIC recording_format)
target_link_options(offhand_recorder INTERFACE ${OFFHAND_RECORDER_LINK})

if(NOT WIN32)
    return()
endif()

# OffHandHolster-recorder.asi: as OffHandHolster.asi (see windows_targets.cmake), with the
# recording layer and a version resource that names it.
file(READ ${CMAKE_BINARY_DIR}/version.rc recorder_rc)
string(REPLACE "\"OffHandHolster.asi\"" "\"OffHandHolster-recorder.asi\"" recorder_rc "${recorder_rc}")
string(REPLACE "\"OffHandHolster\"" "\"OffHandHolster-recorder\"" recorder_rc "${recorder_rc}")
string(REPLACE "Off-Hand Holster: " "Off-Hand Holster, recorder build: " recorder_rc "${recorder_rc}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/version-recorder.rc CONTENT "${recorder_rc}")

add_library(OffHandHolster-recorder MODULE ${OFFHAND_CORE_SOURCES} ${OFFHAND_RECORDER_SOURCES}
            src/recorder/recording_format.cpp src/recorder/quoted_text.cpp
            ${CMAKE_BINARY_DIR}/version-recorder.rc)
target_include_directories(OffHandHolster-recorder PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(OffHandHolster-recorder PRIVATE OFFHAND_VERSION="${OFFHAND_VERSION}"
                           ${OFFHAND_RECORDER_HOOK_NAMES})
set_target_properties(OffHandHolster-recorder PROPERTIES PREFIX "" SUFFIX ".asi"
    CXX_COMPILER_LAUNCHER "${win32_launcher}" CXX_LINKER_LAUNCHER "${win32_launcher}")
add_dependencies(OffHandHolster-recorder host_import_lib)
target_link_libraries(OffHandHolster-recorder PRIVATE ${HOST_IMPORT_LIB})
set(OFFHAND_RECORDER_MAP ${CMAKE_BINARY_DIR}/OffHandHolster-recorder.map)
target_link_options(OffHandHolster-recorder PRIVATE ${OFFHAND_STATIC_RUNTIME}
                    -Wl,--exclude-all-symbols -s -Wl,--no-insert-timestamp
                    -Wl,-Map=${OFFHAND_RECORDER_MAP},--cref
                    ${OFFHAND_RECORDER_LINK})
add_custom_command(TARGET OffHandHolster-recorder POST_BUILD
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/drop_empty_export_directory.py
            $<TARGET_FILE:OffHandHolster-recorder>
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/drop_tls_directory.py
            $<TARGET_FILE:OffHandHolster-recorder> ${OFFHAND_RECORDER_MAP}
    BYPRODUCTS ${OFFHAND_RECORDER_MAP}
    VERBATIM)
