#pragma once

#include "Options.h"

#include <ostream>

// Carries out one command: lists, or renders the input (or the demo) into
// the output with the summary, report and state asked for. Throws
// RenderError; writes no output file unless the whole render succeeded.
void runJob (const Options& options, std::ostream& out);
