// Where the game finds its server: the address forms accepted, and the order of the sources.
#include "tests/support/TempDirectory.h"

#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "host/desktop/ServerAddress.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Checks which texts count as a server address and which source supplies it: the LUMICOT_SERVER
// variable, then the stored kWebHost value, then the local development server. The environment and
// the UserDefault singleton are shared by the process, so the tests that use them work in a
// temporary directory and set both up themselves. The last test follows the stored web host
// through simulated restarts.
TEST(ServerAddressTest, Forms)
{
    // Accepted is http with a host and an explicit port, with or without a closing slash. The
    // other rows each break one rule: no port, https, a letter in the port, a port above 65535, a
    // path, or no text at all.
    struct Case {
        const char* text;
        bool accepted;
        const char* host;
        int http;
    } cases[] = {
        {"http://127.0.0.1:8700", true, "127.0.0.1", 8700},
        {"http://game.example:9000/", true, "game.example", 9000},
        {"http://127.0.0.1", false, "", 0},
        {"https://127.0.0.1:8700", false, "", 0},
        {"http://127.0.0.1:87x0", false, "", 0},
        {"http://127.0.0.1:70000", false, "", 0},
        {"http://127.0.0.1:8700/path", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        host::ServerAddress address;
        EXPECT_EQ(host::parseServerAddress(c.text, address), c.accepted) << c.text;
        // For a rejected text only the return value counts; its host and port columns are not
        // compared.
        if (!c.accepted) continue;
        EXPECT_EQ(address.host, c.host);
        EXPECT_EQ(address.httpPort, c.http);
        EXPECT_EQ(address.gamePort, c.http + 1) << "the game port is beside the HTTP port";
    }
    host::ServerAddress loopback;
    EXPECT_TRUE(loopback.isLoopback());
    host::ServerAddress remote;
    remote.host = "game.example";
    EXPECT_FALSE(remote.isLoopback());
}

TEST(ServerAddressTest, EnvironmentThenSettingThenDefault)
{
    testing_support::TempDirectory dir;
    engine::FileUtils::getInstance()->setWritablePath(dir.path());
    // Dropped after the path has changed, so the next getInstance starts from the empty directory.
    engine::UserDefault::destroyInstance();
    // A variable set in the shell that runs the tests would win over both other sources.
    unsetenv("LUMICOT_SERVER");
    EXPECT_EQ(host::configuredServerAddress().httpBase(), "http://127.0.0.1:8700");

    engine::UserDefault::getInstance()->setStringForKey("kWebHost", "http://10.0.0.5:9100");
    EXPECT_EQ(host::configuredServerAddress().httpBase(), "http://10.0.0.5:9100");
    EXPECT_EQ(host::configuredServerAddress().gamePort, 9101);

    setenv("LUMICOT_SERVER", "http://127.0.0.1:9300", 1);
    EXPECT_EQ(host::configuredServerAddress().httpBase(), "http://127.0.0.1:9300");
    setenv("LUMICOT_SERVER", "not an address", 1);
    EXPECT_EQ(host::configuredServerAddress().httpBase(), "http://127.0.0.1:8700")
        << "a wrong address falls back to the development server, not to the setting";
    unsetenv("LUMICOT_SERVER");
    engine::UserDefault::destroyInstance();
}

// The game builds the new role's picture address from the stored web host: under LUMICOT_SERVER
// that has to be the server in use, and a run without it must not keep a borrowed one.
TEST(ServerAddressTest, TheWebHostFollowsTheServerInUse)
{
    testing_support::TempDirectory dir;
    engine::FileUtils::getInstance()->setWritablePath(dir.path());
    engine::UserDefault::destroyInstance();
    // The fallback text cannot be mistaken for an address, so reading it back shows that nothing
    // is stored.
    auto webHost = [] { return engine::UserDefault::getInstance()->getStringForKey("kWebHost", "(default)"); };
    // Makes the next read come from storage, as it would in a new run of the game.
    auto restart = [] { engine::UserDefault::destroyInstance(); };

    // The closing slash is given on purpose: the stored form below has none.
    setenv("LUMICOT_SERVER", "http://127.0.0.1:9300/", 1);
    host::adoptServerAddressAsWebHost();
    EXPECT_EQ(webHost(), "http://127.0.0.1:9300");
    restart();
    EXPECT_EQ(webHost(), "http://127.0.0.1:9300") << "stored, not only held in memory";

    setenv("LUMICOT_SERVER", "not an address", 1);
    host::adoptServerAddressAsWebHost();
    EXPECT_EQ(webHost(), "http://127.0.0.1:8700") << "the server in use is then the development server";

    // Plays two runs: the first adopts the address under the variable, the second starts without
    // the variable and has to remove what the first one stored.
    setenv("LUMICOT_SERVER", "http://127.0.0.1:9300", 1);
    host::adoptServerAddressAsWebHost();
    unsetenv("LUMICOT_SERVER");
    restart();
    host::adoptServerAddressAsWebHost();
    EXPECT_EQ(webHost(), "(default)") << "a borrowed web host goes with the setting that brought it";
    EXPECT_EQ(host::configuredServerAddress().httpBase(), "http://127.0.0.1:8700");

    // The player's own web host stays, with or without a run under LUMICOT_SERVER before.
    engine::UserDefault::getInstance()->setStringForKey("kWebHost", "http://10.0.0.5:9100");
    host::adoptServerAddressAsWebHost();
    EXPECT_EQ(webHost(), "http://10.0.0.5:9100");
    setenv("LUMICOT_SERVER", "http://127.0.0.1:9300", 1);
    host::adoptServerAddressAsWebHost();
    EXPECT_EQ(webHost(), "http://127.0.0.1:9300");
    engine::UserDefault::getInstance()->setStringForKey("kWebHost", "http://10.0.0.6:9100"); // changed since
    unsetenv("LUMICOT_SERVER");
    host::adoptServerAddressAsWebHost();
    EXPECT_EQ(webHost(), "http://10.0.0.6:9100");
    restart();
}

} // namespace
