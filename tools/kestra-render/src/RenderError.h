#pragma once

#include <stdexcept>
#include <string>

// A failure the user has to fix, with the exit code the renderer ends with.
// The message is one line, printed as it is on stderr.
struct RenderError : std::runtime_error
{
    enum Code
    {
        usage = 2,      // bad option, unknown parameter or preset, value out of range
        input = 3,      // missing, unreadable or unsupported input, side chain or state file
        output = 4      // an output that cannot be written
    };

    RenderError (Code c, const std::string& message) : std::runtime_error (message), code (c) {}

    Code code;
};
