# Finishes the LV2 bundle that JUCE's helper writes (run with cmake -P after
# it, on every build of the LV2 target; running it again changes nothing):
#
# - The UI's resizing feature is repeated in manifest.ttl. JUCE states it only
#   in ui.ttl, which hosts such as jalv and Ardour never read for a UI, so
#   they took the window for one the user resizes, kept it at its largest size
#   and fitted the plug-in to it again whenever the editor asked for a smaller
#   size.
# - The maintainer's e-mail is a mailto: address, or left out when there is
#   none (JUCE writes an empty or bare one), and the plug-in names its homepage
#   and its license (JUCE writes neither).
#
#   cmake -DBUNDLE=<dir> -DHOMEPAGE=<url> -DLICENSE=<url> -P Lv2Bundle.cmake
foreach(var BUNDLE HOMEPAGE LICENSE)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        message(FATAL_ERROR "Lv2Bundle.cmake needs -D${var}=...")
    endif()
endforeach()

set(manifest "${BUNDLE}/manifest.ttl")
set(dsp "${BUNDLE}/dsp.ttl")
set(ui "${BUNDLE}/ui.ttl")

function(rewrite file old new)
    if(NOT old STREQUAL new)
        file(WRITE "${file}" "${new}")
    endif()
endfunction()

# The UI block of the manifest: "<...:UI>\n\ta ui:X11UI ;\n\tlv2:binary <...> ;"
if(EXISTS "${ui}")
    file(READ "${ui}" ui_text)
    file(READ "${manifest}" manifest_text)
    set(text "${manifest_text}")
    string(REGEX MATCH "lv2:optionalFeature[^;.]*" ui_optional "${ui_text}")
    foreach(feature noUserResize fixedSize)
        if(ui_optional MATCHES "ui:${feature}" AND NOT text MATCHES "lv2:optionalFeature ui:${feature}")
            string(REGEX REPLACE "(\ta ui:X11UI ;\n)" "\\1\tlv2:optionalFeature ui:${feature} ;\n" text "${text}")
            if(NOT text MATCHES "lv2:optionalFeature ui:${feature}")
                message(FATAL_ERROR "${manifest} has no UI block in the form this script knows")
            endif()
        endif()
    endforeach()
    rewrite("${manifest}" "${manifest_text}" "${text}")
endif()

file(READ "${dsp}" dsp_text)
set(text "${dsp_text}")
string(REGEX REPLACE "[\t ]*foaf:mbox <> ;\n" "" text "${text}")
string(REGEX REPLACE "foaf:mbox <([^>:]+@[^>]+)>" "foaf:mbox <mailto:\\1>" text "${text}")
if(NOT text MATCHES "doap:homepage")
    string(REGEX REPLACE "(\tdoap:description [^\n]*\n)" "\\1\tdoap:homepage <${HOMEPAGE}> ;\n" text "${text}")
endif()
if(NOT text MATCHES "doap:license")
    string(REGEX REPLACE "(\tdoap:homepage [^\n]*\n)" "\\1\tdoap:license <${LICENSE}> ;\n" text "${text}")
    if(NOT text MATCHES "doap:license")
        message(FATAL_ERROR "${dsp} has no plug-in description in the form this script knows")
    endif()
endif()
rewrite("${dsp}" "${dsp_text}" "${text}")
