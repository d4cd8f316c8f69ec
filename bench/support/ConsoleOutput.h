// How the benchmark programs write their console table: colours only on a terminal, so that a
// log file or a pipe gets plain text.
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace bench {

inline benchmark::ConsoleReporter::OutputOptions consoleOptions()
{
    return isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults : benchmark::ConsoleReporter::OO_Tabular;
}

} // namespace bench
