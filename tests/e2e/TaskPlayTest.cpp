// The built game, headless and scripted, against a development server started by the test: a
// returning player (saved session) comes home to task bubbles over the furniture, taps the
// bed's bubble and lies down on the bed.
#include "engine/base/Color.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"
#include "tests/e2e/ShotPixels.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using e2e::countPixels;
using e2e::Region;

namespace fs = std::filesystem;

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

engine::RefPtr<engine::Image> shotOf(const fs::path& work, const std::string& name)
{
    engine::RefPtr<engine::Image> shot = engine::Image::create();
    if (!shot->initWithImageFile((work / "shots" / (name + ".png")).string())) return nullptr;
    return shot;
}

TEST(TaskPlayTest, ReturningPlayerSeesBubblesAtHomeAndLiesDownOnTheBed)
{
    testing_support::TempDirectory temp;
    const fs::path work = temp.path();
    fs::create_directories(work / "data");
    lumicot::test::ServerProcess server((work / "server").string());
    ASSERT_TRUE(server.start());
    const std::string address = "http://127.0.0.1:" + std::to_string(server.httpPort());

    // The session a login of 10001 (小美, in the starter room) left behind, in the form the
    // desktop host keeps it; play then resumes it, as for a returning player.
    const std::string login =
        "/usr/bin/python3 -c \"import json,sys,urllib.request,urllib.parse;"
        "r=json.load(urllib.request.urlopen(sys.argv[1]+'/account/login',urllib.parse.urlencode("
        "{'account':'10001','password':sys.argv[2]}).encode()));"
        "open(sys.argv[3],'w').write('%s\\n%s\\n%s\\n%s\\n'%(r['token'],r['account'],r['name'],r['expires']))\" " +
        address + " " + lumicot::test::ServerProcess::kDemoPassword + " " + (work / "data" / "session.token").string();
    ASSERT_EQ(std::system(login.c_str()), 0);

    // Play, the loading, the room; then the bubble over the bed (task 6 sits on top of the bed's
    // other bubble there), the walk and the three seconds on the bed.
    {
        std::ofstream out(work / "script.txt");
        out << "wait 1\ntap 568 177\nwait 12\nshot home\ntap 552 490\nwait 4\nshot lying\n";
    }
    const std::string command = "LUMICOT_SERVER=" + address + " " + std::string(LUMICOT_BINARY_DIR) +
                                "/bin/lumicot-game --headless --script " + (work / "script.txt").string() +
                                " --shots " + (work / "shots").string() + " --data-dir " + (work / "data").string() +
                                " > " + (work / "log.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readText(work / "log.txt");
    const std::string log = readText(work / "log.txt");
    ASSERT_NE(log.find("MyRoomScene: enter"), std::string::npos) << log;

    engine::RefPtr<engine::Image> home = shotOf(work, "home");
    engine::RefPtr<engine::Image> lying = shotOf(work, "lying");
    ASSERT_TRUE(home && lying);
    const engine::Color4B bubble{255, 250, 236, 255}, hair{117, 83, 219, 255};
    // Bubbles over the bed and the two cabinets (the plants' task picks one plant at random).
    for (const Region& at : {Region{520, 120, 585, 175}, Region{600, 155, 665, 210}, Region{745, 175, 810, 230}}) {
        EXPECT_GT(countPixels(*home, at, bubble, 6), 600) << "a bubble at " << at.left << "," << at.top;
    }
    const Region bed{560, 230, 630, 290};
    EXPECT_LT(countPixels(*home, bed, hair, 12), 30) << "nobody on the bed yet";
    EXPECT_GT(countPixels(*lying, bed, hair, 12), 200) << "the player lies on the bed";
    // The bed's own bubble stays: only task 6 went.
    EXPECT_GT(countPixels(*lying, {520, 120, 585, 175}, bubble, 6), 600);
}

} // namespace
