// Hostile packages: names that do not fit, too many entries, sizes beyond the limits or lying.
#include "engine/platform/UserDefault.h"
#include "game/catalogue/PackageUnpacker.h"
#include "tests/game/catalogue/CatalogueFixture.h"
#include "tests/game/catalogue/ZipFixture.h"
#include "engine/base/Log.h"

#include <zlib.h>

#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;

// A stored entry whose declared size and checksum are given, not derived from its bytes.
std::vector<char> zipWithDeclaredSize(const std::string& scratch, const std::string& name, const std::string& bytes,
                                      uLong declaredSize, uLong declaredCrc)
{
    zipFile zip = zipOpen64(scratch.c_str(), APPEND_STATUS_CREATE);
    zip_fileinfo info{};
    // The last three arguments mean stored, level 0 and raw. In raw mode the library takes size
    // and checksum from the closing call, which is what lets them differ from the bytes written.
    zipOpenNewFileInZip2(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1);
    zipWriteInFileInZip(zip, bytes.data(), unsigned(bytes.size()));
    zipCloseFileInZipRaw(zip, declaredSize, declaredCrc);
    zipClose(zip, nullptr);
    // Read only after `zipClose`, which writes the central directory; without that the archive
    // could not be opened.
    std::ifstream in(scratch, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

uLong crcOf(const std::string& bytes)
{
    return crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()));
}

// Collects the log line by line, so tests can count messages, and renews the settings around each
// test so that limits set in one do not reach the next.
class PackageUnpackerTest : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        engine::UserDefault::destroyInstance(); // the settings of this test's writable directory
        engine::setLogSink([this](const std::string& line) { logged_.push_back(line); });
    }
    void TearDown() override
    {
        engine::setLogSink(nullptr);
        engine::UserDefault::destroyInstance();
        CatalogueFixture::TearDown();
    }
    std::set<std::string> filesIn(const std::string& dir)
    {
        std::set<std::string> names;
        for (auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
        return names;
    }
    // True only if both the package directory and its `.unpacking` sibling are gone, so a refusal
    // that leaves a half-unpacked directory fails too.
    bool nothingLeftOf(const std::string& name)
    {
        return !fs::exists(writable("Download/" + name)) && !fs::exists(writable("Download/" + name + ".unpacking"));
    }

    std::vector<std::string> logged_;
};

TEST_F(PackageUnpackerTest, NamesTooLongForAFileAreSkippedWithOneLineEach)
{
    // The third name is short in its folder part but has 300 characters in its last part, beyond
    // the 255 bytes common file systems allow.
    const std::string longName(1024, 'n'), longer(3000, 'm'), longFile = "dir/" + std::string(300, 'f');
    auto data = makeZip(writable("p.zip"), {{longName, "1"}, {"5001.json", "{}"}, {longer, "2"}, {longFile, "3"}});
    logged_.clear();
    // Returns 0 for success: unusable names cost only their own entries, not the package.
    ASSERT_EQ(ResTable::getInstance()->unzipPackageData(data, "5001"), 0);
    EXPECT_EQ(filesIn(writable("Download/5001")), (std::set<std::string>{"5001.json"}));
    EXPECT_EQ(logged_.size(), 3u);
    for (const std::string& line : logged_) EXPECT_NE(line.find("skipped"), std::string::npos) << line;
}

TEST_F(PackageUnpackerTest, PackagesBeyondTheLimitsAreRefusedWhole)
{
    const std::string hundred(100, 'x');
    struct Case {
        const char* what;
        PackageLimits limits;
        std::vector<std::pair<std::string, std::string>> entries;
        bool accepted;
    };
    // The limits are entries, bytes per entry and bytes in all. Folder entries count: "a", "b" and
    // "c/" make the three allowed, while "d/" is the fourth in the next case. Repeated names add
    // up to 200 bytes against 150, though only one file of 100 could remain.
    const Case cases[] = {
        {"at every limit", {3, 100, 200}, {{"a", hundred}, {"b", hundred}, {"c/", ""}}, true},
        {"one entry too many", {3, 100, 300}, {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d/", ""}}, false},
        {"an entry too large", {3, 99, 300}, {{"a", hundred}}, false},
        {"too much in all", {3, 100, 199}, {{"a", hundred}, {"b", hundred}}, false},
        {"repeated names count twice", {3, 100, 150}, {{"a", hundred}, {"a", hundred}}, false},
    };
    for (const Case& c : cases) {
        auto data = makeZip(writable("p.zip"), c.entries);
        const std::string dir = writable("out");
        EXPECT_EQ(unpackPackage(data.data(), data.size(), dir, "", c.limits), c.accepted) << c.what;
        EXPECT_EQ(fs::exists(dir), c.accepted) << c.what;
        // Cleared for the next case, whose check of the directory would otherwise see this one's.
        fs::remove_all(dir);
    }
}

TEST_F(PackageUnpackerTest, DeclaredSizesBoundWhatIsRead)
{
    const std::string ten = "0123456789";
    const std::string dir = writable("out");
    // Fewer bytes than declared: refused.
    auto shortEntry = zipWithDeclaredSize(writable("s.zip"), "a.bin", ten, 1000, crcOf(ten));
    EXPECT_FALSE(unpackPackage(shortEntry.data(), shortEntry.size(), dir, "", PackageLimits{}));
    EXPECT_FALSE(fs::exists(dir));
    // More bytes than declared: reading stops at the declared size.
    auto longEntry = zipWithDeclaredSize(writable("l.zip"), "a.bin", ten, 4, crcOf(ten.substr(0, 4)));
    // The checksum covers only "0123", the part that is read, so the entry passes as whole and the
    // other six bytes are left out.
    ASSERT_TRUE(unpackPackage(longEntry.data(), longEntry.size(), dir, "", PackageLimits{}));
    EXPECT_EQ(readText(dir + "/a.bin"), "0123");
}

TEST_F(PackageUnpackerTest, DefaultLimitsAndSettingsReachTheResourceTable)
{
    // The defaults: 2,000 entries and 32 MiB per entry.
    std::vector<std::pair<std::string, std::string>> many;
    // Empty entries, so only their number can break a limit: 2,001 is one too many, and after
    // `pop_back` exactly 2,000 pass.
    for (int i = 0; i < 2001; ++i) many.push_back({std::to_string(i), ""});
    auto data = makeZip(writable("m.zip"), many);
    EXPECT_EQ(ResTable::getInstance()->unzipPackageData(data, "5001"), 1);
    EXPECT_TRUE(nothingLeftOf("5001"));
    many.pop_back();
    data = makeZip(writable("m.zip"), many);
    EXPECT_EQ(ResTable::getInstance()->unzipPackageData(data, "5002"), 0);

    // One byte over the 33,554,432 allowed; zeros compress so well that the download itself stays
    // small.
    data = makeZip(writable("b.zip"), {{"big", std::string((32u << 20) + 1, '\0')}});
    EXPECT_LT(data.size(), 100000u); // a small download that would unpack to more than the limit
    EXPECT_EQ(ResTable::getInstance()->unzipPackageData(data, "5003"), 1);
    EXPECT_TRUE(nothingLeftOf("5003"));

    // Lower limits from the settings.
    engine::UserDefault::destroyInstance();
    auto* settings = engine::UserDefault::getInstance();
    // Takes effect on the same table without a restart, so the limits are looked up at each
    // unpacking.
    settings->setIntegerForKey("package_max_entries", 2);
    data = makeZip(writable("t.zip"), {{"a", "1"}, {"b", "2"}, {"c", "3"}});
    EXPECT_EQ(ResTable::getInstance()->unzipPackageData(data, "5004"), 1);
    EXPECT_TRUE(nothingLeftOf("5004"));
    settings->setIntegerForKey("package_max_entries", 0); // not positive: the default again
    settings->setIntegerForKey("package_max_total_bytes", 5);
    // The package still has three entries of one byte each: over the earlier limit of 2, but
    // within 2,000 entries and 5 bytes.
    EXPECT_EQ(ResTable::getInstance()->unzipPackageData(data, "5005"), 0);
    data = makeZip(writable("t.zip"), {{"a", "123"}, {"b", "456"}});
    // Each file is within the limits by itself, but 3 + 3 bytes exceed the total of 5.
    EXPECT_EQ(ResTable::getInstance()->unzipPackageData(data, "5006"), 1);
    EXPECT_TRUE(nothingLeftOf("5006"));
}

} // namespace
