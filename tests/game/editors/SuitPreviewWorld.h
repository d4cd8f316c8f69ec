// The suit preview's surroundings: the shipped catalogue with the served lists as the device's
// lists, their packages served by a loopback HTTP server (any package can be taken away or held
// back), and a room in the room content.
#pragma once

#include "engine/base/MainThread.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"
#include "game/catalogue/ResTable.h"
#include "game/editors/DecoSuitScene.h"
#include "game/editors/DecoSuitSceneDelegate.h"
#include "game/room/DecorationManager.h"
#include "game/room/DecorationSuit.h"
#include "game/room/RoomDecorationItem.h"
#include "tests/game/room/RoomSceneFixture.h"
#include "tests/support/EngineTest.h"
#include "tests/support/LoopbackServer.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace suittest {

inline constexpr int kServedSuit = 100100005;
// Its members that come from the server, in the order the preview fetches them (by name).
inline const std::vector<std::string> kServedMembers = {"100230006", "100900001", "100900002", "100900003"};

inline std::string contentDir() { return std::string(LUMICOT_SOURCE_DIR) + "/content/"; }

inline std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class RecordingDelegate : public DecoSuitSceneDelegate {
public:
    void onChangeDecorationSuit(DecorationSuit* suit) override { applied.push_back(suit); }
    std::vector<DecorationSuit*> applied;
};

// Id, index, rotation and position of each item, comparable.
inline std::vector<std::string> describeItems(const RoomItemList& items)
{
    std::vector<std::string> out;
    for (const auto& item : items) {
        const auto& p = item->getPosition();
        std::ostringstream line;
        line << item->getId() << " r" << int(item->getRotation()) << " (" << p.x << ", " << p.y << ", " << p.z << ")";
        out.push_back(line.str());
    }
    return out;
}

class SuitPreviewWorld {
public:
    // `sameUrlAs`: entries whose package address is made another entry's.
    explicit SuitPreviewWorld(const std::map<int, int>& sameUrlAs = {})
        : catalogue_(std::make_unique<roomtest::CatalogueOn>(contentDir()))
    {
        server_.server().Get(R"(/packages/(\d+)\.zip)", [this](const httplib::Request& request, httplib::Response& response) {
            const std::string id = request.matches[1];
            std::unique_lock<std::mutex> lock(mutex_);
            order_.push_back(id);
            maxInFlight_ = std::max(maxInFlight_, ++inFlight_);
            if (held_.count(id)) {
                released_.wait_for(lock, std::chrono::seconds(20), [&] { return !held_.count(id) || stopping_; });
            }
            --inFlight_;
            if (missing_.count(id)) {
                response.status = 404;
                return;
            }
            lock.unlock();
            response.set_content(fileText(contentDir() + "served/packages/" + id + ".zip"), "application/zip");
        });
        // One answer per connection, so stopping the server never waits for an idle client.
        server_.server().set_keep_alive_max_count(1);
        server_.start();
        installServedLists(sameUrlAs);
        // The player's room before any preview: the starter room of the content.
        DecorationManager::getInstance()->setRoomItems(starterRoom());
    }
    ~SuitPreviewWorld()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            held_.clear();
        }
        released_.notify_all();
        // Answers still on their way land now rather than in the next test.
        testing_support::pumpUntil([] { return false; }, std::chrono::milliseconds(50));
        DecorationManager::getInstance()->clearAllItemsFromRoom();
    }

    static RoomItemList starterRoom()
    {
        rapidjson::Document doc;
        const std::string text = fileText(contentDir() + "visit_room.json");
        doc.Parse(text.c_str(), text.size());
        RoomItemList items;
        for (const auto& v : doc["female"]["furniture"].GetArray()) {
            engine::RefPtr<RoomDecorationItem> item = RoomDecorationItem::create(-1, -1, Rotation0, {});
            if (item->readFrom(v)) items.push_back(item);
        }
        return items;
    }

    void setMissing(const std::string& id, bool missing)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (missing) {
            missing_.insert(id);
        } else {
            missing_.erase(id);
        }
    }
    void hold(const std::string& id)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_.insert(id);
    }
    void release(const std::string& id)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            held_.erase(id);
        }
        released_.notify_all();
    }
    std::vector<std::string> order()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return order_;
    }
    int maxInFlight()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return maxInFlight_;
    }
    std::string packageUrl(int id) const { return server_.url("/packages/" + std::to_string(id) + ".zip"); }

    // The served suit with its items, as the editor has it once the suit's own package is in.
    static DecorationSuit* servedSuit()
    {
        const std::string name = std::to_string(kServedSuit);
        ResTable* table = ResTable::getInstance();
        const std::string zip = fileText(contentDir() + "served/packages/" + name + ".zip");
        if (table->unzipPackageData(std::vector<char>(zip.begin(), zip.end()), name) != 0) return nullptr;
        table->updateLocalResource(name);
        return dynamic_cast<DecorationSuit*>(table->getDecorationMaterialById(kServedSuit));
    }

    // A suit of the given items (JSON objects as rooms store them).
    static engine::RefPtr<DecorationSuit> suitOf(const std::string& items)
    {
        const std::string text = R"({"id": 100100099, "category_id": 10, "description": "测试", "version": 1,
            "min_app_version": 0, "priority": 1, "recommendation": 0, "mask": 0, "isdisplay": 1, "decoration": [)" +
                                 items + "]}";
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
        engine::RefPtr<DecorationSuit> suit = DecorationSuit::create();
        if (!suit->readFrom(doc, false)) return nullptr;
        return suit;
    }
    static std::string item(int id, int rotation, int x, int y, int z = 0)
    {
        return "{\"id\": " + std::to_string(id) + ", \"rotation\": " + std::to_string(rotation) +
               ", \"position\": {\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) +
               ", \"z\": " + std::to_string(z) + "}}";
    }

    // Pushes the preview of `suit` over a stand-in for the editor and lets it become visible.
    DecoSuitScene* open(DecorationSuit* suit, DecoSuitSceneDelegate* delegate)
    {
        auto* director = engine::Director::getInstance();
        base_ = engine::Scene::create();
        director->runWithScene(base_.get());
        lumicot::test::stepFrames(1);
        engine::Scene* scene = DecoSuitScene::createScene(suit, delegate);
        if (!scene) return nullptr;
        director->pushScene(scene);
        lumicot::test::stepFrames(1);
        return dynamic_cast<DecoSuitScene*>(scene->getChildren().front());
    }
    engine::Scene* base() const { return base_.get(); }
    bool previewGone() const { return engine::Director::getInstance()->getRunningScene() == base_.get(); }

    // Frames and answers from the server, as the game loop gives them, until `done`.
    static bool settle(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(15))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            engine::drainMainThreadQueue();
            lumicot::test::stepFrames(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // A tap on the middle of a widget, through the director's touch input.
    static void press(engine::ui::Widget* widget)
    {
        const engine::Size size = widget->getContentSize();
        lumicot::test::tap(widget->convertToWorldSpace({size.width / 2, size.height / 2}));
    }

private:
    // The served lists become the device's own lists, their addresses on the loopback server.
    void installServedLists(const std::map<int, int>& sameUrlAs)
    {
        rapidjson::Document material;
        const std::string text = fileText(contentDir() + "served/lists/material.json");
        material.Parse(text.c_str(), text.size());
        auto& alloc = material.GetAllocator();
        for (auto& e : material["decoration"].GetArray()) {
            int id = e["id"].GetInt();
            if (auto alias = sameUrlAs.find(id); alias != sameUrlAs.end()) id = alias->second;
            e["package_url"].SetString(packageUrl(id).c_str(), alloc);
            e["icon_url"].SetString(server_.url("/thumbs/" + std::to_string(id) + ".png").c_str(), alloc);
        }
        rapidjson::StringBuffer out;
        rapidjson::Writer<rapidjson::StringBuffer> writer(out);
        material.Accept(writer);
        ResTable::getPackageDirectory("material", true);
        ResTable::getPackageDirectory("category", true);
        const std::string download = ResTable::getDownloadDirectory();
        std::ofstream(download + "/material/material_local.json", std::ios::binary) << out.GetString();
        std::ofstream(download + "/category/category_local.json", std::ios::binary)
            << fileText(contentDir() + "served/lists/category.json");
        ResTable::destroyInstance();
        ResTable::getInstance()->init();
    }

    std::unique_ptr<roomtest::CatalogueOn> catalogue_;
    std::mutex mutex_;
    std::condition_variable released_;
    std::set<std::string> missing_, held_;
    std::vector<std::string> order_;
    int inFlight_ = 0, maxInFlight_ = 0;
    bool stopping_ = false;
    engine::RefPtr<engine::Scene> base_;
    // Last, so it stops before the state its handler reads goes away.
    testing_support::LoopbackServer server_;
};

} // namespace suittest
