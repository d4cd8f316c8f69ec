// Fuzz target of the settings file: the input is the file found at start; the store reads it
// or sets it aside, takes a change, and reads back what it wrote.
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "tests/fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string root = [] {
        engine::FileUtils::getInstance()->setWritablePath(fuzzing::scratchDirectory());
        return fuzzing::scratchDirectory();
    }();
    std::error_code ignored;
    std::filesystem::remove(root + std::string(engine::UserDefault::kFileName) + ".unreadable", ignored);
    fuzzing::writeFile(root + engine::UserDefault::kFileName, data, size);

    engine::UserDefault::destroyInstance();
    engine::UserDefault* store = engine::UserDefault::getInstance();
    for (const char* key : {"AUDIO_ENABLED_CONFIG", "n", "x", "kWebHost", ""}) {
        store->getBoolForKey(key, true);
        store->getIntegerForKey(key, 1);
        store->getDoubleForKey(key, 0.5);
        store->getStringForKey(key, "none");
    }
    store->setIntegerForKey("fuzz", int(size));
    const std::string host = store->getStringForKey("kWebHost", "none");

    // What was kept is what the next start finds.
    engine::UserDefault::destroyInstance();
    store = engine::UserDefault::getInstance();
    if (store->getIntegerForKey("fuzz", -1) != int(size) || store->getStringForKey("kWebHost", "none") != host)
        std::abort();
    engine::UserDefault::destroyInstance();
    return 0;
}
