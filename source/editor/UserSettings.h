#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The editor's per-user settings file: the size a user last chose, for
// editors of projects that have none yet.
//
// On Linux the file lives where the desktop keeps configuration,
// $XDG_CONFIG_HOME/VANTO/Kestra/Kestra.settings (~/.config when the variable
// is unset or not an absolute path); elsewhere where PropertiesFile puts it
// by default. Earlier versions wrote ~/VANTO/RivuradEZER.settings on Linux:
// while the new file does not exist yet, the size stored there is carried
// over into it once, and the old file (with its folder, when that is left
// empty) is removed, so that nothing stays behind in the home folder.
//
// Threads: message thread only (the editor's constructor and destructor).
namespace user_settings
{
// The options the file is opened with (names, format, saving).
juce::PropertiesFile::Options options();

// Where the file lives.
juce::File file();

// Where earlier versions kept it on Linux (an invalid file elsewhere).
juce::File legacyFile();

// The stored size in percent, or fallback when the file has none. Moves a
// legacy file's size into the new file first, when there is no new file.
int preferredSize (int fallback);

// Stores the size; the file is written before this returns. Failure to
// write is ignored: the size then falls back to the default next time.
void setPreferredSize (int percent);
} // namespace user_settings
