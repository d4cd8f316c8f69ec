// Search-path resolution order, whole-file reads, atomic writes and directory helpers.
#include "engine/platform/FileUtils.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::FileUtils;

// Exercises FileUtils on real files below temporary directories: how names resolve through search
// paths, how reads, atomic writes and renames report failure, how directory trees are made and
// removed, and which leftover temporaries are cleaned up. The two helpers use standard streams, so
// test data is written and checked without the class under test. FileUtils is one shared instance,
// so the fixture saves and restores the search settings around each test. It does not cover the
// writable path, and the tests that change that path put it back themselves.
void writeFile(const std::string& path, const std::string& content)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A missing file also reads as an empty string, so the callers compare with non-empty content.
std::string readBack(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedPaths_ = files()->getSearchPaths();
        savedResolutions_ = files()->getSearchResolutionsOrder();
    }
    void TearDown() override
    {
        files()->setSearchPaths(savedPaths_);
        files()->setSearchResolutionsOrder(savedResolutions_);
    }
    static FileUtils* files() { return FileUtils::getInstance(); }

    testing_support::TempDirectory dir_;

private:
    std::vector<std::string> savedPaths_, savedResolutions_;
};

struct ResolutionCase {
    std::vector<std::string> present; // relative to the temporary directory
    std::string expected;             // "" = not found
};

// A search path is used up, subdirectories first and then plainly, before the next one is tried:
// with A/hd/f.png and B/f.png present, A/hd/f.png wins. C is not a search path, so its file is not
// found.
TEST_F(FileUtilsTest, EachSearchPathTriesItsSubDirectoriesFirstThenPlainly)
{
    const std::vector<ResolutionCase> cases = {
        {{"A/1136x640/f.png", "A/f.png", "B/1136x640/f.png", "B/f.png"}, "A/1136x640/f.png"},
        {{"A/f.png", "B/1136x640/f.png", "B/f.png"}, "A/f.png"},
        {{"B/1136x640/f.png", "B/f.png"}, "B/1136x640/f.png"},
        {{"B/f.png"}, "B/f.png"},
        {{"A/hd/f.png", "A/1136x640/f.png"}, "A/1136x640/f.png"},
        {{"A/hd/f.png", "B/f.png"}, "A/hd/f.png"},
        {{"C/f.png"}, ""},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // A fresh root for each case, as files of an earlier case would otherwise be found.
        testing_support::TempDirectory root;
        for (const auto& name : cases[i].present) writeFile(root / name, name);
        // One path ends with a slash and one does not; both must give names joined by a single
        // slash.
        files()->setSearchPaths({root / "A", root / "B/"});
        files()->setSearchResolutionsOrder({"1136x640", "hd"});
        std::string expected = cases[i].expected.empty() ? "" : root / cases[i].expected;
        EXPECT_EQ(files()->fullPathForFilename("f.png"), expected) << "case " << i;
        EXPECT_EQ(files()->isFileExist("f.png"), !expected.empty()) << "case " << i;
    }
}

TEST_F(FileUtilsTest, FrontInsertedSearchPathWins)
{
    writeFile(dir_ / "packaged/tip.txt", "packaged");
    writeFile(dir_ / "downloaded/tip.txt", "downloaded");
    files()->setSearchPaths({dir_ / "packaged"});
    // The flag puts the new path in front, which moves packaged to index 1, where it is stored
    // with a slash at its end.
    files()->addSearchPath(dir_ / "downloaded", true);
    EXPECT_EQ(files()->getStringFromFile("tip.txt"), "downloaded");
    ASSERT_EQ(files()->getSearchPaths().size(), 2u);
    EXPECT_EQ(files()->getSearchPaths()[1], dir_ / "packaged/");
}

TEST_F(FileUtilsTest, ExistenceAsGivenOrResolvedAndFilesAreNotDirectories)
{
    writeFile(dir_ / "res/a.json", "{}");
    fs::create_directories(dir_ / "res/pack");
    files()->setSearchPaths({dir_ / "res"});
    // With no resolution directories, a name is tried plainly in the search path.
    files()->setSearchResolutionsOrder({});

    EXPECT_TRUE(files()->isFileExist(dir_ / "res/a.json"));
    EXPECT_TRUE(files()->isFileExist("a.json"));
    EXPECT_FALSE(files()->isFileExist("pack"));
    EXPECT_FALSE(files()->isFileExist(""));
    EXPECT_FALSE(files()->isFileExist(dir_ / "res/missing.json"));
    EXPECT_TRUE(files()->isDirectoryExist("pack"));
    EXPECT_TRUE(files()->isDirectoryExist(dir_ / "res/pack"));
    EXPECT_FALSE(files()->isDirectoryExist("a.json"));
}

TEST_F(FileUtilsTest, WholeFileReadsKeepEveryByteAndTellMissingFromEmpty)
{
    // The explicit length is needed because the zero byte at the front would otherwise end the
    // string at once.
    const std::string binary("\x00\x01\xff\x7f ok", 6);
    writeFile(dir_ / "bin.wo", binary);
    writeFile(dir_ / "empty.txt", "");

    std::vector<uint8_t> bytes = files()->getDataFromFile(dir_ / "bin.wo");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), binary);
    EXPECT_EQ(files()->getStringFromFile(dir_ / "bin.wo"), binary);

    // Filled beforehand to show that reading an empty file clears the old contents.
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_TRUE(files()->readFile(dir_ / "empty.txt", out));
    EXPECT_TRUE(out.empty());
    // The return value is what tells a missing file from an empty one; getDataFromFile gives an
    // empty vector for a missing file.
    EXPECT_FALSE(files()->readFile(dir_ / "missing.txt", out));
    EXPECT_TRUE(files()->getDataFromFile(dir_ / "missing.txt").empty());
}

TEST_F(FileUtilsTest, AtomicWriteReplacesWholeFileAndLeavesNoTemporary)
{
    const std::string target = dir_ / "visit_room.json";
    // Longer than the new text, so an overwrite in place without truncation would leave old bytes
    // behind.
    writeFile(target, std::string(4096, 'o'));
    ASSERT_TRUE(files()->writeStringToFile("new", target));
    EXPECT_EQ(readBack(target), "new");

    // A temporary left in the target's directory would appear as a second name.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"visit_room.json"});
}

TEST_F(FileUtilsTest, FailedWriteLeavesTargetUntouched)
{
    // A directory standing where the file should go makes the rename fail.
    fs::create_directories(dir_ / "occupied");
    writeFile(dir_ / "occupied/keep.txt", "kept");
    EXPECT_FALSE(files()->writeStringToFile("x", dir_ / "occupied"));
    EXPECT_EQ(readBack(dir_ / "occupied/keep.txt"), "kept");
    // The parent directory is missing, and the write reports that instead of creating it.
    EXPECT_FALSE(files()->writeStringToFile("x", dir_ / "no/such/dir/file"));
    EXPECT_FALSE(files()->writeStringToFile("x", ""));

    // The directory named occupied is the one entry expected at this level.
    size_t count = 0;
    for (auto it = fs::directory_iterator(dir_.path()); it != fs::directory_iterator(); ++it) ++count;
    EXPECT_EQ(count, 1u) << "no temporary file may stay behind";
}

TEST_F(FileUtilsTest, CreateDirectoryMakesParentsWithTheGivenMode)
{
    const std::string nested = dir_ / "Download/Cache/deep";
    ASSERT_TRUE(files()->createDirectory(nested, 0750));
    EXPECT_TRUE(files()->createDirectory(nested, 0750)) << "existing directory is success";
    struct stat info {};
    ASSERT_EQ(::stat(nested.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The umask may clear some of the requested bits, so the check is that none was added: a mode
    // of 0755 would leave 05 here.
    EXPECT_EQ(info.st_mode & 0777 & ~0750u, 0u);

    // A plain file cannot serve as a parent directory.
    writeFile(dir_ / "plain", "x");
    EXPECT_FALSE(files()->createDirectory(dir_ / "plain/sub"));
    EXPECT_FALSE(files()->createDirectory(""));
}

TEST_F(FileUtilsTest, RemoveDirectoryDeletesTreeButNeverFollowsLinks)
{
    writeFile(dir_ / "outside/precious.txt", "keep");
    writeFile(dir_ / "pkg/a/b/c.png", "x");
    writeFile(dir_ / "pkg/top.json", "{}");
    // The link lies inside the tree to be deleted and leads out of it; the link must go while the
    // file behind it stays.
    fs::create_directory_symlink(dir_ / "outside", dir_ / "pkg/a/link");

    EXPECT_TRUE(files()->removeDirectory(dir_ / "pkg/"));
    EXPECT_FALSE(fs::exists(dir_ / "pkg"));
    EXPECT_EQ(readBack(dir_ / "outside/precious.txt"), "keep");
    EXPECT_TRUE(files()->removeDirectory(dir_ / "pkg")) << "already gone counts as removed";
    EXPECT_FALSE(files()->removeDirectory(""));
}

TEST_F(FileUtilsTest, RemoveAndRenameFiles)
{
    writeFile(dir_ / "a", "1");
    EXPECT_TRUE(files()->renameFile(dir_ / "a", dir_ / "b"));
    EXPECT_EQ(readBack(dir_ / "b"), "1");
    // The file was renamed away above, so there is nothing left under the old name.
    EXPECT_FALSE(files()->renameFile(dir_ / "a", dir_ / "c"));
    EXPECT_TRUE(files()->removeFile(dir_ / "b"));
    // A missing file is a failure here, while removeDirectory counts a missing directory as
    // removed.
    EXPECT_FALSE(files()->removeFile(dir_ / "b"));
}

TEST_F(FileUtilsTest, WritablePathOverrideIsCreatedAndEndsWithSlash)
{
    const std::string saved = files()->getWritablePath();
    files()->setWritablePath(dir_ / "data-dir");
    EXPECT_EQ(files()->getWritablePath(), dir_ / "data-dir/");
    EXPECT_TRUE(fs::is_directory(dir_ / "data-dir"));
    files()->setWritablePath(saved);
}

// Files written under a writable path given relative to the working directory are found
// again by their full path even when the search paths lead elsewhere.
TEST_F(FileUtilsTest, RelativeWritablePathIsTakenFromTheWorkingDirectory)
{
    const std::string saved = files()->getWritablePath();
    // With a null buffer getcwd allocates the result, which has to be freed.
    char* cwd = ::getcwd(nullptr, 0);
    ASSERT_NE(cwd, nullptr);
    const std::string previous = cwd;
    std::free(cwd);
    // The working directory belongs to the whole process, so it is changed back before the results
    // are checked.
    ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
    fs::create_directories(dir_ / "assets");
    // Leads away from data-dir, so the stored file cannot be found by searching and its full path
    // has to do.
    files()->setSearchPaths({dir_ / "assets"});
    files()->setWritablePath("data-dir");
    const std::string writable = files()->getWritablePath();
    const std::string stored = writable + "stored.json";
    const bool written = files()->writeStringToFile("{}", stored);
    ASSERT_EQ(::chdir(previous.c_str()), 0);
    files()->setWritablePath(saved);
    // The relative path was made absolute while the temporary directory was current, so it still
    // holds after the return to the old one.
    EXPECT_EQ(writable, dir_ / "data-dir/");
    EXPECT_TRUE(written);
    EXPECT_TRUE(files()->isFileExist(stored));
    EXPECT_EQ(files()->getStringFromFile(stored), "{}");
}

TEST_F(FileUtilsTest, TemporariesOfInterruptedWritesAreRemovedAndNothingElse)
{
    const std::string own = std::to_string(::getpid());
    // The flag says whether cleanup must delete the file. A temporary's name needs something in
    // front of .tmp-, then digits, a dash and digits up to the end; in a.b.tmp-1.tmp-77-12 the
    // last marker counts.
    const std::pair<std::string, bool> names[] = {
        {"category_local.json.tmp-123-4", true},
        {"UserDefault.json.tmp-9-0", true},
        {"a.b.tmp-1.tmp-77-12", true},
        {"picture.tmp-", false},
        {"picture.tmp-12", false},
        {"picture.tmp-12-", false},
        {"picture.tmp-1-2x", false},
        {"picture.tmp--2", false},
        {".tmp-1-2", false},
        {"mine.json.tmp-" + own + "-3", false}, // this process may still be writing it
    };
    fs::create_directories(dir_ / "sub/deeper");
    for (const auto& [name, temporary] : names) {
        // isTemporaryFileName judges the form of the name alone, so the row with this process's id
        // matches too; sparing that file is left to removeTemporaryFiles.
        EXPECT_EQ(FileUtils::isTemporaryFileName(name), temporary || name.find(own) != std::string::npos) << name;
        for (const char* where : {"", "sub/", "sub/deeper/"}) writeFile(dir_ / (where + name), "x");
    }
    fs::create_directories(dir_ / "outside");
    writeFile(dir_ / "outside/linked.tmp-5-5", "x");
    fs::create_directory_symlink(dir_ / "outside", dir_ / "sub/link");

    // Without recursion the three matching files at the top go, and those in sub stay for the next
    // call.
    EXPECT_EQ(files()->removeTemporaryFiles(dir_.path(), false), 3);
    // Three in sub and three in sub/deeper make 6; following the link would also delete
    // linked.tmp-5-5 and give 7.
    EXPECT_EQ(files()->removeTemporaryFiles(dir_ / "sub", true), 6);
    for (const auto& [name, temporary] : names) {
        for (const char* where : {"", "sub/", "sub/deeper/"}) {
            EXPECT_EQ(fs::exists(dir_ / (where + name)), !temporary) << where << name;
        }
    }
    EXPECT_TRUE(fs::exists(dir_ / "outside/linked.tmp-5-5")) << "links are not followed";
    EXPECT_EQ(files()->removeTemporaryFiles(dir_ / "missing", true), 0);
}

} // namespace
