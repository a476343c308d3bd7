/*
 * Registers the equaliser's group of parameters from the parameter table.
 */
#include "plugin/TesselParams.h"

namespace tsst
{
void addParams (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    params::addGroup (layout, params::Group::tessel);
}
} // namespace tsst
