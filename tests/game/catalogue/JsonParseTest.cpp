// The content reader: the enciphered twin first, the plain file next, and the packer that makes twins.
#include "game/catalogue/JsonParse.h"
#include "game/catalogue/TeaCipher.h"
#include "tests/game/catalogue/CatalogueFixture.h"

#include <cstdlib>
#include <vector>

namespace {

// Checks how JsonParse::readFile finds and decodes a content file: the enciphered ".wo" twin is
// tried first, then the plain JSON, and a parse error in the returned document means there is no
// data. Most tests write files with a fixed key and read them back with the same key; leaving the
// key out selects the build's own. The last test runs the packer program and reads what it
// produced.
const uint8_t kTestKey[16] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};

class JsonParseTest : public CatalogueFixture {
protected:
    // The buffer is sized by teaChainEncryptedLength, since the cipher text need not be as long as
    // the plain text. Building the string from iterators keeps zero bytes that a C string would
    // cut at.
    void writeEnciphered(const std::string& path, const std::string& text)
    {
        std::vector<uint8_t> cipher(size_t(teaChainEncryptedLength(int(text.size()))));
        TeaEncrypt(reinterpret_cast<const uint8_t*>(text.data()), int(text.size()), kTestKey, cipher.data(),
                   int(cipher.size()));
        writeText(path, std::string(cipher.begin(), cipher.end()));
    }
};

TEST_F(JsonParseTest, EncipheredTwinPathsReplaceOnlyTheLastExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"cloth_local.json", "cloth_local.wo"},
        {"dir/name", "dir/name.wo"},
        {"/home/u/.local/share/list", "/home/u/.local/share/list.wo"},
        {"/home/u/.local/share/list.json", "/home/u/.local/share/list.wo"},
        {"a.b.json", "a.b.wo"},
    };
    // A dot counts as an extension only in the last part of the path: "a.b.json" becomes "a.b.wo",
    // while the dot of ".local" is left alone and ".wo" is appended to "list".
    for (auto [path, expected] : cases) EXPECT_EQ(JsonParse::getEncipheredPath(path), expected) << path;
}

TEST_F(JsonParseTest, TwinIsPreferredOverThePlainFile)
{
    writeText(writable("cloth_local.json"), R"({"from": "plain"})");
    writeEnciphered(writable("cloth_local.wo"), R"({"from": "twin"})");
    rapidjson::Document doc = JsonParse::readFile(writable("cloth_local.json"), kTestKey);
    ASSERT_TRUE(doc.IsObject());
    EXPECT_STREQ(doc["from"].GetString(), "twin");
}

TEST_F(JsonParseTest, PlainFileIsReadWhenThereIsNoTwin)
{
    writeText(writable("list.json"), R"({"from": "plain"})");
    rapidjson::Document doc = JsonParse::readFile(writable("list.json"), kTestKey);
    ASSERT_TRUE(doc.IsObject());
    EXPECT_STREQ(doc["from"].GetString(), "plain");
}

TEST_F(JsonParseTest, PathWithoutAnExtensionLooksForTheAppendedTwin)
{
    const std::string dir = writable(".local");
    std::filesystem::create_directory(dir);
    // Cutting at the last dot of the whole path would look for a twin named after the directory
    // and miss this one.
    writeEnciphered(dir + "/list.wo", R"([1, 2])");
    rapidjson::Document doc = JsonParse::readFile(dir + "/list", kTestKey);
    ASSERT_TRUE(doc.IsArray());
    EXPECT_EQ(doc.Size(), 2u);
}

TEST_F(JsonParseTest, ATwinShippedAloneIsFoundThroughTheSearchPaths)
{
    auto* files = engine::FileUtils::getInstance();
    files->addSearchPath(temp_.path(), true);
    // Task.json exists nowhere in this test, so the twin's own name has to be looked up in the
    // search paths.
    writeEnciphered(writable("Task.wo"), R"({"from": "twin"})");
    rapidjson::Document doc = JsonParse::readFile("Task.json", kTestKey);
    ASSERT_TRUE(doc.IsObject());
    EXPECT_STREQ(doc["from"].GetString(), "twin");
}

TEST_F(JsonParseTest, UndecipherableTwinGivesNoDataEvenWithAPlainFile)
{
    writeText(writable("list.json"), R"({"from": "plain"})");
    writeEnciphered(writable("list.wo"), R"({"from": "twin"})");
    rapidjson::Document doc = JsonParse::readFile(writable("list.json")); // the build's key
    // The twin was written with another key and cannot be read. Its presence alone rules out the
    // plain file, so there is no quiet fall back to "plain".
    EXPECT_TRUE(doc.HasParseError());
    EXPECT_FALSE(doc.IsObject() || doc.IsArray());
}

TEST_F(JsonParseTest, EmptyPlaintextAndMissingFilesGiveAParseError)
{
    // Empty text is not valid JSON, so an empty twin ends in a parse error just as a missing file
    // does.
    writeEnciphered(writable("empty.wo"), "");
    EXPECT_TRUE(JsonParse::readFile(writable("empty.json"), kTestKey).HasParseError());
    EXPECT_TRUE(JsonParse::readFile(writable("missing.json"), kTestKey).HasParseError());
}

TEST_F(JsonParseTest, NamesResolveThroughTheSearchPaths)
{
    rapidjson::Document doc = JsonParse::readFile("category.json");
    ASSERT_TRUE(doc.IsObject());
    EXPECT_EQ(doc["version"].GetInt(), 1);
}

TEST_F(JsonParseTest, PackerOutputReadsBackWithTheSameKey)
{
    const std::string config = writable("packaging.conf");
    // The sixteen characters of content_key are the bytes of kTestKey, which is why the packed
    // file can be read with it.
    writeText(config, "# test key\ncontent_key=0123456789abcdef\n");
    const std::string input = writable("table.json");
    writeText(input, R"({"tasks": [1, 2, 3], "名字": "任务"})");
    const std::string command = std::string(LUMICOT_PACKER) + " --config " + config + " " + input;
    ASSERT_EQ(std::system(command.c_str()), 0);
    // With the plain file gone, the read below can be answered by the packer's twin alone.
    std::filesystem::remove(input);

    rapidjson::Document doc = JsonParse::readFile(input, kTestKey);
    ASSERT_TRUE(doc.IsObject());
    EXPECT_EQ(doc["tasks"].Size(), 3u);
    EXPECT_STREQ(doc["名字"].GetString(), "任务");
}

} // namespace
