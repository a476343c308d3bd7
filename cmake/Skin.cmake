# The skin images, compiled into the plug-in's shared code as the resource
# namespace OcSkin, in the order the editor lists them. The images are drawn
# by tools/skin-gen (target kestra_skin) and committed.
set(KESTRA_SKIN_IMAGES
    ${CMAKE_SOURCE_DIR}/resources/knob.png
    ${CMAKE_SOURCE_DIR}/resources/cap.png
    ${CMAKE_SOURCE_DIR}/resources/plate.png
    ${CMAKE_SOURCE_DIR}/resources/vanto_logo.png
    ${CMAKE_SOURCE_DIR}/resources/bg_tessel.png
    ${CMAKE_SOURCE_DIR}/resources/ts_knob_base.png
    ${CMAKE_SOURCE_DIR}/resources/ts_knob_ring.png)
juce_add_binary_data(kestra_skin_data
    NAMESPACE OcSkin
    HEADER_NAME OcSkin.h
    SOURCES ${KESTRA_SKIN_IMAGES})
# JUCE regenerates the data only when its list of files changes; a changed
# image re-runs the configuration, which rewrites that list.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KESTRA_SKIN_IMAGES})
target_link_libraries(Kestra PUBLIC kestra_skin_data)
