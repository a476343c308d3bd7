# Debian's JUCE uses the system's codec and image libraries instead of its
# bundled copies; whatever links JUCE's audio formats or graphics links these.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KESTRA_JUCE_SYSTEM REQUIRED IMPORTED_TARGET
    flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib)
add_library(kestra_juce_system_libs INTERFACE)
target_link_libraries(kestra_juce_system_libs INTERFACE PkgConfig::KESTRA_JUCE_SYSTEM)
