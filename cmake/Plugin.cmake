# The plug-in: JUCE from Debian's juce-modules-source (7.0.5).
find_package(JUCE 7.0.5 CONFIG REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/JuceSystemLibs.cmake)

set(KESTRA_LV2_URI "https://vanto.audio/plugins/kestra")
set(KESTRA_HOMEPAGE "https://vanto.audio")
# GPL-3.0-or-later (the LICENSE file), in the DOAP form LV2 hosts and tools
# recognise; the version is the LICENSE file's.
set(KESTRA_LICENSE_URI "http://usefulinc.com/doap/licenses/gpl")

if(NOT KESTRA_WITH_PLUGIN)
    # Only the shared code is built, for the fuzzer; JUCE wants one format
    # declared, whose wrapper is then left out of the build below.
    set(KESTRA_FORMATS VST3)
elseif(APPLE)
    set(KESTRA_FORMATS AU VST3 Standalone)
else()
    set(KESTRA_FORMATS VST3 LV2 Standalone)
endif()

juce_add_plugin(Kestra
    PRODUCT_NAME "KESTRA"
    COMPANY_NAME "VANTO"
    COMPANY_WEBSITE "${KESTRA_HOMEPAGE}"
    BUNDLE_ID "audio.vanto.kestra"
    PLUGIN_MANUFACTURER_CODE Vnto
    PLUGIN_CODE Kstr
    DESCRIPTION "Optical leveling amplifier"
    VERSION ${PROJECT_VERSION}
    FORMATS ${KESTRA_FORMATS}
    LV2URI ${KESTRA_LV2_URI}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_CATEGORIES Fx Dynamics
    AU_MAIN_TYPE kAudioUnitType_Effect)

if(NOT KESTRA_WITH_PLUGIN)
    set_target_properties(Kestra_VST3 PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()

# The processor (source/plugin) and the editor (source/editor), every subfolder
# included.
file(GLOB_RECURSE KESTRA_PLUGIN_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/source/plugin/*.cpp
    ${CMAKE_SOURCE_DIR}/source/plugin/*.h
    ${CMAKE_SOURCE_DIR}/source/editor/*.cpp
    ${CMAKE_SOURCE_DIR}/source/editor/*.h)
target_sources(Kestra PRIVATE ${KESTRA_PLUGIN_SOURCES})
target_include_directories(Kestra PUBLIC ${CMAKE_SOURCE_DIR}/source)

# The project's warning flags apply to its own files only; JUCE's modules,
# compiled into the same target, keep their authors' settings. JUCE's headers
# are system headers for everything that links the plug-in's code, so that
# their warnings (GCC 12's false dangling-pointer report from the listener
# list among them) do not bury ours.
set_source_files_properties(${KESTRA_PLUGIN_SOURCES} PROPERTIES
    COMPILE_OPTIONS "$<TARGET_PROPERTY:juce_recommended_warning_flags,INTERFACE_COMPILE_OPTIONS>")
get_target_property(KESTRA_JUCE_MODULE_DIRS juce::juce_core INTERFACE_INCLUDE_DIRECTORIES)
target_include_directories(Kestra SYSTEM PUBLIC ${KESTRA_JUCE_MODULE_DIRS})

# JUCE's settings header would replace the LV2 URI by the bare product name,
# which no host can load, so the full URI is defined here for every target.
target_compile_definitions(Kestra
    PUBLIC
        "JucePlugin_LV2URI=\"${KESTRA_LV2_URI}\""
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_MODAL_LOOPS_PERMITTED=1)

# JUCE's modules are compiled once per build configuration, here, and every
# test and tool links them from here. The host tests load the built binaries
# through JUCE's VST3 and LV2 hosting, so the one copy includes it.
if(BUILD_TESTING AND KESTRA_WITH_PLUGIN AND KESTRA_WITH_HOST_TESTS)
    target_compile_definitions(Kestra PUBLIC JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=1)
endif()

# The JUCE modules are compiled into the plug-in's shared code once; the
# wrappers, tests and tools link that code and see the same headers and
# settings through kestra_link_plugin_code.
target_link_libraries(Kestra
    PUBLIC
        kestra_core
        kestra_juce_system_libs
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_dsp
        juce::juce_recommended_config_flags)

include(${CMAKE_CURRENT_LIST_DIR}/Skin.cmake)

# Under the sanitizers the plug-in's code (JUCE included) is instrumented too,
# and for the fuzzer it also reports coverage.
kestra_sanitize(Kestra)
if(KESTRA_WITH_FUZZ)
    target_compile_options(Kestra PRIVATE -fsanitize=fuzzer-no-link)
endif()

function(kestra_link_plugin_code target)
    target_link_libraries(${target} PRIVATE Kestra)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Kestra,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Kestra,COMPILE_DEFINITIONS>)
endfunction()

# The Standalone is a JACK client (named after the plug-in) as well as an ALSA
# application. JACK support lives in JUCE's audio-device module alone, so it
# is switched on for that one source file; JACK itself is loaded at run time.
if(TARGET Kestra_Standalone)
    get_target_property(kestra_device_sources juce::juce_audio_devices INTERFACE_SOURCES)
    foreach(source IN LISTS kestra_device_sources)
        if(source MATCHES "juce_audio_devices/juce_audio_devices\\.cpp$")
            set_property(SOURCE ${source} APPEND PROPERTY COMPILE_DEFINITIONS
                JUCE_JACK=1 "JUCE_JACK_CLIENT_NAME=\"KESTRA\"")
        endif()
    endforeach()
endif()

# The LV2 bundle as JUCE's helper writes it, finished for hosts (the UI's
# resizing where they read it, the maintainer's metadata, the license);
# before the presets are added to it.
if(TARGET Kestra_LV2)
    add_custom_command(TARGET Kestra_LV2 POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DBUNDLE=$<TARGET_FILE_DIR:Kestra_LV2> -DHOMEPAGE=${KESTRA_HOMEPAGE}
                -DLICENSE=${KESTRA_LICENSE_URI}
                -P ${CMAKE_CURRENT_LIST_DIR}/Lv2Bundle.cmake
        VERBATIM)
    # A changed step finishes an existing build's bundle again.
    set_property(TARGET Kestra_LV2 APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/Lv2Bundle.cmake)
endif()

# The factory presets for hosts' own preset browsers (LV2 bundle, VST3 files).
if(KESTRA_WITH_PLUGIN)
    include(${CMAKE_SOURCE_DIR}/tools/kestra-presets/Presets.cmake)
endif()
