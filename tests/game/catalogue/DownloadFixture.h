// The download tests' fixture: loopback server, notification recorder, frame stepping.
#pragma once

#include "engine/events/EventDispatcher.h"
#include "game/app/EventNames.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/NotificationCenter.h"
#include "engine/network/HttpClient.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "game/avatar/ClothSuit.h"
#include "game/catalogue/FileDownload.h"
#include "game/catalogue/ResRequest.h"
#include "game/catalogue/TagText.h"
#include "game/room/DecorationItem.h"
#include "tests/game/catalogue/CatalogueFixture.h"
#include "tests/game/catalogue/ZipFixture.h"
#include "tests/support/EngineTest.h"
#include "tests/support/LoopbackServer.h"

#include <chrono>
#include <filesystem>

#include <algorithm>
#include <functional>
#include <thread>

namespace download_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One observer object for the three notifications of the resource table.
struct Notifications : engine::Ref {
    std::vector<std::string> events; // "succeed <name>", "fail <name>", "done <tag>"
    // The callbacks capture this object and are registered under it, so detach() must run before
    // the object is destroyed.
    void attach()
    {
        auto* center = engine::NotificationCenter::getInstance();
        center->addObserver(this, [this](engine::Ref* o) { events.push_back("succeed " + name(o)); },
                            kDownloadNotificationSucceed);
        center->addObserver(this, [this](engine::Ref* o) { events.push_back("fail " + name(o)); },
                            kDownloadNotificationFail);
        center->addObserver(this, [this](engine::Ref* o) {
            // Relies on the all-done notification carrying a TagText; the cast is not checked at
            // run time.
            events.push_back("done " + static_cast<TagText*>(o)->getText());
        }, kDownloadNotificationAllDone);
    }
    void detach() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }
    static std::string name(engine::Ref* object)
    {
        // Anything other than a response to a ResRequest, null included, ends up as "?", so an
        // unexpected sender appears in the event list and does not crash the test.
        auto* response = dynamic_cast<engine::HttpResponse*>(object);
        auto* request = response ? dynamic_cast<ResRequest*>(response->getHttpRequest()) : nullptr;
        return request ? request->getResourceName() : "?";
    }
};

class DownloadTest : public CatalogueFixture {
protected:
    DownloadTest()
    {
        // One request per connection, so that stopping never waits on an idle keep-alive.
        server_.server().set_keep_alive_max_count(1);
        server_.start();
    }
    void SetUp() override
    {
        // The base comes first, so the directories and search path are in place before the
        // downloader is used.
        CatalogueFixture::SetUp();
        lumicot::test::resetDirector();
        FileDownload::destroyInstance();
        engine::TextureCache::getInstance().removeAllTextures();
        // Attached last, so nothing sent during the resets above can appear among a test's events.
        notifications_.attach();
    }
    void TearDown() override
    {
        // Lets requests still running or queued finish, for at most the default five seconds,
        // before the objects they report to are destroyed. The result is not checked, so a timeout
        // does not fail the test.
        waitFor([] { return engine::HttpClient::getInstance()->getActiveCount() == 0 &&
                            engine::HttpClient::getInstance()->getPendingCount() == 0; });
        lumicot::test::stepFrames(2);
        notifications_.detach();
        FileDownload::destroyInstance();
        lumicot::test::resetDirector();
        // The base goes last, so the writable directory and the search path stay valid until the
        // downloader is gone.
        CatalogueFixture::TearDown();
    }

    // Steps frames until `done` holds or a few seconds pass.
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        auto end = Clock::now() + limit;
        // The condition is tested before the clock, so one that already holds returns true without
        // stepping a frame.
        while (!done()) {
            if (Clock::now() > end) return false;
            lumicot::test::stepFrames(1);
            // The short pause leaves processor time to the server and the network threads.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    bool waitForEvents(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        // Counts all events since SetUp, not since the last call, and is also satisfied by more
        // than asked for.
        return waitFor([&] { return notifications_.events.size() >= count; }, limit);
    }

    std::string pngBytes(int width = 4, int height = 2)
    {
        // Four bytes per pixel, so the default 4 by 2 image takes 32 bytes.
        std::vector<uint8_t> rgba(size_t(width * height * 4), 0x80);
        engine::RefPtr<engine::Image> image = engine::Image::create();
        image->initWithRawData(rgba.data(), width, height);
        // The image is encoded by saving it, so the bytes take a detour through source.png in the
        // test's own directory; each call overwrites that file.
        const std::string path = writable("source.png");
        image->saveToFile(path);
        return readText(path);
    }
    engine::RefPtr<ResRequest> request(const std::string& path, const std::string& name)
    {
        engine::RefPtr<ResRequest> r = new ResRequest(server_.url(path), name);
        // The new object starts with one reference and the RefPtr adds its own, so this leaves the
        // RefPtr as sole owner.
        r->release();
        return r;
    }

    testing_support::LoopbackServer server_;
    Notifications notifications_;
    // Looks the instance up on every call, because the fixture destroys the table between tests
    // and a stored reference would dangle.
    ResTable& table() { return *ResTable::getInstance(); }
};

using Events = std::vector<std::string>;

} // namespace download_test
