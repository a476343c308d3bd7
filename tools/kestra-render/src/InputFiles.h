#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Opens an audio file for reading (any format the manager knows), mono or
// stereo. Throws RenderError with one line that names the file and the fault.
std::unique_ptr<juce::AudioFormatReader> openAudioFile (juce::AudioFormatManager& formats,
                                                        const juce::File& file,
                                                        const juce::String& role);
