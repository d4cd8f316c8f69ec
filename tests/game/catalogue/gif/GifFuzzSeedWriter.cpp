// Writes the GIF fixtures into a directory, as the fuzzer's seed corpus.
#include "tests/game/catalogue/gif/GifFixtureSet.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gif_fuzz_seeds DIRECTORY\n");
        return 2;
    }
    for (const auto& fixture : gif_test::fixtureSet())
        testing_support::writeGifFile(std::string(argv[1]) + "/" + fixture.name + ".gif", fixture.spec);
    return 0;
}
