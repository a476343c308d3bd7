# ccache as the compiler launcher when it is installed: JUCE builds are slow,
# and the cache keeps rebuilds and CI fast. CCACHE_BASEDIR lets separate
# checkouts of the project share cached objects.
find_program(KESTRA_CCACHE ccache)
if(KESTRA_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_C_COMPILER_LAUNCHER ${KESTRA_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${KESTRA_CCACHE})
endif()
