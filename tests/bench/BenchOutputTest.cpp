// Each benchmark program, run briefly into a file: its ratio table is there, colour codes are not.
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include <sys/wait.h>

namespace {

// Runs benchmark programs through the shell with their output sent to a file, then searches that
// file. Each case pairs a program with a filter that keeps the run short and a pattern for one
// line of its ratio table. The files go into a temporary directory, one per program.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(BenchOutputTest, EveryProgramPrintsItsRatiosAsPlainTextIntoAFile)
{
    struct Case {
        const char* program;
        const char* filter; // a few quick pairs
        const char* ratioLine;
    } cases[] = {
        {"bench_engine_render", ".", R"(\nratio +[0-9.]+x\n)"},
        {"bench_gif", ".", R"(\n100x320x240 +[0-9.]+ +[0-9.]+ +[0-9.]+x)"},
        {"bench_geometry", "orderRects/.*/20$|findPath/.*/open/24$", R"(\n +20 boxes: .* ratio [0-9.]+x\n)"},
        {"bench_protocol", "Role30", R"(\nRole30/Decode +[0-9]+ +[0-9]+ +[0-9.]+x)"},
    };
    testing_support::TempDirectory temp;
    for (const Case& c : cases) {
        const std::string out = temp / (std::string(c.program) + ".txt");
        // The single quotes keep the shell from acting on the bars, stars and dollar signs in the
        // filters.
        const std::string command = std::string("'" LUMICOT_BINARY_DIR "/bin/") + c.program +
                                    "' --benchmark_min_time=0.01 '--benchmark_filter=" + c.filter + "' > '" + out +
                                    "' 2> /dev/null";
        int status = std::system(command.c_str());
        // WIFEXITED comes first because the exit status means something only for a process that
        // ended by itself.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        const std::string text = readFile(out);
        // The escape byte 0x1B begins every terminal colour sequence.
        EXPECT_EQ(text.find('\x1b'), std::string::npos) << c.program << " wrote colour codes into a file";
        EXPECT_TRUE(std::regex_search(text, std::regex(c.ratioLine))) << c.program << ":\n" << text;
    }
}

} // namespace
