// Path planner, jump-point search, smoothing and the line test on hand-made grids.
#include "game/avatar/pathfinding/JPSAStar.h"
#include "game/avatar/pathfinding/PathPlanner.h"
#include "game/avatar/pathfinding/PathSmooth.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using jpsastar::Path;
using jpsastar::Position;

// '.' walkable, '#' blocked; rows top to bottom.
cv::Mat gridFrom(const std::vector<std::string>& rows)
{
    // The width comes from the first row, so there must be at least one row and the others must be
    // no shorter. Any character other than '#' counts as walkable.
    cv::Mat grid(int(rows.size()), int(rows[0].size()), CV_8UC1);
    for (int y = 0; y < grid.rows; ++y) {
        for (int x = 0; x < grid.cols; ++x) grid.at<uint8_t>(y, x) = rows[y][x] == '#' ? 0 : 255;
    }
    return grid;
}

// Takes columns first, like x before y, while the cv::Mat constructor wants rows first.
cv::Mat openGrid(int cols, int rows) { return cv::Mat(rows, cols, CV_8UC1, cv::Scalar(255)); }

// Every segment is a straight or diagonal run over walkable cells.
void expectWalkableSegments(const cv::Mat& grid, const Path& path)
{
    // A path of zero or one position has no segment and passes, so callers check for an empty path
    // themselves.
    for (std::size_t i = 1; i < path.size(); ++i) {
        Position a = path[i - 1], b = path[i];
        int dx = b.x - a.x, dy = b.y - a.y;
        ASSERT_TRUE(dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy))
            << "segment " << a << " -> " << b << " is not straight or diagonal";
        // On a straight run one difference is zero and on a diagonal both are equal in size, so
        // the larger one is the number of steps. From (0, 4) to (0, 1) this gives 3 steps with sx
        // = 0 and sy = -1.
        int steps = std::max(std::abs(dx), std::abs(dy));
        int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
        // Runs from 0 to steps inclusive, so both end cells are tested along with those between. A
        // failed ASSERT only leaves this helper; the calling test carries on.
        for (int s = 0; s <= steps; ++s) {
            ASSERT_EQ(grid.at<uint8_t>(a.y + s * sy, a.x + s * sx), 255)
                << "segment " << a << " -> " << b << " crosses a blocked cell";
        }
    }
}

class PathPlannerTest : public ::testing::Test {
protected:
    // Runs after the test body, when its local RefPtr is already gone, so whatever the pool still
    // holds is let go here and not during a later test.
    void TearDown() override { engine::AutoreleasePool::getInstance().clear(); }
};

TEST_F(PathPlannerTest, CreateRefusesEmptySizes)
{
    // Either dimension being zero or negative is enough for a null result.
    EXPECT_EQ(PathPlanner::create({0, 5}), nullptr);
    EXPECT_EQ(PathPlanner::create({5, -1}), nullptr);
    PathPlanner* planner = PathPlanner::create({7, 3});
    ASSERT_NE(planner, nullptr);
    EXPECT_EQ(planner->getMapMat().cols, 7);
    EXPECT_EQ(planner->getMapMat().rows, 3);
    // A fresh grid is all blocked: nothing can be walked until the scene fills it.
    EXPECT_TRUE(planner->findPath({1, 1}, {2, 2}, false).empty());
}

// The end points are floating-point positions while the expected path holds whole cells, so each
// case also covers the conversion between the two.
struct PlannerCase {
    const char* name;
    engine::Vec2 from, to;
    bool smooth;
    Path expected;
};

TEST_F(PathPlannerTest, EndPointsAreCheckedBeforeSearching)
{
    const cv::Mat grid = gridFrom({
        "..........",
        "..........",
        "......#...",
        "..........",
        "..........",
    });
    // The range test looks at the value before its fraction is dropped. On this grid of 10 by 5, x
    // = 9.5 and y = 4.01 are refused although they would truncate to the last column and row, and
    // -0.5 is refused although it would truncate to 0. Inside the range fractions just fall away:
    // (3.9, 3.2) and (3.1, 3.99) both become (3, 3), which gives a path of one position.
    const PlannerCase cases[] = {
        {"start equal to goal", {3, 3}, {3, 3}, false, {{3, 3}}},
        {"fractions are truncated", {3.9f, 3.2f}, {3.1f, 3.99f}, false, {{3, 3}}},
        {"goal on a blocked tile", {1, 1}, {6, 2}, false, {}},
        {"start on a blocked tile", {6, 2}, {1, 1}, false, {}},
        {"goal right of the grid", {1, 1}, {9.5f, 1}, false, {}},
        {"goal left of the grid", {1, 1}, {-0.5f, 1}, false, {}},
        {"start below the grid", {1, 4.01f}, {1, 1}, false, {}},
        {"goal on the last column", {0, 0}, {9, 0}, false, {{0, 0}, {9, 0}}},
    };
    engine::RefPtr<PathPlanner> planner = PathPlanner::create({10, 5});
    // The matrix has the same 10 columns and 5 rows as the size given to create.
    planner->setMapMat(grid);
    for (const PlannerCase& c : cases) {
        EXPECT_EQ(planner->findPath(c.from, c.to, c.smooth), c.expected) << c.name;
    }
}

TEST_F(PathPlannerTest, EmptyGridCrossesInOneDiagonalJump)
{
    engine::RefPtr<PathPlanner> planner = PathPlanner::create({10, 10});
    planner->setMapMat(openGrid(10, 10));
    // The path lists only the positions where a jump ends, so seven diagonal steps appear as two
    // entries. Smoothing then has nothing left to remove.
    EXPECT_EQ(planner->findPath({1, 1}, {8, 8}, false), (Path{{1, 1}, {8, 8}}));
    EXPECT_EQ(planner->findPath({1, 1}, {8, 8}, true), (Path{{1, 1}, {8, 8}}));
}

TEST(JPSAStarTest, PathsThroughRowZeroAndColumnZeroAreFound)
{
    // Row 0 and column 0 are never jump points, so these gaps are crossed in single steps.
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        Position start, goal;
        Position mustVisit;
    } cases[] = {
        {"gap in row 0",
         {"....", ".#..", ".#..", ".#..", ".#.."}, {0, 4}, {2, 4}, {1, 0}},
        {"gap in column 0",
         {".....", ".####", ".....", ".....", "....."}, {4, 4}, {4, 0}, {0, 1}},
        {"goal in the corner behind a wall", {"...", "##.", "..."}, {0, 2}, {0, 0}, {1, 0}},
    };
    for (const Case& c : cases) {
        cv::Mat grid = gridFrom(c.rows);
        jpsastar::JPSAStar search(grid);
        Path path = search.findPath(c.start, c.goal, false);
        // Has to be fatal, since front() and back() below are undefined on an empty vector.
        ASSERT_FALSE(path.empty()) << c.name;
        EXPECT_EQ(path.front(), c.start) << c.name;
        EXPECT_EQ(path.back(), c.goal) << c.name;
        expectWalkableSegments(grid, path);
        // Each wall leaves one gap, so a correct path must pass mustVisit. In the first grid
        // column 1 is blocked in rows 1 to 4, which leaves only (1, 0).
        bool visited = false;
        for (std::size_t i = 1; i < path.size() && !visited; ++i) {
            Position a = path[i - 1], b = path[i];
            int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
            // The gap can lie in the middle of a segment and not be listed in the path, so every
            // cell along the way is compared.
            for (int s = 0; s <= steps; ++s) {
                // Each coordinate moves by the sign of its difference. That lands on the right
                // cells only for straight or diagonal segments, which expectWalkableSegments
                // checks above.
                Position p(a.x + s * ((b.x > a.x) - (b.x < a.x)), a.y + s * ((b.y > a.y) - (b.y < a.y)));
                visited = visited || p == c.mustVisit;
            }
        }
        EXPECT_TRUE(visited) << c.name;
    }
}

TEST(JPSAStarTest, UnreachableGoalGivesAnEmptyPath)
{
    cv::Mat grid = gridFrom({
        "...#.",
        "...#.",
        "####.",
        ".....",
    });
    // Close the diagonal gaps (4, 2) -> (3, 3) and round the wall's end.
    grid.at<uint8_t>(3, 4) = 0;
    grid.at<uint8_t>(3, 3) = 0;
    jpsastar::JPSAStar search(grid);
    // The start can move within columns 0 to 2 of rows 0 and 1, and all cells around that area are
    // blocked, diagonals included. A walkable goal that cannot be reached gives an empty path, not
    // an exception.
    EXPECT_TRUE(search.findPath({0, 0}, {4, 0}, false).empty());
    // Diagonal steps pass between two blocked straight neighbours.
    cv::Mat corner = gridFrom({"..#", "..#", "##."});
    // Here (2, 1) and (1, 2) are both blocked, yet the step from (1, 1) to (2, 2) is allowed.
    jpsastar::JPSAStar across(corner);
    EXPECT_EQ(across.findPath({1, 1}, {2, 2}, false), (Path{{1, 1}, {2, 2}}));
}

TEST(JPSAStarTest, NotOnMapNamesTheVectorAndTheMapSize)
{
    struct Case {
        // Valid cells run from (0, 0) to (9, 6). The cases use the first value past an edge, such
        // as x = 10 or y = 7, and negative ones; the size in the message is columns before rows.
        Position start, goal;
        const char* message;
    } cases[] = {
        {{10, 3}, {0, 0}, "[JPSAStar] Start vector (10,3) out of map range (10,7)"},
        {{-1, 0}, {0, 0}, "[JPSAStar] Start vector (-1,0) out of map range (10,7)"},
        {{0, 7}, {0, 0}, "[JPSAStar] Start vector (0,7) out of map range (10,7)"},
        {{0, 0}, {3, 7}, "[JPSAStar] Target vector (3,7) out of map range (10,7)"},
        {{0, 0}, {3, -2}, "[JPSAStar] Target vector (3,-2) out of map range (10,7)"},
        // The start is tested first.
        {{11, 0}, {12, 0}, "[JPSAStar] Start vector (11,0) out of map range (10,7)"},
    };
    // One object serves all cases, so it must remain usable after findPath has thrown.
    jpsastar::JPSAStar search(openGrid(10, 7));
    for (const Case& c : cases) {
        try {
            search.findPath(c.start, c.goal, false);
            // Reached only when findPath returned normally; without it a missing exception would
            // go unnoticed.
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const std::out_of_range& e) {
            // Catching the standard base class shows that callers can do the same, and the cast
            // then confirms the more specific type behind it.
            EXPECT_NE(dynamic_cast<const jpsastar::NotOnMap*>(&e), nullptr);
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(JPSAStarTest, MapIsACopy)
{
    // Copying a cv::Mat normally shares the pixels, so the search needs a deep copy to be
    // independent of this grid.
    cv::Mat grid = openGrid(4, 4);
    jpsastar::JPSAStar search(grid);
    // Overwrites the pixels in place. If the search shared them, the next line would read 0.
    grid.setTo(0);
    EXPECT_EQ(search.map().at<uint8_t>(2, 2), 255);
    // The same holds outwards: clearing the matrix that map() returned must not block the search
    // below.
    cv::Mat copy = search.map();
    copy.setTo(0);
    EXPECT_EQ(search.findPath({0, 0}, {3, 3}, false), (Path{{0, 0}, {3, 3}}));
    search.setMap(grid); // all blocked now
    EXPECT_TRUE(search.findPath({0, 0}, {3, 3}, false).empty());
}

TEST(JPSAStarTest, NeighbourPruningFollowsTheDirectionOfTravel)
{
    const cv::Mat grid = gridFrom({
        ".....",
        ".#...",
        ".....",
        "...#.",
        ".....",
    });
    jpsastar::JPSAStar search(grid);
    // Shared by the cases, which overwrite its position before use. Nodes point to their parent
    // and do not own it, so it has to outlive them.
    jpsastar::Node parent{{1, 2}, 0, 0, nullptr};
    struct Case {
        const char* name;
        Position pos, parentPos;
        bool hasParent;
        // Compared as a sequence, so the order is fixed too: natural neighbours come first, then
        // forced ones. Moving right to (1, 2), the natural neighbour is (2, 2), and the wall at
        // (1, 1) forces (2, 1). The start case lists six of eight neighbours because (1, 1) and
        // (3, 3) are blocked.
        Path expected;
    } cases[] = {
        {"start: walkable neighbours in fixed order", {2, 2}, {}, false,
         {{3, 2}, {1, 2}, {2, 3}, {1, 3}, {2, 1}, {3, 1}}},
        {"horizontal in the open", {2, 1}, {1, 1}, true, {{3, 1}}},
        {"horizontal past a wall above", {1, 2}, {0, 2}, true, {{2, 2}, {2, 1}}},
        {"vertical past a wall on the right", {2, 3}, {2, 2}, true, {{2, 4}, {3, 4}}},
        {"diagonal in the open, natural neighbour blocked", {2, 2}, {1, 1}, true,
         {{3, 2}, {2, 3}}},
        {"diagonal past a wall behind", {2, 1}, {1, 0}, true, {{3, 1}, {2, 2}, {3, 2}, {1, 2}}},
        {"diagonal along the bottom edge", {2, 4}, {3, 3}, true, {{1, 4}}},
    };
    for (const Case& c : cases) {
        parent.pos = c.parentPos;
        // A null parent marks the start node, which has no direction of travel and therefore gets
        // no pruning.
        jpsastar::Node node{c.pos, 0, 0, c.hasParent ? &parent : nullptr};
        EXPECT_EQ(search.prunedNeighbors(node), c.expected) << c.name;
    }
    // For a straight move the cells beside the position decide. A blocked one forces the cell
    // diagonally ahead of it, so the wall at (1, 1) gives (2, 1) when travelling right through (1,
    // 2).
    EXPECT_EQ(search.straightForced({1, 2}, {1, 0}), (Path{{2, 1}}));
    EXPECT_EQ(search.straightForced({1, 0}, {1, 0}), (Path{{2, 1}}));
    // A forced neighbour may lie in column 0, although a jump point may not.
    EXPECT_EQ(search.straightForced({1, 0}, {-1, 0}), (Path{{0, 1}}));
    EXPECT_EQ(search.straightForced({2, 1}, {-1, 0}), (Path{}));
    // The wall at (3, 3) is straight ahead, not beside the position, so nothing is forced.
    EXPECT_EQ(search.straightForced({3, 2}, {0, 1}), (Path{}));
    EXPECT_EQ(search.straightForced({2, 3}, {0, -1}), (Path{{3, 2}}));
    EXPECT_EQ(search.diagonalForced({2, 2}, {-1, -1}), (Path{}));
    // For a diagonal move the two cells beside the one it came from decide. Here (1, 1), left of
    // the position, is blocked and forces (1, 2) below it.
    EXPECT_EQ(search.diagonalForced({2, 1}, {1, 1}), (Path{{1, 2}}));
}

TEST(JPSAStarTest, JumpScansStopAtGoalsForcedNeighboursAndEdges)
{
    const cv::Mat grid = gridFrom({
        "........",
        "........",
        "....#...",
        "........",
        "........",
    });
    jpsastar::JPSAStar search(grid);
    using P = std::optional<Position>;
    // Lies in column 0, which a straight scan does not report, so it cannot end the scans that are
    // about forced neighbours.
    const Position farGoal{0, 4};
    // At (4, 3) the block directly above forces (5, 2), so the scan stops there.
    EXPECT_EQ(search.straightJPS({1, 3}, farGoal, {1, 0}), P({4, 3}));
    // The block below (4, 1) forces (5, 2), so the scan stops before it gets to the goal at (6,
    // 1).
    EXPECT_EQ(search.straightJPS({1, 1}, {6, 1}, {1, 0}), P({4, 1}));
    // Nothing in row 4 touches the block, so this scan runs on to the goal.
    EXPECT_EQ(search.straightJPS({1, 4}, {6, 4}, {1, 0}), P({6, 4}));
    // Column 0 is never a jump point, not even when it holds the goal.
    EXPECT_EQ(search.straightJPS({1, 4}, farGoal, {-1, 0}), std::nullopt);
    EXPECT_EQ(search.straightJPS({3, 4}, farGoal, {0, -1}), P({3, 2}));
    EXPECT_EQ(search.straightJPS({4, 4}, farGoal, {0, -1}), std::nullopt); // runs into the block
    EXPECT_EQ(search.straightJPS({4, 2}, farGoal, {0, 1}), std::nullopt);  // starts on it
    // The starting cell is tested as well: the block at (4, 2) is on its left and forces (4, 3).
    EXPECT_EQ(search.diagonalJPS({5, 2}, {7, 4}, {1, 1}), P({5, 2})); // diagonal forced
    // A straight scan from (6, 4) reaches the goal, so the diagonal stops there.
    EXPECT_EQ(search.diagonalJPS({5, 3}, {7, 4}, {1, 1}), P({6, 4}));
    // A straight scan from (1, 1) finds the forced neighbour beside the block.
    EXPECT_EQ(search.diagonalJPS({1, 1}, {3, 3}, {1, 1}), P({1, 1}));
    EXPECT_EQ(search.diagonalJPS({6, 1}, farGoal, {1, 1}), std::nullopt); // reaches the edge
    // From (1, 4) the scans right and up find nothing. One step on, at (2, 3), the scan to the
    // right meets the jump point (4, 3), so the diagonal ends at (2, 3).
    EXPECT_EQ(search.diagonalJPS({1, 4}, farGoal, {1, -1}), P({2, 3}));
    // No jump point: the neighbour itself is the successor.
    EXPECT_EQ(search.jumpPoint({2, 4}, {1, 4}, farGoal), Position(1, 4));
    // The direction is the step from the first position to the second, here to the right, and the
    // scan goes on from the second.
    EXPECT_EQ(search.jumpPoint({0, 3}, {1, 3}, farGoal), Position(4, 3));
    // Each node points back to its parent, so buildPath starts from the last node and has to
    // return the chain in the opposite order, start first.
    jpsastar::Node a{{0, 0}, 0, 0, nullptr}, b{{3, 3}, 0, 0, &a}, c{{5, 3}, 0, 0, &b};
    EXPECT_EQ(search.buildPath(c), (Path{{0, 0}, {3, 3}, {5, 3}}));
}

TEST(LineOfSightTest, NeedsATwoByTwoFootprintInsideTheGrid)
{
    const cv::Mat grid = gridFrom({
        "......",
        "......",
        "......",
        "....#.",
        "......",
    });
    // A footprint extends one cell right and one down. That of (2, 2) covers columns 2 and 3 of
    // rows 2 and 3 and just misses the block at (4, 3). In the last column the line passes right
    // beside the block, which is on the left and so does not count.
    struct Case {
        Position a, b;
        bool expected;
    } cases[] = {
        {{0, 0}, {3, 0}, true},
        {{0, 0}, {3, 3}, false},  // (3,3)'s two-by-two holds the block
        {{0, 0}, {2, 2}, true},
        {{0, 2}, {3, 2}, false},  // (3,2)'s two-by-two includes (4,3)
        {{5, 0}, {5, 4}, true},   // last column: no footprint beyond the grid is needed
        {{0, 4}, {5, 4}, true},   // last row likewise
        {{4, 3}, {4, 3}, false},  // a blocked cell itself
        {{5, 4}, {0, 4}, true},   // either direction
        {{0, 0}, {5, 1}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jpsastar::lineOfSight2(grid, c.a, c.b), c.expected) << c.a << " -> " << c.b;
    }
}

TEST(PathSmoothTest, ShortPathsAndClearLinesCollapse)
{
    const cv::Mat open = openGrid(8, 8);
    EXPECT_EQ(jpsastar::pathSmooth(open, {{1, 1}, {5, 2}}), (Path{{1, 1}, {5, 2}}));
    // Every later position is visible from (1, 1), so both corners between the ends go.
    EXPECT_EQ(jpsastar::pathSmooth(open, {{1, 1}, {3, 1}, {5, 2}, {6, 6}}), (Path{{1, 1}, {6, 6}}));
    // A wall between the first and third position keeps the middle as the new anchor.
    const cv::Mat wall = gridFrom({
        "........",
        "........",
        "....#...",
        "....#...",
        "....#...",
        "........",
        "........",
    });
    // The line from (1, 6) to (6, 6) is clear, so (3, 6) is dropped. The line from (1, 6) to (6,
    // 1) would cross the wall at (4, 3), so the corner (6, 6) stays.
    EXPECT_EQ(jpsastar::pathSmooth(wall, {{1, 6}, {3, 6}, {6, 6}, {6, 1}}),
              (Path{{1, 6}, {6, 6}, {6, 1}}));
    // Segments that fail the test keep every corner.
    EXPECT_EQ(jpsastar::pathSmooth(wall, {{1, 3}, {2, 5}, {5, 5}, {6, 3}}),
              (Path{{1, 3}, {2, 5}, {5, 5}, {6, 3}}));
    // When the very next position is out of sight the anchor is written a second time.
    const cv::Mat tight = gridFrom({
        ".....",
        "..#..",
        ".....",
    });
    // The footprint of (1, 0) includes the block at (2, 1), so even the first short step fails the
    // line test. The repeated (0, 0) is expected output, and users of a smoothed path must cope
    // with a segment of zero length.
    EXPECT_EQ(jpsastar::pathSmooth(tight, {{0, 0}, {1, 0}, {2, 0}, {4, 0}}),
              (Path{{0, 0}, {0, 0}, {1, 0}, {2, 0}, {4, 0}}));
}

} // namespace
