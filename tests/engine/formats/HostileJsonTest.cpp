// Every engine reader of JSON goes through the one parse: nesting deep enough to overflow a
// recursive parser and files over the size cap are refused, never a crash.
#include "engine/armature/ArmatureData.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/formats/FormatError.h"
#include "engine/formats/JsonDocument.h"
#include "engine/formats/JsonRead.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/ui/LayoutData.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

// About a megabyte of opening brackets, and the same depth closed again.
const std::string& openOnly()
{
    // A function-local static is built on the first call and lives until the program ends, so the
    // pointers that the loops take to it stay valid. 1 << 20 is 1,048,576 brackets, none of them
    // closed, so the text is both very deep and incomplete.
    static const std::string text(1 << 20, '[');
    return text;
}
const std::string& balanced()
{
    // 524,288 opening brackets and as many closing ones, the same total size as openOnly(). This
    // text is well-formed JSON, so a reader cannot turn it down for bad syntax.
    static const std::string text = std::string(1 << 19, '[') + std::string(1 << 19, ']');
    return text;
}

// Only FormatError counts as a refusal. A normal return gives false, and an exception of another
// type passes through and fails the test, so a reader that leaks some other error is noticed.
bool refusedAsFormatError(const std::function<void()>& read)
{
    try {
        read();
    } catch (const engine::FormatError&) {
        return true;
    }
    return false;
}

TEST(HostileJsonTest, DeepNestingIsRefusedByEveryDecoder)
{
    // Each entry wraps one reader in the same signature and drops its result, since only the way
    // it fails matters here. A new reader of JSON text is covered by adding a line.
    const std::pair<const char*, std::function<void(const std::string&)>> decoders[] = {
        {"layout", [](const std::string& t) { engine::ui::parseLayout(t); }},
        {"armature", [](const std::string& t) { engine::armature::parseArmatureExport(t); }},
        {"display record", [](const std::string& t) { engine::armature::parseDisplayData(t); }},
    };
    // Named references, not a structured binding: clang 14 cannot capture those in a lambda.
    for (const auto& entry : decoders) {
        const char* name = entry.first;
        const auto& decode = entry.second;
        // The list holds pointers because an initializer list of strings would copy both megabyte
        // texts on each round.
        for (const std::string* text : {&openOnly(), &balanced()})
            EXPECT_TRUE(refusedAsFormatError([&] { decode(*text); })) << name << ", " << text->size() << " bytes";
    }

    // At the level of the parser the two texts part ways: the unclosed one is an error, while the
    // balanced one parses into an array 524,288 levels deep. Depth alone is therefore no parse
    // error, and the parse must not use up the call stack to get there.
    rapidjson::Document document;
    EXPECT_FALSE(engine::json::parseText(document, openOnly()));
    EXPECT_TRUE(engine::json::parseText(document, balanced()));
    EXPECT_TRUE(document.IsArray());
}

TEST(HostileJsonTest, TextOverTheCapIsNotParsed)
{
    // The cap is inclusive. Two bytes of JSON plus cap - 2 spaces make exactly kMaxTextBytes,
    // which still parses; trailing spaces are legal JSON, so size is the only thing under test.
    std::string text = "{}";
    text.append(engine::json::kMaxTextBytes - text.size(), ' ');
    rapidjson::Document document;
    EXPECT_TRUE(engine::json::parseText(document, text));
    // One more space puts the text a byte over. The document still holds the result of the
    // successful parse, so the refusal has to replace that state with an error for callers who
    // look at the document and not at the returned bool.
    text.push_back(' ');
    EXPECT_FALSE(engine::json::parseText(document, text));
    EXPECT_TRUE(document.HasParseError());
}

TEST(HostileJsonTest, NumbersBeyondDoubleRangeAreRefusedHoweverWritten)
{
    // The parser itself refuses the first; the others it would turn into infinity.
    for (const char* text : {R"({"n": 1e309})", R"({"n": -4000409114335411111e308})", R"([[{"a": [18446744073709551616e300]}]])",
                             R"({"size": {"zh": 17976931348623159e292}})"}) {
        // The texts hide the number at different depths: in an object, in an array inside nested
        // arrays, in an inner object. The last is a near miss, since 17976931348623159e292 equals
        // 1.7976931348623159e308 and the largest double is about 1.7976931348623157e308.
        rapidjson::Document document;
        EXPECT_FALSE(engine::json::parseText(document, text)) << text;
        EXPECT_TRUE(document.HasParseError()) << text;
        // The error code is the same whether the parser or the later check found the number, so
        // callers need not tell the two apart.
        EXPECT_EQ(document.GetParseError(), rapidjson::kParseErrorNumberTooBig) << text;
    }
    // The largest finite double and the smallest subnormal one both lie inside the range and must
    // still be accepted.
    rapidjson::Document document;
    EXPECT_TRUE(engine::json::parseText(document, R"({"n": 1.7976931348623157e308, "m": -5e-324})"));
}

// Points the process-wide FileUtils and UserDefault at a temporary directory for the length of one
// test, so settings files are written there and not in the real writable path.
class HostileJsonFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old path is kept because FileUtils outlives the test. Destroying the UserDefault
        // instance after the switch makes the next getInstance() load from the temporary directory
        // instead of answering from values read earlier.
        savedWritable_ = engine::FileUtils::getInstance()->getWritablePath();
        engine::FileUtils::getInstance()->setWritablePath(dir_.path());
        engine::UserDefault::destroyInstance();
    }
    void TearDown() override
    {
        // The store goes first, while the writable path still names the directory it was loaded
        // from; only then is the old path put back.
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(savedWritable_);
    }
    std::string write(const std::string& name, const std::string& text)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before its path is returned.
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return dir_ / name;
    }
    // A document that would decode, padded with spaces to one byte over the cap.
    std::string writeOversized(const std::string& name, const std::string& document)
    {
        std::string text = document;
        // For "{}" this adds cap - 1 spaces to 2 bytes, which gives cap + 1. The document must be
        // shorter than the cap, or the unsigned subtraction would wrap.
        text.append(engine::json::kMaxTextBytes + 1 - text.size(), ' ');
        return write(name, text);
    }

    // Members are destroyed after TearDown, so the directory still exists while the store is torn
    // down and the path restored.
    testing_support::TempDirectory dir_;
    std::string savedWritable_;
};

TEST_F(HostileJsonFileTest, FileOverTheCapIsNotRead)
{
    std::string text;
    EXPECT_TRUE(engine::json::readTextFile(write("small.json", "{}"), text));
    EXPECT_EQ(text, "{}");
    // The string still holds "{}" from the call before, so the check that it is empty shows that a
    // refused read clears its output.
    EXPECT_FALSE(engine::json::readTextFile(writeOversized("big.json", "{}"), text));
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(engine::json::readTextFile(dir_ / "missing.json", text));
    // readFileText reports the same oversized file by throwing, where readTextFile returns false.
    EXPECT_TRUE(refusedAsFormatError([&] { engine::json::readFileText(dir_ / "big.json", "layout"); }));

    const std::string armature =
        R"({"format": "lumicot-armature", "version": 1, "bones": [{"name": "root"}]})";
    auto& armatures = engine::armature::ArmatureDataManager::getInstance();
    // The armature text is the same in both files, so only the padding can explain the second
    // result. Success returns the file name without its extension, and refusal returns an empty
    // string.
    EXPECT_EQ(armatures.addArmatureFileInfo(write("fits.ExportJson", armature)), "fits");
    EXPECT_EQ(armatures.addArmatureFileInfo(writeOversized("huge.ExportJson", armature)), "");
    // The manager is a singleton, so the entry is taken out again to keep it from later tests.
    // Removal takes the full file name, not the shortened name that adding returned.
    armatures.removeArmatureFileInfo("fits.ExportJson");
}

TEST_F(HostileJsonFileTest, SettingsFileNestedTooDeepIsSetAsideAndTheGameStarts)
{
    // Both rounds use the same directory, so the second one also meets the .unreadable file and
    // the settings saved by the first.
    for (const std::string* text : {&openOnly(), &balanced()}) {
        write(engine::UserDefault::kFileName, *text);
        // Without this the existing instance would go on answering from memory and the file just
        // written would not be looked at.
        engine::UserDefault::destroyInstance();
        auto* store = engine::UserDefault::getInstance();
        // Getting the caller's default of 7 shows that nothing was taken from the file.
        EXPECT_EQ(store->getIntegerForKey("n", 7), 7);
        store->setIntegerForKey("n", 3);
        EXPECT_TRUE(fs::exists(dir_ / (std::string(engine::UserDefault::kFileName) + ".unreadable")));
        // A new instance has to find the 3 on disk, which proves that saving works again once the
        // bad file is out of the way.
        engine::UserDefault::destroyInstance();
        EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("n", 7), 3);
    }
}

TEST_F(HostileJsonFileTest, SettingsFileWithANumberBeyondDoubleRangeIsSetAsideAndChangesSurvive)
{
    write(engine::UserDefault::kFileName, R"({"n": -4000409114335411111e308, "kWebHost": "http://h"})");
    auto* store = engine::UserDefault::getInstance();
    // The string beside the bad number is valid, yet it is not salvaged: the file is set aside as
    // a whole and the default comes back.
    EXPECT_EQ(store->getStringForKey("kWebHost", "none"), "none");
    store->setIntegerForKey("fuzz", 3);
    engine::UserDefault::destroyInstance();
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("fuzz", 7), 3);
}

TEST_F(HostileJsonFileTest, SettingsFileOverTheCapIsSetAside)
{
    writeOversized(engine::UserDefault::kFileName, R"({"n": 5})");
    // The padded document would give 5 if it were read, so 7 means that its size alone kept it
    // out.
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("n", 7), 7);
    EXPECT_TRUE(fs::exists(dir_ / (std::string(engine::UserDefault::kFileName) + ".unreadable")));
}

TEST_F(HostileJsonFileTest, SettingsNumbersAnIntCannotHoldAreNotReadAsIntegers)
{
    // An int here spans -2147483648 to 2147483647. "edge" and "low" sit exactly on the limits and
    // are read, while "past" is one above and gives the default of 5. "fraction" is cut toward
    // zero, so -7.9 becomes -7 and not -8.
    write(engine::UserDefault::kFileName,
          R"({"big": -4.2e35, "huge": 1e300, "edge": 2147483647.0, "past": 2147483648.0, "low": -2147483648.0,
              "fraction": -7.9})");
    auto* store = engine::UserDefault::getInstance();
    EXPECT_EQ(store->getIntegerForKey("big", 5), 5);
    EXPECT_EQ(store->getIntegerForKey("huge", 5), 5);
    EXPECT_EQ(store->getIntegerForKey("past", 5), 5);
    EXPECT_EQ(store->getIntegerForKey("edge", 5), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, and the minus sign would be
    // applied to that wider literal.
    EXPECT_EQ(store->getIntegerForKey("low", 5), -2147483647 - 1);
    EXPECT_EQ(store->getIntegerForKey("fraction", 5), -7);
    // The value stays in the store and can be read as a double; only the conversion to int is
    // refused.
    EXPECT_DOUBLE_EQ(store->getDoubleForKey("big"), -4.2e35);
}

} // namespace
