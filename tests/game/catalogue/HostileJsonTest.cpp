// Hostile catalogue files: nesting deep enough to overflow a recursive parser, and files over the
// size cap, are refused as unreadable and leave start-up running.
#include "game/catalogue/JsonParse.h"
#include "game/catalogue/TeaCipher.h"
#include "game/room/DecorationItem.h"
#include "tests/game/catalogue/CatalogueFixture.h"

#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

const uint8_t kTestKey[16] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};

// About a megabyte of opening brackets: far deeper than any thread's stack allows a recursive
// parser to go.
const std::string& deepText()
{
    static const std::string text(1 << 20, '[');
    return text;
}

class HostileJsonTest : public CatalogueFixture {
protected:
    void writeEnciphered(const std::string& path, const std::string& text)
    {
        std::vector<uint8_t> cipher(size_t(teaChainEncryptedLength(int(text.size()))));
        TeaEncrypt(reinterpret_cast<const uint8_t*>(text.data()), int(text.size()), kTestKey, cipher.data(),
                   int(cipher.size()));
        writeText(path, std::string(cipher.begin(), cipher.end()));
    }
    // A list that would be valid, padded with spaces to just over the cap.
    static std::string oversizedList(int version)
    {
        std::string text = R"({"version": )" + std::to_string(version) + R"(, "decoration": [], "cloth": [], "face": []})";
        text.append((size_t(16) << 20) + 1 - text.size(), ' ');
        return text;
    }
};

TEST_F(HostileJsonTest, ContentReaderRefusesDeepNestingPlainAndEnciphered)
{
    writeText(writable("plain.json"), deepText());
    writeEnciphered(writable("twin.wo"), deepText());
    for (const char* name : {"plain.json", "twin.json"}) {
        rapidjson::Document doc = JsonParse::readFile(writable(name), kTestKey);
        EXPECT_TRUE(doc.HasParseError()) << name;
        EXPECT_FALSE(doc.IsObject() || doc.IsArray()) << name;
    }
}

TEST_F(HostileJsonTest, ContentReaderRefusesAFileOverTheCap)
{
    writeText(writable("big.json"), oversizedList(3));
    rapidjson::Document doc = JsonParse::readFile(writable("big.json"), kTestKey);
    EXPECT_TRUE(doc.HasParseError());
}

TEST_F(HostileJsonTest, DownloadedRecordNestedTooDeepLeavesStartUpWithItsSummary)
{
    // The packaged local list names 5001; its downloaded package holds a hostile record.
    fs::create_directories(writable("Download/5001"));
    writeText(writable("Download/5001/5001.json"), deepText());
    ResTable::getInstance()->init();
    DecorationItem* record = ResTable::getInstance()->getDecorationItemById(5001);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->isSummaryOnly());
    EXPECT_EQ(record->getDescription(), "downloadable");

    // Every later start reads the same files and comes up the same way.
    ResTable::destroyInstance();
    ResTable::getInstance()->init();
    ASSERT_NE(ResTable::getInstance()->getDecorationItemById(5001), nullptr);
}

TEST_F(HostileJsonTest, LocalListsNestedTooDeepOrOverTheCapAreNotRead)
{
    fs::create_directories(writable("Download/category"));
    fs::create_directories(writable("Download/material"));
    writeText(writable("Download/category/category_local.json"), deepText());
    writeText(writable("Download/material/material_local.json"), oversizedList(99));
    ResTable::getInstance()->init();
    EXPECT_EQ(ResTable::getInstance()->getResListVersion("category"), -1);
    EXPECT_EQ(ResTable::getInstance()->getResListVersion("material"), -1);
    // The packaged lists still load.
    EXPECT_NE(ResTable::getInstance()->getDecorationItemById(3001), nullptr);
}

} // namespace
