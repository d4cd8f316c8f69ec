// Settings from flags and from a config file.
#include "server/ServerConfig.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace server;

// Checks how parseServerConfig turns a list of arguments into settings, and what rebase changes
// afterwards. Addresses nobody set are derived, the base from the HTTP port and the avatar hosts
// from the base, while set ones stay. Input it cannot use ends in a ConfigError.
TEST(ServerConfigTest, DefaultsBindToLoopbackAndDeriveAddresses)
{
    const ServerConfig c = parseServerConfig({});
    EXPECT_EQ(c.bindAddress, "127.0.0.1");
    EXPECT_EQ(c.baseUrl, "http://127.0.0.1:8700");
    for (const auto& host : c.avatarHosts)
        EXPECT_EQ(host, "http://127.0.0.1:8700/avatar");
}

TEST(ServerConfigTest, FileFirstThenFlagsInOrder)
{
    testing_support::TempDirectory temp;
    const std::string path = temp / "server.conf";
    {
        // The inner scope closes the stream, so the text is written out before it is parsed.
        std::ofstream out(path);
        out << "# comment\nhttp-port = 9000\nhas-tail = 1\nbase-url = http://example.test/\nnotice-text = 你好 = hi\n";
    }
    const ServerConfig c = parseServerConfig({"--config", path, "--http-port=9100", "--avatar-host-3", "http://a3"});
    EXPECT_EQ(c.httpPort, 9100);
    EXPECT_EQ(c.hasTail, 1);
    // The closing slash is dropped; otherwise the derived host would read example.test//avatar.
    EXPECT_EQ(c.baseUrl, "http://example.test");
    EXPECT_EQ(c.noticeText, "你好 = hi");
    // Flags count the hosts from 1, the array from 0.
    EXPECT_EQ(c.avatarHosts[2], "http://a3");
    EXPECT_EQ(c.avatarHosts[0], "http://example.test/avatar");
}

TEST(ServerConfigTest, RefusesWhatItDoesNotKnow)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--no-such-setting", "1"}, {"--http-port", "eighty"}, {"--http-port"}, {"plain"},
        {"--http-port", "70000"},   {"--config", "/nonexistent/file.conf"},     {"--lottery-win-percent", "101"},
    };
    for (const auto& args : cases)
        EXPECT_THROW(parseServerConfig(args), ConfigError) << args[0];
}

TEST(ServerConfigTest, DerivedAddressesFollowTheBoundPortAndSetOnesStay)
{
    ServerConfig c = parseServerConfig({"--http-port", "0", "--avatar-host-2", "http://pictures.test"});
    // Port 0 names no real port, so the derived addresses are right only after this call.
    c.rebase(41234);
    EXPECT_EQ(c.baseUrl, "http://127.0.0.1:41234");
    EXPECT_EQ(c.avatarHosts[0], "http://127.0.0.1:41234/avatar");
    EXPECT_EQ(c.avatarHosts[1], "http://pictures.test");
    ServerConfig fixed = parseServerConfig({"--base-url", "http://game.test"});
    fixed.rebase(41234);
    EXPECT_EQ(fixed.baseUrl, "http://game.test");
}
