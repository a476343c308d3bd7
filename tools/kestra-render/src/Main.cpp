#include "InterruptCleanup.h"
#include "Options.h"
#include "RenderError.h"
#include "RenderJob.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    // The processor needs JUCE's message manager (parameter listeners and
    // async updates), as it has inside a host.
    juce::ScopedJuceInitialiser_GUI juce;
    interruptcleanup::install();

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        runJob (parseOptions (args), std::cout);
        return 0;
    }
    catch (const RenderError& e)
    {
        std::cerr << "kestra-render: " << e.what() << std::endl;
        return e.code;
    }
    catch (const std::exception& e)
    {
        std::cerr << "kestra-render: " << e.what() << std::endl;
        return 1;
    }
}
