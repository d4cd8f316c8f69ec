// Downloads against a real loopback server: the resource table's queue, single files, suits.
#include "tests/game/catalogue/DownloadFixture.h"

namespace {

using namespace download_test;
namespace fs = std::filesystem;

// Drives downloads at three levels: batches handed to the resource table, single files whose
// result arrives as an event, and suits gathered from their member clothes. A test serves answers
// from server_, starts a download, lets frames run until the outcomes arrive, then checks events,
// files under Download and the table's records. Batch outcomes collect in notifications_.events as
// "succeed id", "fail id" and "done tag", while single files report to a listener on the event
// name the call returned. Local files that init() should read must be written before it runs.
TEST_F(DownloadTest, NothingToFetchPostsAllDoneAtOnce)
{
    // The directory Download/42 alone marks package 42 as present, so nothing is requested. The
    // events are compared without stepping a frame because "done batch" is posted inside the call.
    fs::create_directories(writable("Download/42"));
    table().downloadResource({request("/42.zip", "42")}, "batch");
    EXPECT_EQ(notifications_.events, (Events{"done batch"}));
    notifications_.events.clear();
    // An empty batch still posts its "done", so a caller waiting for that tag is not left waiting.
    table().downloadResource({}, "empty");
    EXPECT_EQ(notifications_.events, (Events{"done empty"}));
}

TEST_F(DownloadTest, ThumbnailIsWrittenAndLoadedOrRemovedWhenItIsNoPicture)
{
    server_.serve("/7.png", pngBytes());
    server_.serve("/8.png", "<html>not a picture</html>");
    table().downloadResource({request("/7.png", "7"), request("/8.png", "8")}, "thumbs");
    // Three events are due: one outcome for each of the two requests, then the batch's "done".
    ASSERT_TRUE(waitForEvents(3));
    // The two transfers may end in either order, so the first two events are sorted. The third is
    // left where it is, which keeps the check that "done" comes last.
    std::sort(notifications_.events.begin(), notifications_.events.begin() + 2);
    EXPECT_EQ(notifications_.events, (Events{"fail 8", "succeed 7", "done thumbs"}));
    EXPECT_TRUE(fs::exists(writable("Download/7.png")));
    EXPECT_NE(engine::TextureCache::getInstance().getTextureForKey(writable("Download/7.png")), nullptr);
    // A body that is no picture counts as a failure and its file must be gone, so that its
    // presence cannot pass for a finished thumbnail.
    EXPECT_FALSE(fs::exists(writable("Download/8.png")));
    EXPECT_EQ(table().getPendingCount(), 0u);
}

TEST_F(DownloadTest, FailedResponsePostsOneFailureAndWritesNothing)
{
    server_.serve("/9.png", "missing", 404);
    server_.serve("/9.zip", "missing", 404);
    table().downloadResource({request("/9.png", "9")}, "a");
    ASSERT_TRUE(waitForEvents(2));
    // Batch "b" starts after both events of "a" are in, which fixes the order of the four events
    // compared below.
    table().downloadResource({request("/9.zip", "9")}, "b");
    ASSERT_TRUE(waitForEvents(4));
    // The extra frames give a repeated failure or "done" the chance to be posted. Without them the
    // comparison could pass before a duplicate showed up.
    lumicot::test::stepFrames(3);
    EXPECT_EQ(notifications_.events, (Events{"fail 9", "done a", "fail 9", "done b"}));
    EXPECT_FALSE(fs::exists(writable("Download/9.png")));
    EXPECT_FALSE(fs::exists(writable("Download/9")));
}

TEST_F(DownloadTest, RefusedRequestIsReportedAsAFailureAtOnce)
{
    engine::RefPtr<ResRequest> refused = new ResRequest("ftp://127.0.0.1/1.png", "1");
    // Gives back the reference held since new, so the RefPtr alone keeps the request alive.
    refused->release();
    table().downloadResource({refused}, "r");
    // Nothing is waited for here: the ftp address is refused, and both the failure and the "done"
    // are posted before downloadResource returns.
    EXPECT_EQ(notifications_.events, (Events{"fail 1", "done r"}));
}

TEST_F(DownloadTest, ARefusedRequestFirstInABatchLeavesAllDoneToTheEnd)
{
    server_.serve("/7.png", pngBytes());
    engine::RefPtr<ResRequest> refused = new ResRequest("ftp://127.0.0.1/1.png", "1");
    refused->release();
    // The order matters. The refused request ends during the call, before the picture has been
    // fetched, so a batch that counted itself finished at that moment would post "done r" too
    // early.
    table().downloadResource({refused, request("/7.png", "7")}, "r");
    // Once the call returns, just the refusal has been reported; the picture is still outstanding
    // and holds back "done r".
    EXPECT_EQ(notifications_.events, (Events{"fail 1"}));
    ASSERT_TRUE(waitForEvents(3));
    lumicot::test::stepFrames(3);
    EXPECT_EQ(notifications_.events, (Events{"fail 1", "succeed 7", "done r"}));
}

TEST_F(DownloadTest, TheSameUrlTwiceInABatchIsDoneOnlyWhenBothEnd)
{
    // The 50 ms delay keeps both requests for the one URL outstanding together.
    server_.serve("/7.png", pngBytes(), 200, std::chrono::milliseconds(50));
    table().downloadResource({request("/7.png", "7"), request("/7.png", "7")}, "twice");
    ASSERT_TRUE(waitForEvents(3));
    lumicot::test::stepFrames(3);
    // Outcomes are counted per request, not per URL: two requests for /7.png give two successes,
    // and the single "done" follows the second.
    EXPECT_EQ(notifications_.events, (Events{"succeed 7", "succeed 7", "done twice"}));
}

TEST_F(DownloadTest, AFailedListPackageKeepsThePlayersLocalList)
{
    // init() runs before the local lists are written, so this test is about the files' text on
    // disk and not about records loaded from them.
    table().init();
    const std::string list = R"({"version": 6, "decoration": [{"id": 5003, "category_id": 31, "description": "mine"}],
        "cloth": [], "face": []})";
    fs::create_directories(writable("Download/material"));
    writeText(writable("Download/material/material_local.json"), list);
    fs::create_directories(writable("Download/category"));
    writeText(writable("Download/category/category_local.json"), R"({"version": 7})");
    server_.serve("/material.zip", "not an archive");
    server_.serve("/category.zip", "not an archive");
    // Each entry gives a list's name, the server's version and the package URL. Version 9 is above
    // the 6 and 7 written locally, and both lists are expected to be requested.
    table().setServerResListTable({{"material", {9, server_.url("/material.zip")}},
                                   {"category", {9, server_.url("/category.zip")}}});
    EXPECT_EQ(table().checkAndDownloadResList("lists").size(), 2u);
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_EQ(notifications_.events.back(), "done lists");
    // The file must match its old text exactly: a package that cannot be unpacked may not truncate
    // or remove the list already installed.
    EXPECT_EQ(readText(writable("Download/material/material_local.json")), list);
    EXPECT_EQ(readText(writable("Download/category/category_local.json")), R"({"version": 7})");
}

TEST_F(DownloadTest, PackageUnpacksAndCompletesItsRecord)
{
    table().init();
    const std::string config = R"({"id": 5001, "category_id": 31, "type_id": 0,
        "quads": [{"rotation": 0, "flip_x": 0, "layers": [{"index": 0, "url": "5001_0.png"}]}]})";
    // The entries sit in a 5001/ folder inside the archive, yet the picture is expected at
    // Download/5001/5001_0.png, so that folder must not be nested a second time. An archive
    // without the folder is used further down for the same record.
    server_.serve("/5001.zip", std::string([&] {
        auto bytes = makeZip(writable("5001.zip"), {{"5001/5001.json", config}, {"5001/5001_0.png", "x"}});
        return std::string(bytes.begin(), bytes.end());
    }()));
    server_.serve("/bad.zip", "not an archive");
    // Package 5001 is asked for twice in one batch, so the second copy meets a directory or a
    // request that the first already made. The broken package must not keep the batch from
    // finishing.
    table().downloadResource({request("/5001.zip", "5001"), request("/5001.zip", "5001"), request("/bad.zip", "6001")},
                             "pk");
    // Waits for "done pk" as the last event instead of for a number of events.
    ASSERT_TRUE(waitFor([&] { return !notifications_.events.empty() && notifications_.events.back() == "done pk"; }));
    EXPECT_TRUE(fs::exists(writable("Download/5001/5001_0.png")));
    EXPECT_FALSE(fs::exists(writable("Download/6001")));
    // The record existed as a summary after init(). The unpacked config has a quad with rotation
    // 0, which is what lets the item be turned to Rotation0.
    EXPECT_TRUE(table().getDecorationItemById(5001)->canRotateTo(Rotation0));
    EXPECT_EQ(std::count(notifications_.events.begin(), notifications_.events.end(), "fail 6001"), 1);
}

TEST_F(DownloadTest, APackageBeyondTheLimitsIsOneFailureWithNothingLeft)
{
    table().init();
    // A few tens of kilobytes that would unpack to more than one entry may hold.
    auto bytes = makeZip(writable("big.zip"), {{"6002.json", "{}"}, {"6002_0.png", std::string((32u << 20) + 1, '\0')}});
    // The second entry holds (32 << 20) + 1 = 33,554,433 bytes, one more than 32 MiB, while the
    // first is tiny and valid. The refusal must therefore also undo whatever was unpacked before
    // the large entry.
    server_.serve("/6002.zip", std::string(bytes.begin(), bytes.end()));
    table().downloadResource({request("/6002.zip", "6002")}, "big");
    ASSERT_TRUE(waitForEvents(2));
    lumicot::test::stepFrames(3);
    EXPECT_EQ(notifications_.events, (Events{"fail 6002", "done big"}));
    // A leftover directory would do lasting harm: as the first test shows, an existing
    // Download/<id> counts as a present package and would not be fetched again.
    EXPECT_FALSE(fs::exists(writable("Download/6002")));
    // The ".unpacking" directory must be gone too, not just the final one.
    EXPECT_FALSE(fs::exists(writable("Download/6002.unpacking")));
}

TEST_F(DownloadTest, FreshMaterialListArrivesAsAPackage)
{
    table().init();
    const std::string list = R"({"version": 6, "decoration": [{"id": 5003, "category_id": 31, "description": "fresh"}],
        "cloth": [], "face": []})";
    auto bytes = makeZip(writable("m.zip"), {{"material.json", list}});
    server_.serve("/material.zip", std::string(bytes.begin(), bytes.end()));
    table().setServerResListTable({{"material", {6, server_.url("/material.zip")}}});
    EXPECT_EQ(table().checkAndDownloadResList("lists").size(), 1u);
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(notifications_.events, (Events{"succeed material", "done lists"}));
    EXPECT_EQ(table().getResListVersion("material"), 6);
    // The new record is available in the running table without another init().
    ASSERT_NE(table().getDecorationItemById(5003), nullptr);
    // The archive's entry is called material.json, but it is installed as material_local.json, the
    // name under which local lists are kept.
    EXPECT_TRUE(fs::exists(writable("Download/material/material_local.json")));
}

// The game started with a data directory named relative to where it runs: the lists it
// installs must be found again by the next start, and a newer list installs over them.
TEST_F(DownloadTest, ListsInstalledUnderARelativeDataDirectoryAreKeptAcrossStarts)
{
    // Puts the working directory back in its destructor, so that it is restored even when an
    // ASSERT leaves the test early. It must be constructed before the directory is changed,
    // because that is when saved is taken.
    struct WorkingDirectory {
        std::string saved = fs::current_path().string();
        ~WorkingDirectory() { fs::current_path(saved); }
    } restore;
    fs::current_path(temp_.path());
    // The relative name resolves against the working directory set just above.
    engine::FileUtils::getInstance()->setWritablePath("game");

    // Builds a list with a single category, whose id tells the versions apart later: 91 goes with
    // version 8 and 92 with version 9.
    const auto categories = [](int version, int id) {
        return R"({"version": )" + std::to_string(version) + R"(, "decoration": [{"id": )" + std::to_string(id) +
               R"(, "parent_id": 0, "priority": 1, "description": "new", "version": 1, "min_app_version": 0}],
                  "face": [], "cloth": []})";
    };
    const auto serveLists = [&](int version, int categoryId) {
        auto category = makeZip(writable("c.zip"), {{"category.json", categories(version, categoryId)}});
        auto material = makeZip(writable("m.zip"), {{"material.json", R"({"version": )" + std::to_string(version) +
            R"(, "decoration": [{"id": 5003, "category_id": 31, "description": "fresh"}], "cloth": [], "face": []})"}});
        // The version is part of the URL, for example /category-8.zip and /category-9.zip, so
        // serving version 9 leaves the version 8 packages reachable and the table built for them
        // still valid.
        const std::string suffix = "-" + std::to_string(version) + ".zip";
        server_.serve("/category" + suffix, std::string(category.begin(), category.end()));
        server_.serve("/material" + suffix, std::string(material.begin(), material.end()));
        return ResTable::ServerResListTable{{"category", {version, server_.url("/category" + suffix)}},
                                            {"material", {version, server_.url("/material" + suffix)}}};
    };
    // Plays one start of the game. Destroying the instance discards everything in memory, so
    // init() can find the lists on disk alone, and the server's table is set only after that.
    // Clearing the events lets each start be checked by itself. Returns how many lists were
    // requested.
    const auto start = [&](const ResTable::ServerResListTable& lists) {
        ResTable::destroyInstance();
        table().init();
        table().setServerResListTable(lists);
        notifications_.events.clear();
        const size_t fetched = table().checkAndDownloadResList("lists").size();
        if (fetched > 0) {
            // One event per list and one "done", so two lists mean waiting for three. EXPECT is
            // used because an ASSERT would return without a value, which this lambda cannot do.
            EXPECT_TRUE(waitForEvents(fetched + 1));
        }
        // The lists download side by side and may end in either order; "done" stays last.
        if (notifications_.events.size() > 1) {
            // The size check keeps end() - 1 valid when there are no events at all.
            std::sort(notifications_.events.begin(), notifications_.events.end() - 1);
        }
        return fetched;
    };

    const auto first = serveLists(8, 91);
    EXPECT_EQ(start(first), 2u);
    EXPECT_EQ(notifications_.events, (Events{"succeed category", "succeed material", "done lists"}));

    // The second start finds both lists current and asks for neither.
    EXPECT_EQ(start(first), 0u);
    EXPECT_EQ(table().getResListVersion("category"), 8);
    EXPECT_EQ(table().getResListVersion("material"), 8);
    EXPECT_EQ(table().getCategoryItemById(91).getDescription(), "new");
    ASSERT_NE(table().getDecorationItemById(5003), nullptr);

    // Newer lists replace the installed ones in their directories.
    EXPECT_EQ(start(serveLists(9, 92)), 2u);
    EXPECT_EQ(notifications_.events, (Events{"succeed category", "succeed material", "done lists"}));
    // The server now offers version 8 while version 9 is installed: an older list is not fetched,
    // so there is no going back.
    EXPECT_EQ(start(first), 0u);
    EXPECT_EQ(table().getResListVersion("category"), 9);
    EXPECT_EQ(table().getCategoryItemById(92).getId(), 92);
    // An unknown category is reported by an item with id -1. Category 91 being unknown shows that
    // the newer list replaced the old one instead of being merged into it.
    EXPECT_EQ(table().getCategoryItemById(91).getId(), -1);
}

// A list package whose list does not read is a failed download, not a list of nothing.
TEST_F(DownloadTest, AListPackageWithAnUnreadableListIsAFailureAndKeepsTheLocalList)
{
    table().init();
    // The archive itself is valid; it is the JSON inside that breaks off in the middle of an
    // array. The failure therefore has to come from reading the list, not from unpacking.
    auto bytes = makeZip(writable("c.zip"), {{"category.json", "{\"version\": 9, \"decoration\": ["}});
    server_.serve("/category-9.zip", std::string(bytes.begin(), bytes.end()));
    table().setServerResListTable({{"category", {9, server_.url("/category-9.zip")}}});
    EXPECT_EQ(table().checkAndDownloadResList("lists").size(), 1u);
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(notifications_.events, (Events{"fail category", "done lists"}));
    // Version 7 and category 31 come from the lists loaded by init(), so the failed package
    // changed nothing in memory.
    EXPECT_EQ(table().getResListVersion("category"), 7);
    EXPECT_EQ(table().getCategoryItemById(31).getDescription(), "本地椅子");
    EXPECT_FALSE(fs::exists(writable("Download/category/category_local.json")));
    // The list is still due after the failure: a request for it is offered again.
    EXPECT_EQ(table().getResListRequestes().size(), 1u);
}

TEST_F(DownloadTest, DroppedRequestsLeaveThePendingSetsSilently)
{
    auto* client = engine::HttpClient::getInstance();
    // The HTTP client is shared by the whole process, so its transfer limit is put back in a
    // destructor, which also runs when an ASSERT ends the test early.
    struct Restore {
        engine::HttpClient* client;
        size_t count;
        ~Restore() { client->setMaxConcurrentTransfers(count); }
    } restore{client, client->getMaxConcurrentTransfers()};
    // With a single transfer allowed, /slow.png holds the slot for 400 ms and /11.png stays in the
    // queue, where it can be dropped.
    client->setMaxConcurrentTransfers(1);
    server_.serve("/slow.png", pngBytes(), 200, std::chrono::milliseconds(400));
    server_.serve("/11.png", pngBytes());
    table().downloadResource({request("/slow.png", "10"), request("/11.png", "11")}, "c");
    DownloadInfo info{server_.url("/11.png"), "", {}, {}};
    // The URL the table has queued is also asked for here, so that dropping the queue has to clear
    // the pending sets of both classes.
    FileDownload::getInstance()->downloadFile(info);
    // The slow transfer must be active before the queue is cleared; otherwise it would still be
    // queued and would be dropped as well.
    ASSERT_TRUE(waitFor([&] { return client->getActiveCount() == 1; }));
    client->clearPendingQueue();
    // No frame runs between clearing the queue and these checks, so the sets must be updated
    // during clearPendingQueue() itself.
    EXPECT_FALSE(table().isPending(server_.url("/11.png")));
    EXPECT_FALSE(FileDownload::getInstance()->isDownloading(server_.url("/11.png")));
    ASSERT_TRUE(waitForEvents(2));
    lumicot::test::stepFrames(3);
    // The dropped request 11 posts neither success nor failure, but it must still be taken off the
    // batch's count, or "done c" would never follow.
    EXPECT_EQ(notifications_.events, (Events{"succeed 10", "done c"}));
}

// Adds listening for single-file results, which arrive as custom events and not through
// notifications_.
class FileDownloadTest : public DownloadTest {
protected:
    // The listener keeps a reference to the vector, so the vector must live until the listener is
    // removed or no further event of that name can come.
    engine::EventListenerCustom* listen(const std::string& name, std::vector<DownloadInfo>& into)
    {
        auto* listener = engine::EventListenerCustom::create(name, [&into](engine::EventCustom* event) {
            // The event carries a pointer to a DownloadInfo; copying the struct keeps the result
            // readable after the dispatch.
            into.push_back(*static_cast<DownloadInfo*>(event->getUserData()));
        });
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        return listener;
    }
};

TEST_F(FileDownloadTest, TwoCallersOfOneUrlShareOneRequest)
{
    server_.serve("/pic.jpg", pngBytes());
    std::vector<DownloadInfo> first, second;
    DownloadInfo info{server_.url("/pic.jpg"), "photo", {}, {}};
    // The event name is known only once the download has started, so listening begins after the
    // call. That works because the result is posted on a later frame.
    listen(FileDownload::getInstance()->downloadFile(info), first);
    EXPECT_TRUE(FileDownload::getInstance()->isDownloading(info.url));
    listen(FileDownload::getInstance()->downloadFile(info), second);
    ASSERT_TRUE(waitFor([&] { return !first.empty(); }));
    // Both callers listen on the same event, so when the first has its result the second has it
    // too, with no further waiting.
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(server_.hits("/pic.jpg"), 1);
    EXPECT_EQ(first[0].status, "SUCCESS");
    EXPECT_EQ(first[0].tag, "photo");
    EXPECT_EQ(first[0].path, ResTable::getFilePath(info.url));
    EXPECT_TRUE(fs::exists(first[0].path));
    EXPECT_FALSE(FileDownload::getInstance()->isDownloading(info.url));
    // An empty URL starts nothing and gives an empty event name.
    EXPECT_EQ(FileDownload::getInstance()->downloadFile(DownloadInfo{}), "");
}

TEST_F(FileDownloadTest, ARefusedAddressFailsOnTheNextFrameForWhoeverListens)
{
    using Start = std::string (FileDownload::*)(const DownloadInfo&);
    // Both entry points must behave alike, so the same steps run through a pointer to each member
    // function.
    for (Start start : {&FileDownload::downloadFile, &FileDownload::downloadResFile}) {
        const std::string url = "ftp://127.0.0.1/13.png";
        std::vector<DownloadInfo> results;
        auto* listener = listen((FileDownload::getInstance()->*start)({url, "13", {}, {}}), results);
        // The refusal is known at once but held back for a later frame. Posted inside the call, it
        // would be lost, since the caller does not have the event name yet.
        EXPECT_TRUE(results.empty()) << "posted before anyone could listen";
        EXPECT_TRUE(FileDownload::getInstance()->isDownloading(url));
        lumicot::test::stepFrames(2);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].status, "FAILURE");
        EXPECT_EQ(results[0].tag, "13");
        EXPECT_FALSE(FileDownload::getInstance()->isDownloading(url));
        // The listener refers to results, which ends with this pass of the loop, and the next pass
        // uses the same URL. Left in place, it would write to a dead vector.
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    }
}

TEST_F(FileDownloadTest, FailuresLeaveNoFileBehind)
{
    server_.serve("/page", "<html></html>");
    server_.serve("/gone.jpg", "", 404);
    server_.serve("/12.json", "{}");
    std::vector<DownloadInfo> results;
    listen(FileDownload::getInstance()->downloadFile({server_.url("/page"), "", {}, {}}), results);
    listen(FileDownload::getInstance()->downloadFile({server_.url("/gone.jpg"), "", {}, {}}), results);
    // The JSON file is served without error, yet downloadResFile must report it as a failure and
    // create no directory for id 12.
    listen(FileDownload::getInstance()->downloadResFile({server_.url("/12.json"), "12", {}, {}}), results);
    ASSERT_TRUE(waitFor([&] { return results.size() == 3; }));
    for (const DownloadInfo& result : results) EXPECT_EQ(result.status, "FAILURE") << result.url;
    EXPECT_FALSE(fs::exists(ResTable::getFilePath(server_.url("/page"))));
    EXPECT_FALSE(fs::exists(ResTable::getFilePath(server_.url("/gone.jpg"))));
    EXPECT_FALSE(fs::exists(writable("Download/12")));
}

TEST_F(FileDownloadTest, CatalogueFilesGoToTheResourceDirectories)
{
    table().init();
    const std::string config = R"({"id": 5001, "category_id": 31, "type_id": 0,
        "quads": [{"rotation": 0, "flip_x": 0, "layers": [{"index": 0, "url": "5001_0.png"}]}]})";
    auto bytes = makeZip(writable("z.zip"), {{"5001.json", config}});
    server_.serve("/5001.zip", std::string(bytes.begin(), bytes.end()));
    server_.serve("/5001.png", pngBytes());
    std::vector<DownloadInfo> results;
    listen(FileDownload::getInstance()->downloadResFile({server_.url("/5001.zip"), "5001", {}, {}}), results);
    // The package and the picture share id 5001 but have different URLs, so each has its own event
    // and result.
    listen(FileDownload::getInstance()->downloadResFile({server_.url("/5001.png"), "5001", {}, {}}), results);
    ASSERT_TRUE(waitFor([&] { return results.size() == 2; }));
    for (const DownloadInfo& result : results) {
        EXPECT_EQ(result.status, "SUCCESS") << result.url;
        // The picture is stored by id under Download. The package reports success with an empty
        // path.
        EXPECT_EQ(result.path, result.url.ends_with(".png") ? writable("Download/5001.png") : "");
    }
    EXPECT_TRUE(table().getDecorationItemById(5001)->hasDownLoaded());
}

// Adds helpers for suits: a suit record, the file naming its parts, and local clothes whose
// packages have still to be downloaded.
class ClothSuitTest : public FileDownloadTest {
protected:
    // Builds the record directly from JSON, so a suit needs no entry in the table's lists.
    // Category 107 is the one ClothSuit::isClothSuit accepts.
    engine::RefPtr<ClothingMaterial> suitRecord(int id, bool internal)
    {
        engine::RefPtr<ClothingMaterial> suit = ClothingMaterial::create();
        suit->setInternal(internal);
        rapidjson::Document doc;
        const std::string text = R"({"id": )" + std::to_string(id) +
                                 R"(, "category_id": 107, "description": "", "package_url": "", "icon_url": ""})";
        doc.Parse(text.c_str());
        EXPECT_TRUE(suit->readFrom(doc, false));
        return suit;
    }
    // writeSuit(1072, "[2211, 2111]") creates Download/1072/1072.json holding {"parts": [2211,
    // 2111]}, from which the suit's member ids are taken.
    void writeSuit(int id, const std::string& parts)
    {
        fs::create_directories(writable("Download/" + std::to_string(id)));
        writeText(writable("Download/" + std::to_string(id) + "/" + std::to_string(id) + ".json"),
                  R"({"parts": )" + parts + "}");
    }
    // Must run before init(), which reads this list. It names clothes 2121 and 2122 without
    // putting their packages on disk, so they have to be fetched from the test server.
    void writeLocalClothes()
    {
        fs::create_directories(writable("Download/material"));
        writeText(writable("Download/material/material_local.json"),
                  R"({"version": 4, "decoration": [], "face": [], "cloth": [
                      {"id": 2121, "category_id": 100, "description": "", "icon_url": "",
                       "package_url": ")" + server_.url("/2121.zip") + R"("},
                      {"id": 2122, "category_id": 100, "description": "", "icon_url": "",
                       "package_url": ")" + server_.url("/2122.zip") + R"("}]})");
    }

    // Keeps the order of the list, so comparisons also check the order of the members.
    std::vector<int> ids(const ClothSuit::MemberList& list)
    {
        std::vector<int> out;
        for (auto& m : list) out.push_back(m->getId());
        return out;
    }
};

TEST_F(ClothSuitTest, PresentMembersCompleteDuringTheCallAndAnEmptySuitAtOnce)
{
    table().init();
    writeSuit(1072, "[2211, 2111]");
    writeSuit(1073, "[]");
    engine::RefPtr<ClothSuit> gatherer = ClothSuit::create();
    std::vector<std::vector<int>> calls;
    // Both members are already present, so the callback runs before getMaterials returns and no
    // frame is stepped.
    gatherer->getMaterials(suitRecord(1072, false), [&](const auto& list) { calls.push_back(ids(list)); });
    ASSERT_EQ(calls.size(), 1u);
    // The members come in the order of "parts", not sorted by id.
    EXPECT_EQ(calls[0], (std::vector<int>{2211, 2111}));
    gatherer->getMaterials(suitRecord(1073, false), [&](const auto& list) { calls.push_back(ids(list)); });
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[1].empty());
    EXPECT_TRUE(ClothSuit::isClothSuit(107));
    engine::RefPtr<ClothingMaterial> notASuit = ClothingMaterial::create();
    // A record that is no suit does not reach the completion callback, unlike an empty suit, which
    // completes with an empty list.
    gatherer->getMaterials(notASuit, [&](const auto&) { calls.push_back({}); });
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(ClothSuitTest, AMemberDownloadedLaterCompletesTheSuit)
{
    writeLocalClothes();
    table().init();
    auto bytes = makeZip(writable("c.zip"), {{"2121.json", "{}"}, {"2121_p.png", "x"}});
    server_.serve("/2121.zip", std::string(bytes.begin(), bytes.end()));
    writeSuit(1074, "[2111, 2121]");
    engine::RefPtr<ClothSuit> gatherer = ClothSuit::create();
    std::vector<std::vector<int>> calls;
    int failures = 0;
    gatherer->getMaterials(suitRecord(1074, false), [&](const auto& list) { calls.push_back(ids(list)); },
                           [&](int) { ++failures; });
    // Member 2111 is present but 2121 is not: the callback must wait for the full list and may not
    // deliver a partial one.
    EXPECT_TRUE(calls.empty());
    ASSERT_TRUE(waitFor([&] { return !calls.empty(); }));
    EXPECT_EQ(calls[0], (std::vector<int>{2111, 2121}));
    EXPECT_EQ(failures, 0);
}

TEST_F(ClothSuitTest, AMemberWithARefusedAddressFailsTheSuit)
{
    fs::create_directories(writable("Download/material"));
    writeText(writable("Download/material/material_local.json"),
              R"({"version": 4, "decoration": [], "face": [], "cloth": [
                  {"id": 2123, "category_id": 100, "description": "", "icon_url": "",
                   "package_url": "ftp://127.0.0.1/2123.zip"}]})");
    table().init();
    writeSuit(1077, "[2111, 2123]");
    engine::RefPtr<ClothSuit> gatherer = ClothSuit::create();
    int completions = 0;
    std::vector<int> failed;
    gatherer->getMaterials(suitRecord(1077, false), [&](const auto&) { ++completions; },
                           [&](int id) { failed.push_back(id); });
    // No server is involved: the refused address is reported on the next frame, so two frames are
    // enough.
    lumicot::test::stepFrames(2);
    EXPECT_EQ(failed, (std::vector<int>{2123}));
    EXPECT_EQ(completions, 0);
}

TEST_F(ClothSuitTest, AFailedOrUnknownMemberCallsTheFailureCallbackOnce)
{
    writeLocalClothes();
    table().init();
    server_.serve("/2121.zip", "", 404);
    server_.serve("/2122.zip", "", 404);
    writeSuit(1075, "[2121, 2122]");
    engine::RefPtr<ClothSuit> gatherer = ClothSuit::create();
    int completions = 0;
    std::vector<int> failed;
    gatherer->getMaterials(suitRecord(1075, false), [&](const auto&) { ++completions; },
                           [&](int id) { failed.push_back(id); });
    // Both requests must have reached the server before the frames below run. Otherwise the second
    // failure might still be on its way when the calls are counted.
    ASSERT_TRUE(waitFor([&] { return server_.hits("/2121.zip") + server_.hits("/2122.zip") == 2; }));
    lumicot::test::stepFrames(5);
    ASSERT_TRUE(waitFor([&] { return !failed.empty(); }));
    lumicot::test::stepFrames(5);
    // Either member may fail first, so the number of calls is checked and not the id. The second
    // failure must not call back again.
    EXPECT_EQ(failed.size(), 1u);
    EXPECT_EQ(completions, 0);

    writeSuit(1076, "[2111, 999999]");
    failed.clear();
    gatherer->getMaterials(suitRecord(1076, false), [&](const auto&) { ++completions; },
                           [&](int id) { failed.push_back(id); });
    // An id the table does not know fails during the call, without a download or a frame.
    EXPECT_EQ(failed, (std::vector<int>{999999}));
    // The known member 2111 stays in the member list although the suit as a whole failed.
    EXPECT_EQ(gatherer->getMemberList().size(), 1u);
    EXPECT_EQ(completions, 0);
}

} // namespace
