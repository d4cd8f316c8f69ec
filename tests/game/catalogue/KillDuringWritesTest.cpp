// Hundreds of kill -9 while the settings, the lists and the packages are written and removed:
// after each kill every file and package directory is the old or the new one, and a start works.
#include "engine/platform/UserDefault.h"
#include "game/catalogue/ResRequest.h"
#include "tests/game/catalogue/CatalogueFixture.h"
#include "tests/game/catalogue/ZipFixture.h"

#include <rapidjson/document.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Both list builders write this many decoration entries and the check asks for exactly as many, so
// a list that parses but is cut short still fails.
constexpr int kListEntries = 60;
// With 2048 bytes per file a package holds 409,600 bytes, spread over enough files that a kill can
// land between two of them.
constexpr int kPackageFiles = 200;

// The parent forks a child that only writes, kills it, then reopens the stores itself and checks
// them. Parent and child share nothing but the files under `temp_`, so what a check sees after
// `start()` has to come from disk.
class KillDuringWritesTest : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        // Dropped after the base set-up, so that the next `getInstance()` builds the settings anew
        // for this test.
        engine::UserDefault::destroyInstance();
    }
    void TearDown() override
    {
        engine::UserDefault::destroyInstance();
        CatalogueFixture::TearDown();
    }

    // What the game does with these files when it starts.
    void start()
    {
        // The parent's instances date from before the child wrote. Without destroying both, the
        // checks would read old memory instead of the files the kill left.
        ResTable::destroyInstance();
        engine::UserDefault::destroyInstance();
        // The result is not needed: the call itself creates the instance, before the table's
        // `init()` runs.
        engine::UserDefault::getInstance();
        ResTable::getInstance()->init();
    }

    // Runs `work` in a child process and kills it after a random delay, `kills` times; after
    // each kill starts again and calls `check`. The delays come from a fixed seed; where each
    // kill lands depends on the machine, which is the point.
    template <class Work, class Check>
    void killRepeatedly(int kills, std::chrono::microseconds longest, Work work, Check check)
    {
        // Seeded on each call, so a test draws the same delays whichever tests ran before it.
        std::mt19937 random(1);
        int interrupted = 0;
        std::uniform_int_distribution<long> delay(0, longest.count());
        for (int kill = 0; kill < kills; ++kill) {
            // The child starts with a copy of the parent's memory, including the instances
            // `start()` has just made. What it changes in captured variables never reaches the
            // parent.
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                work();
                ::_exit(3); // the work never ends by itself
            }
            // Counted from the fork, so a short delay can kill the child before it has written
            // anything; the checks must accept that as the old state.
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            ::kill(child, SIGKILL);
            // The wait must end before anything is inspected: only then is the child surely gone
            // and no longer changing the directory.
            int status = 0;
            ::waitpid(child, &status, 0);
            // A child that returned from `work` leaves through `_exit(3)`, which does not count as
            // signalled, so the test stops instead of checking a writer that no longer writes.
            ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself at kill " << kill;
            // Looked at before `start()`, which is expected to clear these names; afterwards there
            // would be nothing to count.
            if (hasLeftovers()) ++interrupted;
            start();
            // An `ASSERT_` inside `check` only returns from `check`. The wrapper turns that into a
            // return from this loop, so no further kill runs on a broken state.
            ASSERT_NO_FATAL_FAILURE(check()) << "after kill " << kill;
            ASSERT_NO_FATAL_FAILURE(expectNoLeftovers()) << "after kill " << kill;
        }
        // How many kills landed inside a write or a removal: shown, not checked, since it
        // depends on the machine.
        RecordProperty("kills", kills);
        RecordProperty("kills_inside_a_write_or_removal", interrupted);
        std::printf("%d kills, %d inside a write or a removal\n", kills, interrupted);
    }

    // Tells whether the kill left work half done, stopping at the first such name. The markers
    // count anywhere in the name, not only at its end.
    bool hasLeftovers() const
    {
        for (const auto& entry : fs::recursive_directory_iterator(temp_.path())) {
            const std::string name = entry.path().filename();
            if (engine::FileUtils::isTemporaryFileName(name) ||
                name.find(ResTable::kUnpackingSuffix) != std::string::npos ||
                name.find(ResTable::kRemovingSuffix) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Temporaries, unpacks and removals that the start did not clear.
    void expectNoLeftovers()
    {
        // Recursive, because leftovers may lie beside the settings as well as deep under
        // `Download`. Each offending path is reported, since `EXPECT_` does not stop the walk.
        for (const auto& entry : fs::recursive_directory_iterator(temp_.path())) {
            const std::string name = entry.path().filename();
            EXPECT_FALSE(engine::FileUtils::isTemporaryFileName(name)) << entry.path();
            EXPECT_EQ(name.find(ResTable::kUnpackingSuffix), std::string::npos) << entry.path();
            EXPECT_EQ(name.find(ResTable::kRemovingSuffix), std::string::npos) << entry.path();
            // Stricter than `hasLeftovers()`, which does not count this marker: no file may carry
            // it after a start.
            EXPECT_EQ(name.find(".unreadable"), std::string::npos) << entry.path();
        }
    }

    // The real game, started headless on what the kills left.
    void expectTheGameStarts()
    {
        const std::string script = writable("start.txt");
        writeText(script, "wait 2\n");
        // Standard output goes to the log first and the error stream then follows it, so the
        // failure message below can show both.
        const std::string command = std::string(LUMICOT_BINARY_DIR) + "/bin/lumicot-game --headless --script " +
                                    script + " --data-dir " + temp_.path() + " > " + writable("game.log") + " 2>&1";
        // Zero means that the shell ran the game and the game exited with 0. The log is read only
        // if that fails.
        EXPECT_EQ(std::system(command.c_str()), 0) << readText(writable("game.log"));
    }

    // Broken text does not throw: the document stays null, so callers must check `IsObject()`
    // before they use members. Strings are copied into the document, so it may outlive `text`.
    static rapidjson::Document parse(const std::string& path)
    {
        rapidjson::Document doc;
        const std::string text = readText(path);
        doc.Parse(text.c_str(), text.size());
        return doc;
    }
};

TEST_F(KillDuringWritesTest, SettingsAreTheOldOrTheNewOnes)
{
    auto* settings = engine::UserDefault::getInstance();
    // Round 0 goes with a payload of 'a', which is 'a' + 0 % 26, so the starting state already
    // meets the rule the check applies.
    settings->setIntegerForKey("round", 0);
    settings->setStringForKey("payload", std::string(64 * 1024, 'a'));
    // Kept in the parent, where `check` runs, so it carries over from kill to kill.
    int lastRound = 0;
    killRepeatedly(
        100, std::chrono::milliseconds(20),
        [] {
            auto* store = engine::UserDefault::getInstance();
            // Goes on from the stored round, so the counter rises over all the kills and a step
            // back can be noticed.
            for (int round = store->getIntegerForKey("round") + 1;; ++round) {
                store->setStringForKey("payload", std::string(64 * 1024, char('a' + round % 26)));
                store->setIntegerForKey("round", round);
            }
        },
        [&] {
            auto* store = engine::UserDefault::getInstance();
            // A missing counter reads as -1, which is below any `lastRound` and so fails as lost.
            const int round = store->getIntegerForKey("round", -1);
            ASSERT_GE(round, lastRound) << "the settings file went back or was lost";
            lastRound = round;
            // The payload of a round is written before its counter: that round's or the next.
            const std::string payload = store->getStringForKey("payload");
            // Must stop the check on a wrong size, because `front()` below is undefined on an
            // empty string.
            ASSERT_EQ(payload.size(), 64u * 1024u);
            // One differing character would mean that two payloads were mixed in one file.
            EXPECT_EQ(payload.find_first_not_of(payload.front()), std::string::npos);
            // For round 27 the payload is 'b', as 27 % 26 is 1; if the kill fell after the payload
            // of round 28 but before its counter, it is 'c'.
            EXPECT_TRUE(payload.front() == char('a' + round % 26) || payload.front() == char('a' + (round + 1) % 26));
        });
    expectTheGameStarts();
}

// A fresh list of generation `version`: every entry carries it, so a mixed file shows.
std::string categoryList(int version)
{
    std::string text = "{\"version\": " + std::to_string(version) + ", \"face\": [], \"cloth\": [], \"decoration\": [";
    // The ids run from 700 to 759; the comma goes before every entry but the first, which keeps
    // the JSON valid.
    for (int i = 0; i < kListEntries; ++i) {
        text += std::string(i ? "," : "") + "{\"id\": " + std::to_string(700 + i) +
                ", \"parent_id\": 30, \"priority\": 1, \"description\": \"g" + std::to_string(version) +
                "\", \"version\": 1, \"min_app_version\": 0}";
    }
    return text + "]}";
}

// Marks its entries with the generation as `categoryList` does, here with the ids 7000 to 7059.
std::string materialList(int version)
{
    std::string text = "{\"version\": " + std::to_string(version) + ", \"face\": [], \"cloth\": [], \"decoration\": [";
    for (int i = 0; i < kListEntries; ++i) {
        text += std::string(i ? "," : "") + "{\"id\": " + std::to_string(7000 + i) +
                ", \"category_id\": 31, \"description\": \"g" + std::to_string(version) + "\", \"version\": 1}";
    }
    return text + "]}";
}

TEST_F(KillDuringWritesTest, EveryListIsTheOldOrTheNewOne)
{
    const std::string scratch = writable("list.zip");
    killRepeatedly(
        100, std::chrono::milliseconds(20),
        [&] {
            ResTable& table = *ResTable::getInstance();
            // A kill between the two lists can leave them a version apart. With category at 5 and
            // material at 4 the next round is 6, newer than both.
            for (int version = std::max(table.getResListVersion("category"), table.getResListVersion("material")) + 1;;
                 ++version) {
                // Each list arrives as a package unpacked into the list's directory.
                table.setServerResListTable({{"category", {version, "http://x/category.zip"}},
                                             {"material", {version, "http://x/material.zip"}}});
                table.unzipPackageData(makeZip(scratch, {{"category.json", categoryList(version)}}), "category");
                table.updateLocalResList("category");
                table.unzipPackageData(makeZip(scratch, {{"material.json", materialList(version)}}), "material");
                table.updateLocalResList("material");
            }
        },
        [&] {
            ResTable& table = *ResTable::getInstance();
            // Before the first list arrives the packaged local copies stand in.
            for (const char* name : {"category", "material"}) {
                for (const std::string& file : {std::string(name) + "_local.json", std::string(name) + ".json"}) {
                    const std::string path = writable("Download/" + std::string(name) + "/" + file);
                    // A kill may come before a file was first made, so absence is accepted; a file
                    // that exists must be complete.
                    if (!fs::exists(path)) continue;
                    rapidjson::Document doc = parse(path);
                    ASSERT_TRUE(doc.IsObject()) << path;
                    // The head of version 12 demands "g12" in each entry, so entries from another
                    // write cannot pass.
                    const std::string generation = "g" + std::to_string(doc["version"].GetInt());
                    const rapidjson::Value& entries = doc["decoration"];
                    ASSERT_EQ(entries.Size(), rapidjson::SizeType(kListEntries)) << path;
                    for (const auto& entry : entries.GetArray()) {
                        EXPECT_EQ(entry["description"].GetString(), generation) << path;
                    }
                }
            }
            // Only a local list that came by download has descriptions that follow its version, so
            // the table is compared only once that file exists.
            if (fs::exists(writable("Download/category/category_local.json"))) {
                EXPECT_EQ(table.getCategoryItemById(700).getDescription(),
                          "g" + std::to_string(table.getResListVersion("category")));
            }
            if (fs::exists(writable("Download/material/material_local.json"))) {
                // The last id, 7059, shows that the table loaded the list to its end; the
                // assertion also guards against a null entry.
                ASSERT_NE(table.getDecorationMaterialById(7000 + kListEntries - 1), nullptr);
                EXPECT_EQ(table.getDecorationMaterialById(7000)->getDescription(),
                          "g" + std::to_string(table.getResListVersion("material")));
            }
        });
    expectTheGameStarts();
}

TEST_F(KillDuringWritesTest, APackageIsWholeOrAbsentThroughUnpackAndDelete)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < kPackageFiles; ++i) {
        // The names carry a folder inside the package, yet the check finds the files directly in
        // `Download/5001`: unpacking drops that folder.
        entries.push_back({"5001/5001_" + std::to_string(i) + ".png", std::string(2048, char('A' + i % 26))});
    }
    const std::vector<char> package = makeZip(writable("5001.zip"), entries);
    // The bytes stay in `package`, which each child inherits, so its time goes into unpacking and
    // deleting rather than zipping.
    fs::remove(writable("5001.zip"));
    int whole = 0, absent = 0;
    killRepeatedly(
        150, std::chrono::milliseconds(30),
        [&] {
            ResTable& table = *ResTable::getInstance();
            for (;;) {
                // After a kill that left the package whole, the child begins with the removal;
                // otherwise it unpacks first.
                if (!table.hasDownloaded(5001, "http://x/5001.zip")) table.unzipPackageData(package, "5001");
                table.deleteResource(5001, "http://x/5001.zip");
            }
        },
        [&] {
            const std::string dir = writable("Download/5001");
            // The table's answer and the disk must agree: a package it does not report may leave
            // no directory behind.
            if (!ResTable::getInstance()->hasDownloaded(5001, "http://x/5001.zip")) {
                EXPECT_FALSE(fs::exists(dir));
                ++absent;
                return;
            }
            ++whole;
            std::set<std::string> names;
            for (const auto& file : fs::directory_iterator(dir)) names.insert(file.path().filename());
            // The count alone would accept a stray file in place of a missing one, so the loop
            // below asks for each name with its full size.
            ASSERT_EQ(names.size(), size_t(kPackageFiles)) << "a partial package is taken as downloaded";
            for (int i = 0; i < kPackageFiles; ++i) {
                ASSERT_EQ(fs::file_size(dir + "/5001_" + std::to_string(i) + ".png"), 2048u) << i;
            }
        });
    RecordProperty("kills_leaving_the_package", whole);
    RecordProperty("kills_leaving_no_package", absent);
    expectTheGameStarts();
}

} // namespace
