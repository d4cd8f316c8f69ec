// A fixture that gathers a test's engine log lines and drops what the test left in the caches.
#pragma once

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"

#include <gtest/gtest.h>

#include <string>

namespace lumicot::test {

class LogCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::setLogSink([this](const std::string& line) { logged += line + "\n"; });
    }
    void TearDown() override
    {
        engine::setLogSink(nullptr);
        engine::AutoreleasePool::getInstance().clear();
        engine::TextureCache::getInstance().removeAllTextures();
    }
    // Every line logged during the test, each ended by a newline.
    std::string logged;
};

} // namespace lumicot::test
