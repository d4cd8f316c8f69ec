// The fast jump-point search against the literal multimap version on random grids.
#include "game/avatar/pathfinding/JPSAStar.h"
#include "game/avatar/pathfinding/PathSmooth.h"

#include "tests/support/geometry/ReferenceJPSAStar.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Cells hold 0 for a wall and 255 for walkable ground, and `blocked` is the chance of a wall, so
// 0.0 gives a fully open grid. Drawing row by row from the caller's generator lets a fixed seed
// replay the same grids.
cv::Mat randomGrid(std::mt19937& rng, int cols, int rows, double blocked)
{
    cv::Mat grid(rows, cols, CV_8UC1);
    std::bernoulli_distribution wall(blocked);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) grid.at<uint8_t>(y, x) = wall(rng) ? 0 : 255;
    }
    return grid;
}

// The upper bounds are inclusive, hence the minus one, and the grid needs at least one cell. The
// cell may be a wall, so blocked starts and goals are compared too.
cv::Point randomCell(std::mt19937& rng, const cv::Mat& grid)
{
    return {std::uniform_int_distribution<int>(0, grid.cols - 1)(rng),
            std::uniform_int_distribution<int>(0, grid.rows - 1)(rng)};
}

TEST(PathEquivalenceTest, SameJumpPointsAsTheLiteralSearchOnRandomGrids)
{
    std::mt19937 rng(20261223);
    const double densities[] = {0.0, 0.05, 0.15, 0.25, 0.35, 0.45};
    int searches = 0, found = 0;
    for (int round = 0; round < 500; ++round) {
        // Every tenth grid spans several 64-cell words so that the scans cross word edges.
        const int largest = round % 10 == 9 ? 150 : 40;
        int cols = std::uniform_int_distribution<int>(1, largest)(rng);
        int rows = std::uniform_int_distribution<int>(1, largest)(rng);
        // Large grids fall on odd rounds (9, 19, 29 and so on), so they only get the odd entries:
        // densities 0.05, 0.25 and 0.45.
        cv::Mat grid = randomGrid(rng, cols, rows, densities[round % 6]);
        jpsastar::JPSAStar fast(grid); // reused: state from one search must not leak into the next
        reference::JPSAStar literal(grid);
        for (int k = 0; k < 8; ++k) {
            cv::Point start = randomCell(rng, grid), goal = randomCell(rng, grid);
            jpsastar::Path expected = literal.findPath(start, goal);
            // A mismatch ends the test at once. The printed round and end points, with the fixed
            // seed, are enough to replay it.
            ASSERT_EQ(fast.findPath(start, goal, false), expected)
                << "round " << round << " " << start << " -> " << goal;
            // Smoothing must be a pure step after the search: the smoothed result equals
            // pathSmooth run on the literal search's raw path.
            ASSERT_EQ(fast.findPath(start, goal, true), jpsastar::pathSmooth(grid, expected));
            ++searches;
            // Adds one for a non-empty path. With 500 rounds of 8 searches, 4000 in all, more than
            // 1333 must succeed.
            found += !expected.empty();
        }
    }
    // The random grids must exercise real searches, not only trivial refusals.
    EXPECT_GT(found, searches / 3);
}

TEST(PathEquivalenceTest, BuildingBlocksAgreeWithTheLiteralReading)
{
    std::mt19937 rng(7);
    const cv::Point dirs[8] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (int round = 0; round < 200; ++round) {
        const int largest = round % 4 == 3 ? 140 : 20;
        // Rounds 7, 15, 23 and so on have a large size limit as well as few walls, which gives the
        // scans long open runs.
        cv::Mat grid = randomGrid(rng, std::uniform_int_distribution<int>(1, largest)(rng),
                                  std::uniform_int_distribution<int>(1, largest)(rng),
                                  round % 8 == 7 ? 0.02 : 0.3);
        jpsastar::JPSAStar fast(grid);
        reference::JPSAStar literal(grid);
        for (int k = 0; k < 20; ++k) {
            cv::Point p = randomCell(rng, grid), goal = randomCell(rng, grid);
            jpsastar::Node start{p, 0, 0, nullptr};
            ASSERT_EQ(fast.connected(start), literal.connected(p));
            for (const cv::Point& d : dirs) {
                // The parent sits one step behind, so the move from parent to node is exactly d.
                // At an edge p - d lies outside the grid, and both versions must agree there as
                // well.
                jpsastar::Node parent{p - d, 0, 0, nullptr};
                jpsastar::Node node{p, 0, 0, &parent};
                reference::JPSAStar::Node rparent{p - d, 0, 0, nullptr};
                reference::JPSAStar::Node rnode{p, 0, 0, &rparent};
                ASSERT_EQ(fast.prunedNeighbors(node), literal.prunedNeighbors(rnode));
                // The first four directions change one coordinate and take the straight functions;
                // the last four change both and take the diagonal ones.
                if (d.x != 0 && d.y != 0) {
                    ASSERT_EQ(fast.diagonalForced(p, d), literal.diagonalForced(p, d));
                    ASSERT_EQ(fast.diagonalJPS(p, goal, d), literal.diagonalJPS(p, goal, d));
                } else {
                    ASSERT_EQ(fast.straightForced(p, d), literal.straightForced(p, d));
                    ASSERT_EQ(fast.straightJPS(p, goal, d), literal.straightJPS(p, goal, d));
                }
                ASSERT_EQ(fast.jumpPoint(p - d, p, goal), literal.jumpPoint(p - d, p, goal));
            }
        }
    }
}

TEST(PathEquivalenceTest, SmoothedPathsKeepTheirEndsAndEverySegmentIsJustified)
{
    std::mt19937 rng(99);
    int checkedSegments = 0;
    for (int round = 0; round < 300; ++round) {
        cv::Mat grid = randomGrid(rng, 24, 24, 0.2);
        jpsastar::JPSAStar search(grid);
        cv::Point start = randomCell(rng, grid), goal = randomCell(rng, grid);
        jpsastar::Path raw = search.findPath(start, goal, false);
        jpsastar::Path smooth = search.findPath(start, goal, true);
        // With fewer than three positions there is no corner to drop, so smoothing must hand the
        // path back unchanged, empty paths included.
        if (raw.size() < 3) {
            EXPECT_EQ(smooth, raw);
            continue;
        }
        ASSERT_EQ(smooth.front(), raw.front());
        ASSERT_EQ(smooth.back(), raw.back());
        for (std::size_t i = 1; i < smooth.size(); ++i) {
            cv::Point a = smooth[i - 1], b = smooth[i];
            // Smoothing may write its anchor twice, so a segment of zero length is legitimate
            // output.
            bool consecutive = a == b;
            for (std::size_t k = 1; k < raw.size(); ++k) {
                // A segment taken over from the raw path needs no clear line, because the search
                // already found it walkable. Only shortcuts depend on the line test.
                consecutive = consecutive || (raw[k - 1] == a && raw[k] == b);
            }
            ASSERT_TRUE(consecutive || jpsastar::lineOfSight2(grid, a, b)) << a << " -> " << b;
            ++checkedSegments;
        }
    }
    // Keeps the test from passing with hardly a segment examined, as would happen if most raw
    // paths were short.
    EXPECT_GT(checkedSegments, 100);
}

} // namespace
