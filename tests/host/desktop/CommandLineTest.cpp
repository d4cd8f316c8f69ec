// lumicot-game's arguments: every option of the usage, and nothing else.
#include "host/desktop/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds argument lists to CommandLine::parse and checks the fields it fills in or the message it
// refuses with. The parse helper adds the program name and returns the verdict, the options and
// the error text as one value, so each case stands alone. Accepted options are also looked up in
// the usage text, which ties the two together.
struct Parsed {
    bool ok;
    host::CommandLine line;
    std::string error;
};

Parsed parse(std::vector<const char*> args)
{
    // The first argument is the program name by convention, so the options have to start at index
    // 1.
    args.insert(args.begin(), "lumicot-game");
    Parsed parsed{false, {}, {}};
    // The cast only suits the main-style signature: the strings are literals and must not be
    // written to. No null pointer follows the last argument, so the parser has to go by the count.
    parsed.ok = host::CommandLine::parse(int(args.size()), const_cast<char**>(args.data()), parsed.line, &parsed.error);
    return parsed;
}

TEST(CommandLineTest, TakesEveryOptionOfTheUsage)
{
    Parsed p = parse({"--visitor", "--headless", "--script", "s.txt", "--shots", "out", "--data-dir", "/tmp/d",
                      "--frames", "10", "--seconds", "2.5", "--fixed-dt", "--seed", "4294967295",
                      "--audio-log", "audio.log"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.line.visitor);
    EXPECT_FALSE(p.line.help);
    EXPECT_TRUE(p.line.run.headless);
    EXPECT_EQ(p.line.run.scriptFile, "s.txt");
    EXPECT_EQ(p.line.run.frameLimit, 10);
    EXPECT_TRUE(p.line.run.rest.empty());
    // 4294967295 is the largest 32-bit unsigned value; the refusal cases try 4294967296, one more.
    EXPECT_EQ(p.line.seed, 4294967295u);
    EXPECT_EQ(p.line.run.audioLogFile, "audio.log");

    Parsed plain = parse({});
    ASSERT_TRUE(plain.ok);
    // A seed not given is distinct from a seed of 0, hence the optional.
    EXPECT_FALSE(plain.line.seed.has_value());
    EXPECT_FALSE(plain.line.visitor);
    EXPECT_FALSE(plain.line.run.headless);

    for (const char* help : {"--help", "-h"}) {
        // Help combined with another option still parses; it only sets a flag.
        Parsed h = parse({"--headless", help});
        ASSERT_TRUE(h.ok) << help;
        EXPECT_TRUE(h.line.help) << help;
    }
    // Every option the parser takes is in the usage.
    const std::string usage = host::CommandLine::usage();
    for (const char* option : {"--headless", "--script FILE", "--shots DIR", "--data-dir DIR", "--frames N",
                               "--seconds S", "--fixed-dt", "--visitor", "--seed N", "--audio-log FILE", "--help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST(CommandLineTest, RefusesWhatItDoesNotKnow)
{
    struct Case {
        std::vector<const char*> args;
        // Matched as a part of the error, so the parser may add text around it. Numbers must be
        // used up whole: "12x" is refused as a seed and "2.5" as a count.
        const char* message;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--headless", "--visiter"}, "unknown option '--visiter'"},
        {{"-x"}, "unknown option '-x'"},
        {{"script.txt"}, "unexpected argument 'script.txt'"},
        {{"--script"}, "--script needs a file"},
        {{"--frames", "ten"}, "--frames needs a count"},
        {{"--frames", "2.5"}, "--frames needs a count"},
        {{"--frames", "-3"}, "--frames needs a count"},
        {{"--seconds", "inf"}, "--seconds needs a number"},
        {{"--seed"}, "--seed needs a whole number"},
        {{"--seed", "-1"}, "--seed needs a whole number"},
        {{"--seed", "4294967296"}, "--seed needs a whole number"},
        {{"--seed", "12x"}, "--seed needs a whole number"},
        {{"--audio-log"}, "--audio-log needs a file"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        EXPECT_FALSE(p.ok) << c.message;
        EXPECT_NE(p.error.find(c.message), std::string::npos) << p.error;
    }
}

} // namespace
