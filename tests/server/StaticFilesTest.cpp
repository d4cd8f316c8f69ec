// Resolving request paths inside one directory, links included; avatar addresses.
#include "server/Profiles.h"
#include "server/StaticFiles.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace server;
namespace fs = std::filesystem;

namespace {

// Checks which request paths fileInside resolves and how avatarUrl builds its addresses. SetUp
// lays out a fresh tree for each path test: a served root, a secret file just outside it, and two
// links within the root, one leading out and one staying in. Names that must be refused thus
// mostly point at things that do exist, so a refusal comes from the path rules and not from a
// missing file.
class StaticFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        top = fs::path(temp.path()) / "static";
        fs::create_directories(top / "root" / "thumbs");
        std::ofstream(top / "secret.txt") << "secret";
        std::ofstream(top / "root" / "thumbs" / "a.png") << "png";
        fs::create_symlink(top / "secret.txt", top / "root" / "leak.txt");
        fs::create_symlink(top / "root" / "thumbs" / "a.png", top / "root" / "inside.png");
        root = (top / "root").string();
    }
    testing_support::TempDirectory temp;
    fs::path top;
    std::string root;
};

TEST_F(StaticFilesTest, ServesPlainNamesInsideTheRoot)
{
    // The expected path is canonical because fileInside returns it with links resolved, and the
    // temporary directory may itself lie behind a link.
    EXPECT_EQ(fileInside(root, "thumbs/a.png"), fs::canonical(top / "root" / "thumbs" / "a.png").string());
    EXPECT_TRUE(fileInside(root, "inside.png"));
}

TEST_F(StaticFilesTest, RefusesEverythingElse)
{
    // The length 14 keeps the embedded zero byte: 12 characters, the zero and the x. Built from
    // the literal alone, the string would end at "thumbs/a.png", a name that is served.
    const std::vector<std::string> refused = {
        "", "../secret.txt", "thumbs/../../secret.txt", "./thumbs/a.png", "thumbs//a.png", "/etc/passwd",
        "thumbs\\..\\..\\secret.txt", std::string("thumbs/a.png\0x", 14), "%2e%2e/secret.txt", "thumbs/",
        "thumbs", "leak.txt", "missing.png",
    };
    for (const auto& path : refused)
        EXPECT_FALSE(fileInside(root, path)) << path;
}

// 10004 leaves remainder 0 and takes the first host, 10003 leaves 3 and takes the fourth. Sizes up
// to 30 give 30, 31 to 50 give 50, and 51 already gives 100.
TEST(ProfilesTest, AvatarHostIsAccountModFourPlusOneAndSizeCodesAreBanded)
{
    ServerConfig config;
    config.avatarHosts = {"http://h1", "http://h2", "http://h3", "http://h4"};
    EXPECT_EQ(avatarUrl(config, 10004, 100), "http://h1/10004/10004/100");
    EXPECT_EQ(avatarUrl(config, 10001, 51), "http://h2/10001/10001/100");
    EXPECT_EQ(avatarUrl(config, 10002, 50), "http://h3/10002/10002/50");
    EXPECT_EQ(avatarUrl(config, 10003, 31), "http://h4/10003/10003/50");
    EXPECT_EQ(avatarUrl(config, 10003, 30), "http://h4/10003/10003/30");
    EXPECT_EQ(avatarUrl(config, 10003, 0), "http://h4/10003/10003/30");
}

} // namespace
