# kestra_sanitize(target): applies the sanitizers chosen by KESTRA_SANITIZE.
function(kestra_sanitize target)
    if(KESTRA_SANITIZE)
        string(REPLACE ";" "," _list "${KESTRA_SANITIZE}")
        target_compile_options(${target} PUBLIC -fsanitize=${_list} -fno-omit-frame-pointer -fno-sanitize-recover=all)
        target_link_options(${target} PUBLIC -fsanitize=${_list})
    endif()
endfunction()
