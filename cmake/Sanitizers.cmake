# kestra_sanitize(target): applies the sanitizers chosen by KESTRA_SANITIZE.
function(kestra_sanitize target)
    if(KESTRA_SANITIZE)
        string(REPLACE ";" "," _list "${KESTRA_SANITIZE}")
        target_compile_options(${target} PUBLIC -fsanitize=${_list} -fno-omit-frame-pointer -fno-sanitize-recover=all)
        target_link_options(${target} PUBLIC -fsanitize=${_list})
    endif()
endfunction()

# The sanitizer builds carry debug information for their reports. Paths in it
# (and in __FILE__) are written relative to the checkout, so that the objects
# of one clone are the objects of any other: with ccache's hash_dir off
# (CCACHE_NOHASHDIR, set by scripts/test.sh) a fresh clone takes them from the
# cache instead of compiling JUCE again.
if(KESTRA_SANITIZE)
    add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.)
endif()
