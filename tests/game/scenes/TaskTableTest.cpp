// The task table: reading "Task.json" (malformed entries included), look-ups, the order of the
// tasks on offer and the deep copies of the records.
#include "tests/support/EngineTest.h"

#include "engine/platform/FileUtils.h"
#include "game/scenes/TaskManager.h"
#include "game/scenes/TaskParse.h"

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace {

// Checks how JSON text becomes a table of task records and how the manager serves that table. The
// parser tests hand literal text to this helper and need no engine. The fixture tests point
// FileUtils at the content folder of the source tree and let TaskManager read its table from
// there. Search paths and manager are both shared by the process, so the fixture saves the paths,
// and drops the manager before and after each test.
TaskTable parse(const char* text)
{
    rapidjson::Document document;
    // The parse result is not checked here: parseTaskTable gets the document whatever came of it,
    // which is how the unfinished "{" reaches it and must give an empty table.
    document.Parse(text);
    return parseTaskTable(document);
}

TEST(TaskParseTest, MalformedDocumentsAndEntries)
{
    struct Case {
        const char* what;
        const char* json;
        // The IDs expected in the table, in ascending order.
        std::vector<uint16_t> ids;
    } cases[] = {
        {"not JSON", "{", {}},
        {"an array, not an object", R"([{"id": 1}])", {}},
        {"no task array", R"({"tasks": []})", {}},
        {"task is not an array", R"({"task": {"id": 1}})", {}},
        {"non-object entries skipped", R"({"task": [3, "x", null, {"id": 4}, []]})", {4}},
        {"a duplicate replaces", R"({"task": [{"id": 2, "generate": 0}, {"id": 2, "generate": 1}]})", {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TaskTable table = parse(c.json);
        std::vector<uint16_t> ids;
        for (const auto& [id, task] : table) {
            // The key and the ID inside the record have to agree, as look-ups go by the key while
            // callers read the record.
            EXPECT_EQ(task->taskId, id);
            ids.push_back(id);
        }
        // Sorted so that the comparison doesn't depend on the order in which the table is walked.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids);
    }
    // The ID list above is {2} whichever duplicate survives, so the type has to be read to tell
    // them apart.
    EXPECT_EQ(parse(R"({"task": [{"id": 2, "generate": 0}, {"id": 2, "generate": 1}]})").at(2)->taskType, 1)
        << "the later entry wins";
}

TEST(TaskParseTest, FieldsAndTheirEmptyValues)
{
    // Task 5 mixes good entries with mistyped ones. Its objects hold three entries, of which the
    // bare 7 is dropped; its animations hold five, of which the string "skip" is dropped. Entries
    // that are objects stay even when their fields have the wrong type.
    TaskTable table = parse(R"({"task": [
        {"id": 5, "generate": 0, "action": {"description": "擦擦桌子",
            "objects": [{"object_id": 0, "category_id": 24, "bubble": "task_clean", "bubble_rule": "all"},
                        7, {"object_id": "x", "bubble": 3}],
            "animations": [{"which": "me", "do": "walk", "times": 0},
                           {"which": "me", "do": "clean", "times": 2.5},
                           {"which": "friend", "do": "nosuchmotion", "times": -3},
                           "skip", {"do": "laugh", "times": "2"}]}},
        {"id": 6, "action": "not an object"},
        {"id": 7}
    ]})");
    ASSERT_EQ(table.size(), 3u);
    ActionModel* action = table.at(5)->action.get();
    // Stops the test here on null, because every check below reads through this pointer.
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->description, "擦擦桌子");
    // Two of the three entries remain, so the mistyped object moves up to index 1.
    ASSERT_EQ(action->objects.size(), 2u);
    EXPECT_EQ(action->objects[0]->categoryId, 24);
    EXPECT_EQ(action->objects[0]->bubble, "task_clean");
    EXPECT_EQ(action->objects[0]->bubbleRule, "all");
    EXPECT_EQ(action->objects[1]->objectId, 0) << "a mistyped ID counts as none";
    EXPECT_EQ(action->objects[1]->bubble, "");

    struct Step {
        const char* which;
        const char* doing;
        // Both -3 and the string "2" are read as 0, while the fraction 2.5 is kept.
        float times;
    } steps[] = {{"me", "walk", 0}, {"me", "clean", 2.5f}, {"friend", "nosuchmotion", 0}, {"", "laugh", 0}};
    // This has to be an ASSERT: the loop indexes the animations by the size of steps and would run
    // past the end of a shorter list.
    ASSERT_EQ(action->animations.size(), std::size(steps)) << "an unknown motion is kept for the avatar to ignore";
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(action->animations[i]->which, steps[i].which);
        EXPECT_EQ(action->animations[i]->doing, steps[i].doing);
        EXPECT_FLOAT_EQ(action->animations[i]->times, steps[i].times);
    }
    // An action of the wrong type and an absent one both leave a null pointer, not an empty
    // record, so users of a task must test for it.
    EXPECT_EQ(table.at(6)->action.get(), nullptr);
    EXPECT_EQ(table.at(7)->action.get(), nullptr);
}

TEST(TaskParseTest, CopiesAreDeep)
{
    TaskTable table = parse(R"({"task": [{"id": 3, "generate": 1, "action": {"description": "d",
        "objects": [{"object_id": 1, "bubble": "task_heart", "bubble_rule": "one"}],
        "animations": [{"which": "me", "do": "laugh", "times": 2}]}}]})");
    // A borrowed pointer: the table holds the record and has to outlive every use of it below.
    TaskModel* original = table.at(3).get();
    engine::RefPtr<TaskModel> copy = original->clone();
    // Identity is compared at each level, action, object and animation, because a pointer shared
    // at one of them would let an edit of the copy reach the original.
    ASSERT_NE(copy->action.get(), original->action.get());
    ASSERT_NE(copy->action->objects[0].get(), original->action->objects[0].get());
    ASSERT_NE(copy->action->animations[0].get(), original->action->animations[0].get());
    // Edits go to the copy alone; the original must still read "task_heart" and 2 afterwards.
    copy->action->objects[0]->bubble = "changed";
    copy->action->animations[0]->times = 9;
    EXPECT_EQ(original->action->objects[0]->bubble, "task_heart");
    EXPECT_FLOAT_EQ(original->action->animations[0]->times, 2);
    EXPECT_EQ(copy->taskId, 3);
    EXPECT_EQ(copy->taskType, 1);
}

class TaskTableTest : public lumicot::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        auto* files = engine::FileUtils::getInstance();
        // Kept for TearDown, since the paths outlast this test's engine set-up.
        saved_ = files->getSearchPaths();
        // Set before a test first asks for the manager, so that the table comes from this folder.
        files->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
        TaskManager::destroyInstance();
    }
    void TearDown() override
    {
        TaskManager::destroyInstance();
        engine::FileUtils::getInstance()->setSearchPaths(saved_);
        EngineTest::TearDown();
    }
    std::vector<std::string> saved_;
};

TEST_F(TaskTableTest, ThePackagedScriptsAreRead)
{
    TaskManager* tasks = TaskManager::getInstance();
    // IDs 1 to 7 must each have a full script; 0 and 8, just outside the range, must give null.
    for (uint16_t id = 1; id <= 7; ++id) {
        SCOPED_TRACE(id);
        TaskModel* task = tasks->getTask(id);
        // The checks below dereference the task and then its action, so a null in either has to
        // end the test.
        ASSERT_NE(task, nullptr);
        ASSERT_NE(task->action.get(), nullptr);
        EXPECT_FALSE(task->action->objects.empty());
        EXPECT_FALSE(task->action->animations.empty());
    }
    EXPECT_EQ(tasks->getTask(0), nullptr);
    EXPECT_EQ(tasks->getTask(8), nullptr);
    EXPECT_EQ(tasks->getTask(1)->action->objects[0]->objectId, 1) << "task 1 goes on the owner";
}

TEST_F(TaskTableTest, TheTasksOnOffer)
{
    using List = std::vector<uint16_t>;
    struct Case {
        const char* what;
        List timing, inroom, offered;
    } cases[] = {
        {"nothing", {}, {}, {}},
        {"in-room in server order", {}, {4, 2, 3}, {4, 2, 3}},
        {"only the first timed task, first", {5, 6}, {2, 3}, {5, 2, 3}},
        {"unknown IDs skipped", {99}, {2, 77, 3}, {2, 3}},
        {"a repeat is offered twice", {2}, {2}, {2, 2}},
    };
    TaskManager* tasks = TaskManager::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both lists are replaced for every case, as the manager and its table are kept through
        // the loop.
        tasks->setTimingTasks(c.timing);
        tasks->setInroomTasks(c.inroom);
        List offered;
        // The timed task leads: timing {5, 6} with in-room {2, 3} gives 5, 2, 3, and 6 is held
        // back. An ID without a record, such as 77, adds nothing, so no entry here should be null.
        for (TaskModel* task : tasks->getTasks()) offered.push_back(task->taskId);
        EXPECT_EQ(offered, c.offered);
    }
}

TEST_F(TaskTableTest, AMissingFileLeavesTheTableEmpty)
{
    // This has to come before the first getInstance, or the manager could read the table from the
    // folder set by the fixture.
    engine::FileUtils::getInstance()->setSearchPaths({"/nonexistent/"});
    TaskManager* tasks = TaskManager::getInstance();
    EXPECT_TRUE(tasks->getTaskTable().empty());
    // The IDs are accepted, but with no records to match them nothing is offered.
    tasks->setInroomTasks({1, 2});
    EXPECT_TRUE(tasks->getTasks().empty());
}

} // namespace
