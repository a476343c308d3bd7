# kestra-presets writes the factory presets for hosts from the plug-in's own
# preset table and state. It is built with the plug-in, whose build runs it:
# the LV2 bundle gets its presets each time the wrapper's helper has written
# the bundle's manifest, and the VST3 preset files are rewritten whenever the
# tool (and so the preset table or the state it saves) changes.
add_executable(kestra-presets
    ${CMAKE_CURRENT_LIST_DIR}/main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FactoryStates.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Lv2Presets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Vst3Presets.cpp)
kestra_link_plugin_code(kestra-presets)
target_compile_options(kestra-presets PRIVATE -Wall -Wextra)

set(KESTRA_PRESETS_DIR ${CMAKE_BINARY_DIR}/presets)
set(KESTRA_VST3_PRESETS_DIR ${KESTRA_PRESETS_DIR}/vst3)
set(KESTRA_PRESETS_REFERENCE ${KESTRA_PRESETS_DIR}/reference.xml)

if(TARGET Kestra_LV2)
    add_dependencies(Kestra_LV2 kestra-presets)
    # A new tool relinks the bundle's binary, which reruns both helpers.
    set_property(TARGET Kestra_LV2 APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:kestra-presets>)
    add_custom_command(TARGET Kestra_LV2 POST_BUILD
        COMMAND kestra-presets --lv2 "$<TARGET_FILE_DIR:Kestra_LV2>"
        VERBATIM)
endif()

add_custom_command(
    OUTPUT ${KESTRA_PRESETS_REFERENCE}
    COMMAND kestra-presets --vst3 ${KESTRA_VST3_PRESETS_DIR} --reference ${KESTRA_PRESETS_REFERENCE}
    DEPENDS kestra-presets
    COMMENT "Writing the factory presets for VST3 hosts"
    VERBATIM)
add_custom_target(kestra_presets ALL DEPENDS ${KESTRA_PRESETS_REFERENCE})
