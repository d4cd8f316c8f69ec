// The resource table's lists, merging by version, rewards, packages on disk and request checks.
#include "game/avatar/ClothingMaterial.h"
#include "game/catalogue/FileTool.h"
#include "game/catalogue/JsonParse.h"
#include "game/catalogue/TeaCipher.h"
#include "game/catalogue/MD5.h"
#include "game/catalogue/ResRequest.h"
#include "game/room/DecorationItem.h"
#include "game/room/DecorationSuit.h"
#include "tests/game/catalogue/CatalogueFixture.h"
#include "tests/game/catalogue/ZipFixture.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Drives the resource table through its singleton, from loading lists to unpacking and deleting
// packages. Most tests lay out files below the writable path, call init to load the lists, then
// check both the table's answers and what is left on disk. A list update needs two things first: a
// fresh file in Download and a server version set with setServerResListTable. A package goes
// through unzipPackageData and then updateLocalResource, which completes the record already in the
// table.
class ResTableTest : public CatalogueFixture {
protected:
    // Looks the instance up on every call, so a test may destroy the table and go on with a new
    // one.
    ResTable& table() { return *ResTable::getInstance(); }

    // Keeps the list's order, so that comparing the result checks sorting as well as membership.
    std::vector<int> ids(const ResTable::ClothList& list)
    {
        std::vector<int> out;
        for (auto& m : list) out.push_back(m->getId());
        return out;
    }
    std::vector<int> ids(const ResTable::MaterialList& list)
    {
        std::vector<int> out;
        for (auto& m : list) out.push_back(m->getId());
        return out;
    }
};

TEST_F(ResTableTest, LocalListsFallBackToThePackagedLocalCopy)
{
    table().init();
    EXPECT_EQ(table().getResListVersion("category"), 7);
    EXPECT_EQ(table().getResListVersion("material"), 4);
    // Local categories first, then packaged ones not present; the incomplete one is skipped.
    auto rooms = table().getCategoryRoomItems();
    std::vector<int> roomIds;
    for (auto& c : rooms) roomIds.push_back(c.getId());
    // Comparing whole vectors also catches a category listed twice because both copies name it.
    EXPECT_EQ(roomIds, (std::vector<int>{40, 30, 31}));
    // The text means "local chair": for an id known locally, the local entry is the one that
    // answers, and it does not count as internal.
    EXPECT_EQ(table().getCategoryItemById(31).getDescription(), "本地椅子");
    EXPECT_FALSE(table().getCategoryItemById(31).isInternal());
    EXPECT_EQ(table().getCategoryItemById(100).getDescription(), "衣服");
    // An unknown category comes back as an item whose id is -1, not as a null pointer, so callers
    // have to test the id.
    EXPECT_EQ(table().getCategoryItemById(999).getId(), -1);
}

TEST_F(ResTableTest, WrittenLocalCopyWinsOverThePackagedOne)
{
    fs::create_directories(writable("Download/category"));
    // Written before init, because init is what chooses between this copy and the packaged one.
    writeText(writable("Download/category/category_local.json"),
              R"({"version": 12, "decoration": [{"id": 77, "parent_id": 0, "priority": 0, "description": "x",
                  "version": 1, "min_app_version": 0}]})");
    table().init();
    // The packaged list is at version 7, so 12 can only have come from the written file.
    EXPECT_EQ(table().getResListVersion("category"), 12);
    EXPECT_EQ(table().getCategoryItemById(77).getDescription(), "x");
}

TEST_F(ResTableTest, PackagedDecorationsNeedTheirConfigurationFile)
{
    table().init();
    DecorationItem* chair = table().getDecorationItemById(3001);
    ASSERT_NE(chair, nullptr);
    EXPECT_TRUE(chair->isInternal());
    EXPECT_EQ(chair->getDescription(), "chair");
    // Rotations come from the item's configuration, so this shows that init has read the file and
    // not just the list entry.
    EXPECT_TRUE(chair->canRotateTo(Rotation0));
    EXPECT_EQ(table().getDecorationMaterialById(3003), nullptr);
    // A suit is found by the material lookup, but the item lookup gives null for the same id, so
    // code that may meet suits has to use the first one.
    MaterialBase* suit = table().getDecorationMaterialById(10001);
    ASSERT_NE(suit, nullptr);
    EXPECT_TRUE(suit->isSuit());
    EXPECT_EQ(table().getDecorationItemById(10001), nullptr);

    // Known from the list alone: the record exists and can be shown by description, but it stays a
    // summary until its package has been unpacked.
    DecorationItem* downloadable = table().getDecorationItemById(5001);
    ASSERT_NE(downloadable, nullptr);
    EXPECT_FALSE(downloadable->isInternal());
    EXPECT_TRUE(downloadable->isSummaryOnly());
    EXPECT_FALSE(downloadable->hasDownLoaded());
}

TEST_F(ResTableTest, RewardsAreListedOnlyWhenOwnedAndComeFirstByRewardPriority)
{
    table().init();
    // Nothing is owned yet, so the reward clothes 2311 and 2312 are left out.
    EXPECT_EQ(ids(table().getClothItems(2)), (std::vector<int>{2111}));
    EXPECT_EQ(ids(table().getClothItems(1)), (std::vector<int>{2211}));
    table().addMyReward(2312, 0);
    table().addMyReward(2311, 5);
    table().addMyReward(2312, 9); // already owned: keeps its priority
    // Higher priority comes first: 2311 with 5, then 2312 with 0, then the ordinary 2111. Had the
    // second call for 2312 changed its priority to 9, it would lead the list.
    EXPECT_EQ(ids(table().getClothItems(2)), (std::vector<int>{2311, 2312, 2111}));
    EXPECT_EQ(table().getMyRewardPriority(2312), 0);
    table().clearMyRewards();
    // A priority of -1 leaves the choice to the table. After the clear, the second reward added
    // this way gets 1, not -1.
    table().addMyReward(2311, -1);
    table().addMyReward(2312, -1);
    EXPECT_EQ(table().getMyRewardPriority(2312), 1);

    // Decorations: hidden ones never, reward ones once owned.
    EXPECT_EQ(ids(table().getDecorationItems()), (std::vector<int>{10001, 3001, 5001}));
    table().addMyReward(3002, 1);
    // The clothes 2311 and 2312 are still owned at this point but do not show up here, so owning a
    // reward affects only the lists of its own kind.
    EXPECT_EQ(ids(table().getDecorationItems()), (std::vector<int>{3002, 10001, 3001, 5001}));
    EXPECT_EQ(ids(table().getFaceItems(3)), (std::vector<int>{501}));
}

TEST_F(ResTableTest, ListRequestsOnlyForNewerServerVersions)
{
    table().init();
    // Without a server table there is nothing to compare with, so no list is requested.
    EXPECT_TRUE(table().getResListRequestes().empty());
    // Both versions equal the local ones, 7 and 4. Equal is not newer, so nothing is fetched.
    table().setServerResListTable({{"category", {7, "http://c/category.json"}}, {"material", {4, "http://c/m.json"}}});
    EXPECT_TRUE(table().getResListRequestes().empty());
    // Each version is now one above the local one. Material is given first on purpose: the
    // requests below still come out with category first.
    table().setServerResListTable({{"material", {5, "http://c/m.json"}}, {"category", {8, "http://c/c.json"}}});
    auto requests = table().getResListRequestes();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]->getResourceName(), "category");
    EXPECT_EQ(requests[0]->getResourceUrl(), "http://c/c.json");
    EXPECT_EQ(requests[1]->getResourceName(), "material");
    EXPECT_EQ(table().getServerResListVersion("material"), 5);
    // A list the server did not name has version -1, which is below any version used here.
    EXPECT_EQ(table().getServerResListVersion("face"), -1);
    EXPECT_TRUE(table().checkAndDownloadCaterogy("tag").empty());
}

TEST_F(ResTableTest, DownloadStateByKindOfUrl)
{
    // Both a directory and a picture called material exist, so the two refusals below come from
    // the name not being a numeric id, not from a missing file.
    fs::create_directories(writable("Download/material"));
    fs::create_directories(writable("Download/42"));
    writeText(writable("Download/43.png"), "png");
    writeText(writable("Download/material.png"), "png");
    EXPECT_FALSE(table().hasDownloaded("material", "http://x/material.zip"));
    EXPECT_FALSE(table().hasDownloaded("material", "http://x/material.png"));
    // An archive counts as downloaded when its unpacked directory exists. No init is needed, since
    // the answer is taken from the disk.
    EXPECT_TRUE(table().hasDownloaded(42, "http://x/42.zip"));
    // The directory 42 does not count for a picture address, which needs the file 42.png.
    EXPECT_FALSE(table().hasDownloaded(42, "http://x/42.png"));
    EXPECT_TRUE(table().hasDownloaded(43, "http://x/43.png"));
    // The directory is there, but an address ending in json is not a kind that can count as
    // downloaded.
    EXPECT_FALSE(table().hasDownloaded(42, "http://x/42.json"));
}

TEST_F(ResTableTest, CheckResourceRequestsDropsDownloadedAndRepeatedUrls)
{
    fs::create_directories(writable("Download/42"));
    ResTable::RequestList requests = {
        new ResRequest("http://x/41.zip", "41"), new ResRequest("http://x/42.zip", "42"),
        new ResRequest("http://x/41.zip", "41"), new ResRequest("http://x/44.png", "44")};
    // Each request still carries the reference from new besides the one the list holds. Dropping
    // it leaves the list as the only owner, so entries removed by the check are freed.
    for (auto& r : requests) r->release();
    // The list is edited in place and keeps its order: 42 goes because its directory exists, the
    // second 41 because its address is a repeat, which leaves 41 and 44.
    table().checkResourceRequests(requests);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]->getResourceName(), "41");
    EXPECT_EQ(requests[1]->getResourceName(), "44");
}

TEST_F(ResTableTest, PackagesUnpackFlatAndSkipHostileNames)
{
    // Only the last part of each name is kept, so 5001/images/a.png becomes a.png. Entries whose
    // last part is empty, "." or ".." are skipped, and so is one named like the package's own
    // archive, 5001.zip.
    auto data = makeZip(writable("p.zip"), {{"5001/", ""},
                                           {"5001/5001.json", "{}"},
                                           {"5001/images/a.png", "A"},
                                           {"../../escape.txt", "E"},
                                           {"/abs/b.png", "B"},
                                           {"..", "dots"},
                                           {"dir/.", "dot"},
                                           {"x/5001.zip", "self"}});
    ASSERT_EQ(table().unzipPackageData(data, "5001"), 0);
    // A set, because directory iteration has no defined order. The iterator does not descend, so a
    // subdirectory such as images would appear as an extra name and fail the comparison.
    std::set<std::string> names;
    for (auto& entry : fs::directory_iterator(writable("Download/5001"))) names.insert(entry.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"5001.json", "a.png", "escape.txt", "b.png"}));
    EXPECT_EQ(readText(writable("Download/5001/a.png")), "A");
    // This is where ../../escape.txt would land if it were resolved from Download/5001.
    EXPECT_FALSE(fs::exists(writable("escape.txt")));
    EXPECT_FALSE(fs::exists(writable("Download/5001.unpacking")));
    EXPECT_TRUE(table().hasDownloaded(5001, "http://x/5001.zip"));
}

TEST_F(ResTableTest, BrokenArchiveLeavesNoPackage)
{
    std::vector<char> junk(300, 'z');
    // The bytes hold no zip structure, so unpacking reports 1. No directory may remain, since its
    // mere existence would make the package count as downloaded.
    EXPECT_EQ(table().unzipPackageData(junk, "6001"), 1);
    EXPECT_FALSE(fs::exists(writable("Download/6001")));
    EXPECT_FALSE(fs::exists(writable("Download/6001.unpacking")));
}

TEST_F(ResTableTest, AHalfWrittenPackageIsNotTakenAsDownloadedAndIsClearedAtInit)
{
    // What a process killed in the middle of unpacking leaves behind.
    fs::create_directories(writable("Download/5001.unpacking"));
    writeText(writable("Download/5001.unpacking/5001.json"), "{");
    // Unpacking works under a name with a suffix, and the check looks for Download/5001 itself, so
    // the partial directory is not mistaken for the package.
    EXPECT_FALSE(table().hasDownloaded(5001, "http://content/5001.zip"));
    table().init();
    EXPECT_FALSE(fs::exists(writable("Download/5001.unpacking")));
    // Clearing the leftover does not touch the record: 5001 is still listed, only without a
    // package.
    EXPECT_FALSE(table().getDecorationItemById(5001)->hasDownLoaded());
}

TEST_F(ResTableTest, InitClearsWhatInterruptedWritesAndRemovalsLeft)
{
    // A removal killed after its rename, and writes killed before theirs.
    fs::create_directories(writable("Download/5001.removing/sub"));
    writeText(writable("Download/5001.removing/5001.json"), "{}");
    // Temporary names are the target's name plus a .tmp suffix, and they can lie in a list's
    // directory, in the cache or directly in Download, so the cleanup has to cover all of these
    // places.
    const char* temporaries[] = {"Download/category/category_local.json.tmp-41-0",
                                 "Download/material/material_local.json.tmp-41-1", "Download/77.png.tmp-41-2",
                                 "Download/Cache/0123abcd.tmp-41-3"};
    fs::create_directories(writable("Download/Cache"));
    fs::create_directories(writable("Download/category"));
    fs::create_directories(writable("Download/material"));
    for (const char* path : temporaries) writeText(writable(path), "{\"torn");
    table().init();
    EXPECT_FALSE(fs::exists(writable("Download/5001.removing")));
    for (const char* path : temporaries) EXPECT_FALSE(fs::exists(writable(path))) << path;
    // Still the packaged version: the torn temporary beside the local list was not read as that
    // list.
    EXPECT_EQ(table().getResListVersion("category"), 7);
}

TEST_F(ResTableTest, ADeletedPackageGoesAwayWholeThroughOneRename)
{
    fs::create_directories(writable("Download/70/sub"));
    writeText(writable("Download/70/70.json"), "{}");
    fs::create_directories(writable("Download/70.removing")); // an earlier removal cut short
    // The package is first renamed to 70.removing and then deleted. An interruption therefore
    // leaves either the whole package or a directory that no download check accepts and that init
    // clears.
    EXPECT_TRUE(table().deleteResource(70, "http://x/70.zip"));
    EXPECT_FALSE(fs::exists(writable("Download/70")));
    EXPECT_FALSE(fs::exists(writable("Download/70.removing")));
    EXPECT_TRUE(table().deleteResource(71, "")); // nothing there: nothing to remove
}

TEST_F(ResTableTest, UnpackedDecorationBecomesCompleteWithItsOutlinesFromThePackage)
{
    table().init();
    // There is no description here, so the one checked below can only come from the list. The
    // layer names its outline file, which has to be found inside the same package.
    const std::string config = R"({"id": 5001, "category_id": 31, "type_id": 0, "size": {"xw": 1, "yl": 1, "zh": 2},
        "quads": [{"rotation": 0, "flip_x": 0, "layers": [{"index": 0, "url": "5001_0.png", "physics_body": "5001_body.json"}]}]})";
    const std::string body = R"({"rigidBodies": [{"name": "b", "imageSize": {"width": 10, "height": 10},
        "polygons": [[{"x": 0, "y": 0}, {"x": 1, "y": 0}, {"x": 1, "y": 1}, {"x": 0, "y": 1}]]}]})";
    auto data = makeZip(writable("p.zip"), {{"5001.json", config}, {"5001_body.json", body}});
    ASSERT_EQ(table().unzipPackageData(data, "5001"), 0);
    // Fetched before the update, so that the next checks can show the record is completed in place
    // and pointers held elsewhere stay good.
    DecorationItem* record = table().getDecorationItemById(5001);
    ASSERT_TRUE(table().updateLocalResource("5001"));
    EXPECT_EQ(table().getDecorationItemById(5001), record);
    EXPECT_FALSE(record->isSummaryOnly());
    EXPECT_EQ(record->getDescription(), "downloadable");
    EXPECT_TRUE(record->canRotateTo(Rotation0));
    EXPECT_TRUE(record->hasPhysicsBody(Rotation0));
    // The corners run from 0 to 1 and the image is 10 by 10. The point (5, 5) lies outside the raw
    // square and inside only once the outline is scaled to the image size.
    EXPECT_TRUE(record->containsPoint({5, 5}, Rotation0));
    // The archive holds no picture, so this path is built from the package directory and the
    // layer's name without looking for the file.
    EXPECT_EQ(record->getImageFile(Rotation0, 0), writable("Download/5001/5001_0.png"));

    // A numeric id the table does not know is a failure, while a name that is no id counts as
    // done.
    EXPECT_FALSE(table().updateLocalResource("7777"));
    EXPECT_TRUE(table().updateLocalResource("material")); // not an id
}

TEST_F(ResTableTest, CategoryPackagesCompleteForEveryCategoryTheTableKnows)
{
    table().init();
    // 31 is local, 30 only packaged, 77 only in a fresh list that is not adopted (same version).
    writeText(writable("Download/category/category.json"),
              R"({"version": 7, "decoration": [{"id": 77, "parent_id": 30, "priority": 1, "description": "新",
                  "version": 1, "min_app_version": 0}], "cloth": [], "face": []})");
    table().setServerResListTable({{"category", {7, "u"}}});
    // The server's 7 is not above the local 7, so the fresh list is not taken over. The call still
    // succeeds, and 77 must be recognised from that list all the same.
    ASSERT_TRUE(table().updateLocalResList("category"));
    ASSERT_EQ(table().getResListVersion("category"), 7);
    for (const char* id : {"31", "30", "77"}) {
        EXPECT_FALSE(table().updateLocalResource(id)) << id << " before its package is there";
        // An empty directory is enough, since a category's package is judged by its presence.
        fs::create_directories(writable(std::string("Download/") + id));
        EXPECT_TRUE(table().updateLocalResource(id)) << id;
    }
}

TEST_F(ResTableTest, PackagedDecorationShippedOnlyAsItsEncipheredTwinIsListed)
{
    // An application package of its own: a list naming 3101, whose configuration is only a twin.
    const std::string app = writable("app");
    fs::create_directories(app + "/3101");
    writeText(app + "/material.json",
              R"({"version": 1, "decoration": [{"id": 3101, "category_id": 31, "description": "twin only"}]})");
    const std::string config = R"({"id": 3101, "category_id": 31, "type_id": 0,
        "quads": [{"rotation": 0, "flip_x": 0, "layers": [{"index": 0, "url": "3101_0.png"}]}]})";
    std::vector<uint8_t> cipher(size_t(teaChainEncryptedLength(int(config.size()))));
    // Enciphered with the key JsonParse supplies for content files, so that the table can decipher
    // it while loading.
    TeaEncrypt(reinterpret_cast<const uint8_t*>(config.data()), int(config.size()), JsonParse::contentKey(),
               cipher.data(), int(cipher.size()));
    // Built from iterators, so zero bytes in the cipher do not cut it short. No 3101.json is
    // written beside it, which leaves the twin as the only source.
    writeText(app + "/3101/3101.wo", std::string(cipher.begin(), cipher.end()));
    // Replaces the search paths, so that only this directory counts as the package. It has to
    // happen before init reads the lists.
    engine::FileUtils::getInstance()->setSearchPaths({app});

    table().init();
    DecorationItem* record = table().getDecorationItemById(3101);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getDescription(), "twin only");
    EXPECT_TRUE(record->canRotateTo(Rotation0));
}

TEST_F(ResTableTest, FreshListReplacesTheLocalOneOnlyWhenTheServerIsNewer)
{
    table().init();
    fs::create_directories(writable("Download/5001"));
    writeText(writable("Download/material/material.json"),
              R"({"version": 9, "decoration": [{"id": 5001, "category_id": 31, "description": "renamed", "version": 3},
                  {"id": 5002, "category_id": 31, "description": "new"}], "cloth": [], "face": []})");

    // The file says 9, but the server's version decides: 4 is not above the local 4, so 5002 stays
    // unknown although the call returns true.
    table().setServerResListTable({{"material", {4, "u"}}});
    EXPECT_TRUE(table().updateLocalResList("material"));
    EXPECT_EQ(table().getDecorationItemById(5002), nullptr);

    table().setServerResListTable({{"material", {9, "u"}}});
    EXPECT_TRUE(table().updateLocalResList("material"));
    EXPECT_EQ(table().getResListVersion("material"), 9);
    ASSERT_NE(table().getDecorationItemById(5002), nullptr);
    EXPECT_EQ(table().getDecorationItemById(5001)->getDescription(), "renamed");
    EXPECT_FALSE(fs::exists(writable("Download/5001"))); // older package dropped
    // A resource id is not the name of a list, so there is nothing to merge and the call fails.
    EXPECT_FALSE(table().updateLocalResList("5001"));

    // The local copy now on disk is what a restart reads.
    ResTable::destroyInstance();
    table().init();
    EXPECT_EQ(table().getResListVersion("material"), 9);
    ASSERT_NE(table().getDecorationItemById(5002), nullptr);
    EXPECT_EQ(table().getDecorationItemById(5002)->getDescription(), "new");
}

TEST_F(ResTableTest, FreshCategoryListDropsOlderCategoryPackages)
{
    table().init();
    // Stands for a package fetched under an older version of category 31, which the fresh list
    // raises to 3.
    fs::create_directories(writable("Download/31"));
    writeText(writable("Download/category/category.json"),
              R"({"version": 8, "decoration": [{"id": 31, "parent_id": 30, "priority": 1, "description": "新",
                  "version": 3, "min_app_version": 0}], "cloth": [], "face": []})");
    table().setServerResListTable({{"category", {8, "u"}}});
    EXPECT_TRUE(table().updateLocalResList("category"));
    EXPECT_EQ(table().getResListVersion("category"), 8);
    EXPECT_EQ(table().getCategoryItemById(31).getDescription(), "新");
    EXPECT_FALSE(fs::exists(writable("Download/31")));
    // The search text has no space after the colon, while the fresh file has one, so a match means
    // the table wrote its own merged copy.
    EXPECT_NE(readText(writable("Download/category/category_local.json")).find("\"version\":8"), std::string::npos);
}

TEST_F(ResTableTest, DeletingResources)
{
    // The nested directory makes sure that a package is removed with everything below it.
    fs::create_directories(writable("Download/70/sub"));
    writeText(writable("Download/71.png"), "x");
    // A list's directory holds the player's local copy: never removed, whatever the address.
    for (const char* list : {"category", "material", "decoration", "face", "cloth"}) {
        fs::create_directories(writable(std::string("Download/") + list));
        writeText(writable(std::string("Download/") + list + "/" + list + "_local.json"), "{}");
        for (const char* url : {"", "http://x/list.zip"}) {
            EXPECT_FALSE(table().deleteResource(list, url)) << list << " " << url;
            EXPECT_TRUE(fs::exists(writable(std::string("Download/") + list + "/" + list + "_local.json"))) << list;
        }
    }
    // An address ending in json names nothing that can be removed, so the call fails and leaves
    // the directory for the next line.
    EXPECT_FALSE(table().deleteResource(70, "http://x/70.json"));
    EXPECT_TRUE(table().deleteResource(70, "http://x/70.zip"));
    EXPECT_FALSE(fs::exists(writable("Download/70")));
    EXPECT_TRUE(table().deleteResource(71, "http://x/71.png"));
    EXPECT_FALSE(fs::exists(writable("Download/71.png")));
}

TEST_F(ResTableTest, DirectoriesAreMadeForTheOwnerOnlyAndCachedPicturesNamedByDigest)
{
    // The digest covers the whole address and no extension is added, so two addresses ending in
    // the same file name get different cache files.
    const std::string cache = ResTable::getFilePath("http://x/pic.jpg");
    EXPECT_EQ(cache, writable("Download/Cache/") + md5("http://x/pic.jpg"));
    ResTable::getPackageDirectory(88, true);
    for (const char* dir : {"Download", "Download/Cache", "Download/88"}) {
        auto perms = fs::status(writable(dir)).permissions();
        // The mask drops special bits such as setuid, leaving a comparison with mode 0700: nothing
        // for group or others.
        EXPECT_EQ(perms & fs::perms::all, fs::perms::owner_all) << dir;
    }
    // None of the three levels exists yet, so parents have to be created too.
    EXPECT_TRUE(FileTool::makeDirectory(writable("Download/a/b/c")));
    EXPECT_TRUE(fs::is_directory(writable("Download/a/b/c")));
    EXPECT_TRUE(FileTool::makeDirectory("relative/inside")); // taken below the writable path
    EXPECT_TRUE(fs::is_directory(writable("relative/inside")));
}

} // namespace
