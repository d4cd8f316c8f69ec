// Depth sort against its plain version; jump-point search against Boost Graph's A*.
#include "game/avatar/pathfinding/JPSAStar.h"
#include "game/room/OrderRects.h"

#include "tests/support/geometry/ReferenceOrderRects.h"

#include "bench/support/ConsoleOutput.h"

#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "bench/geometry/AllocationTracker.h"

namespace {

// --- depth sort ------------------------------------------------------------------------------

std::vector<std::unique_ptr<ZOrderSort::Object>> randomBoxes(int count, uint32_t seed)
{
    // A room grows with its furniture: about four tiles of floor per box.
    std::mt19937 rng(seed);
    // Twenty boxes give sqrt(80), about 8.9, cut to 8, which is also the minimum; a thousand give
    // sqrt(4000), cut to 63.
    const int side = std::max(8, int(std::sqrt(4.0 * count)));
    // Values are drawn as whole numbers and halved later, so boxes lie on a half-tile grid:
    // positions from 0 to side, extents from 0.5 to 2 and heights from 0 to 3. A height of 0 gives
    // a flat box.
    std::uniform_int_distribution<int> cell(0, side * 2);
    std::uniform_int_distribution<int> extent(1, 4);
    std::uniform_int_distribution<int> height(0, 6);
    std::uniform_int_distribution<int> raised(0, 9);
    std::vector<std::unique_ptr<ZOrderSort::Object>> boxes;
    for (int i = 0; i < count; ++i) {
        // One value in ten lifts the box to z = 1; the rest stand on the floor.
        float z = raised(rng) == 0 ? 1.0f : 0.0f;
        boxes.push_back(std::make_unique<ZOrderSort::Object>(
            float(cell(rng)) / 2, float(cell(rng)) / 2, z, float(extent(rng)) / 2,
            float(extent(rng)) / 2, float(height(rng)) / 2));
    }
    return boxes;
}

void registerOrderRects()
{
    for (int count : {20, 100, 300, 1000}) {
        // The sort input holds raw pointers into these boxes. Both lambdas below capture the two
        // shared pointers by value, which keeps the boxes alive after this function returns and
        // until the benchmarks run.
        auto boxes = std::make_shared<std::vector<std::unique_ptr<ZOrderSort::Object>>>(
            randomBoxes(count, 1000u + uint32_t(count)));
        auto input = std::make_shared<std::vector<ZOrderSort::Object*>>();
        for (auto& b : *boxes) input->push_back(b.get());
        {
            // Both sorts run once, outside any timing, and the results are compared as pointer
            // sequences, so even two boxes swapped count as a difference.
            std::vector<ZOrderSort::Object*> a, b;
            ZOrderSort::orderRects(*input, a);
            reference::orderRects(*input, b);
            if (a != b) std::printf("orderRects: %d boxes differ from the reference\n", count);
        }
        benchmark::RegisterBenchmark(("orderRects/fast/" + std::to_string(count)).c_str(),
                                     [boxes, input](benchmark::State& state) {
                                         std::vector<ZOrderSort::Object*> out;
                                         for (auto _ : state) {
                                             // Clearing keeps the vector's capacity, so after the
                                             // first iterations its growth no longer adds to the
                                             // measured time. The reference benchmark does the
                                             // same to keep the comparison even.
                                             out.clear();
                                             ZOrderSort::orderRects(*input, out);
                                             benchmark::DoNotOptimize(out.data());
                                         }
                                     })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("orderRects/reference/" + std::to_string(count)).c_str(),
                                     [boxes, input](benchmark::State& state) {
                                         std::vector<ZOrderSort::Object*> out;
                                         for (auto _ : state) {
                                             out.clear();
                                             reference::orderRects(*input, out);
                                             benchmark::DoNotOptimize(out.data());
                                         }
                                     })
            ->Unit(benchmark::kMicrosecond);
    }
}

// --- path finding ----------------------------------------------------------------------------

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, double>>;
using Vertex = Graph::vertex_descriptor;

// Thrown to leave Boost's search early, as astar_search has no return value or flag for stopping
// at a goal.
struct GoalReached {};

struct StopAtGoal : boost::default_astar_visitor {
    Vertex goal;
    explicit StopAtGoal(Vertex g) : goal(g) {}
    // Called when a vertex is taken from the queue for expansion. As the heuristic never
    // overestimates and is consistent, the goal's distance is final at that moment, so stopping
    // here still gives the shortest cost.
    void examine_vertex(Vertex u, const Graph&) const
    {
        if (u == goal) throw GoalReached{};
    }
};

struct EuclideanToGoal : boost::astar_heuristic<Graph, double> {
    int goalX, goalY, cols;
    EuclideanToGoal(int gx, int gy, int c) : goalX(gx), goalY(gy), cols(c) {}
    double operator()(Vertex v) const
    {
        // A vertex number is y * cols + x, so the remainder gives x and the quotient gives y. With
        // 24 columns, vertex 50 is cell (2, 2); for a goal at (5, 6) the differences are -3 and -4
        // and the estimate is 5. Straight-line distance cannot exceed a path made of steps costing
        // 1 and sqrt(2).
        double dx = double(int(v) % cols - goalX), dy = double(int(v) / cols - goalY);
        return std::sqrt(dx * dx + dy * dy);
    }
};

// One map with everything both searches need. The graph mirrors the grid, and the last two vectors
// are working space for Boost, one entry per vertex, overwritten by each search.
struct GridCase {
    std::string kind;
    int size;
    uint32_t seed;
    cv::Mat grid;
    std::vector<std::pair<cv::Point, cv::Point>> queries;
    Graph graph;
    std::vector<Vertex> predecessors;
    std::vector<double> distances;
};

cv::Mat makeGrid(const std::string& kind, int size, std::mt19937& rng)
{
    // Cells of 255 are walkable and cells of 0 are walls. A kind matched by neither branch below,
    // such as "open", keeps this fully walkable grid.
    cv::Mat grid(size, size, CV_8UC1, cv::Scalar(255));
    if (kind == "random20") {
        std::bernoulli_distribution wall(0.2);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) grid.at<uint8_t>(y, x) = wall(rng) ? 0 : 255;
        }
    } else if (kind == "rooms") {
        // Rooms of 16 × 16 cells behind walls one cell thick, a door two cells wide in each wall.
        const int room = 16;
        for (int w = room; w < size; w += room) {
            grid.row(w).setTo(0);
            grid.col(w).setTo(0);
        }
        // Offsets from 1 to 13 keep both door cells off the wall crossings: in the segment
        // starting at 16, the last possible door covers cells 29 and 30, and the next wall is at
        // 32.
        std::uniform_int_distribution<int> door(1, room - 3);
        for (int w = room; w < size; w += room) {
            for (int start = 0; start < size; start += room) {
                int d = start + door(rng);
                // The size limit matters in a last, partial segment. On a 24-cell map the segment
                // starting at 16 can draw a door at 29, which lies outside the grid and is not
                // cut.
                for (int k = 0; k < 2 && d + k < size; ++k) {
                    grid.at<uint8_t>(w, d + k) = 255; // a door in a horizontal wall
                }
                d = start + door(rng);
                for (int k = 0; k < 2 && d + k < size; ++k) {
                    grid.at<uint8_t>(d + k, w) = 255; // a door in a vertical wall
                }
            }
        }
    }
    return grid;
}

Graph makeGraph(const cv::Mat& grid)
{
    const int cols = grid.cols, rows = grid.rows;
    Graph g(std::size_t(cols) * std::size_t(rows));
    auto open = [&](int x, int y) {
        // The bounds are tested before the cell is read, so neighbours beyond the edge count as
        // closed and the loops need no special case for the border.
        return x >= 0 && y >= 0 && x < cols && y < rows && grid.at<uint8_t>(y, x) == 255;
    };
    // Every step to a walkable neighbour, diagonals whatever the straight neighbours.
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            if (!open(x, y)) continue;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx || dy) && open(x + dx, y + dy)) {
                        // The graph is directed, and the opposite edge is added when the loop
                        // reaches the neighbour. An interior cell of an open map thus gets eight
                        // outgoing edges, four of weight 1 and four of weight sqrt(2).
                        boost::add_edge(Vertex(y * cols + x), Vertex((y + dy) * cols + x + dx),
                                        dx && dy ? std::sqrt(2.0) : 1.0, g);
                    }
                }
            }
        }
    }
    return g;
}

// Shortest-path cost by Boost's A*, or -1 when the goal cannot be reached.
double boostCost(GridCase& c, const cv::Point& from, const cv::Point& to)
{
    const int cols = c.grid.cols;
    const Vertex start = Vertex(from.y * cols + from.x), goal = Vertex(to.y * cols + to.x);
    try {
        // The search resets distances and predecessors for all vertices at its start, so the
        // buffers of the case can be reused from one query to the next. That reset is part of the
        // time measured for Boost.
        boost::astar_search(c.graph, start, EuclideanToGoal(to.x, to.y, cols),
                            boost::predecessor_map(c.predecessors.data())
                                .distance_map(c.distances.data())
                                .visitor(StopAtGoal(goal)));
    } catch (const GoalReached&) {
        // Reaching the goal ends in this handler; a normal return from the search means the queue
        // ran empty without meeting it.
        return c.distances[goal];
    }
    return -1;
}

double pathCost(const jpsastar::Path& path)
{
    // An empty path becomes -1, the same mark boostCost uses for an unreachable goal, so the two
    // can be compared directly. A path of one point costs 0.
    if (path.empty()) return -1;
    double cost = 0;
    for (std::size_t i = 1; i < path.size(); ++i) cost += jpsastar::distance(path[i - 1], path[i]);
    return cost;
}

std::vector<std::unique_ptr<GridCase>>& gridCases()
{
    // Each case is held through its own pointer, so its address stays the same when the vector
    // grows. The registered benchmarks keep plain pointers to these cases and run long after
    // registration, which makes this necessary.
    static std::vector<std::unique_ptr<GridCase>> cases;
    return cases;
}

GridCase& addGridCase(const std::string& kind, int size, uint32_t seed)
{
    auto c = std::make_unique<GridCase>();
    c->kind = kind;
    c->size = size;
    c->seed = seed;
    std::mt19937 rng(seed);
    c->grid = makeGrid(kind, size, rng);
    // Four searches across the map between walkable cells at least half the map apart.
    std::uniform_int_distribution<int> coord(0, size - 1);
    // Random pairs are drawn until four pass, so the map must offer enough walkable cells far
    // apart. On a 24-cell map, the two ends must be at least 12 apart. Reachability is not tested
    // here; both searches may report no path.
    while (c->queries.size() < 4) {
        cv::Point a(coord(rng), coord(rng)), b(coord(rng), coord(rng));
        if (c->grid.at<uint8_t>(a.y, a.x) != 255 || c->grid.at<uint8_t>(b.y, b.x) != 255) continue;
        if (jpsastar::distance(a, b) < size / 2.0) continue;
        c->queries.push_back({a, b});
    }
    c->graph = makeGraph(c->grid);
    c->predecessors.resize(boost::num_vertices(c->graph));
    c->distances.resize(boost::num_vertices(c->graph));
    gridCases().push_back(std::move(c));
    // The local pointer is empty after the move, so the reference has to come from the list.
    return *gridCases().back();
}

// Lines gathered during registration and printed after the ratios, so that they do not get lost
// above the benchmark table.
std::vector<std::string>& notes()
{
    static std::vector<std::string> lines;
    return lines;
}

void registerFindPath()
{
    const char* kinds[] = {"open", "random20", "rooms"};
    for (int size : {24, 40, 64, 128, 256}) {
        for (const char* kind : kinds) {
            // The seed depends on size and the first letter of the kind, so each run repeats the
            // same maps. "open" at 24 gives 7000 + 72 + 111 = 7183, while "random20" and "rooms"
            // share a seed at each size and differ through their generation rules.
            GridCase& c = addGridCase(kind, size, 7000u + uint32_t(size) * 3u + uint32_t(kind[0]));
            jpsastar::JPSAStar check(c.grid);
            for (const auto& [from, to] : c.queries) {
                double ours = pathCost(check.findPath(from, to, false));
                double theirs = boostCost(c, from, to);
                // Agreement means that both found no path, or that both found one at nearly equal
                // cost. The tolerance is relative above a cost of 1: a cost of 50 allows a
                // difference of 0.005. One search succeeding alone always counts as a difference.
                bool same = (ours < 0 && theirs < 0) ||
                            (ours >= 0 && theirs >= 0 &&
                             std::abs(ours - theirs) <= 1e-4 * std::max(1.0, theirs));
                if (!same) {
                    char line[256];
                    std::snprintf(line, sizeof line,
                                  "cost differs: %s %dx%d seed %u (%d,%d)->(%d,%d): jps %.6f, boost %.6f",
                                  c.kind.c_str(), size, size, c.seed, from.x, from.y, to.x, to.y,
                                  ours, theirs);
                    notes().push_back(line);
                }
            }
            const std::string suffix = std::string(kind) + "/" + std::to_string(size);
            GridCase* cp = &c;
            benchmark::RegisterBenchmark(("findPath/jps/" + suffix).c_str(),
                                         [cp](benchmark::State& state) {
                                             // Built outside the timed loop, so setting up the
                                             // search object is not measured, just as the Boost
                                             // graph is built beforehand. One iteration covers all
                                             // four queries, so the reported time is for the four
                                             // together.
                                             jpsastar::JPSAStar search(cp->grid);
                                             for (auto _ : state) {
                                                 for (const auto& [from, to] : cp->queries) {
                                                     auto path = search.findPath(from, to, false);
                                                     benchmark::DoNotOptimize(path.data());
                                                 }
                                             }
                                         })
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("findPath/boost/" + suffix).c_str(),
                                         [cp](benchmark::State& state) {
                                             for (auto _ : state) {
                                                 for (const auto& [from, to] : cp->queries) {
                                                     benchmark::DoNotOptimize(boostCost(*cp, from, to));
                                                 }
                                             }
                                         })
                ->Unit(benchmark::kMicrosecond);
            // Memory is measured only on the largest maps, once, during registration and apart
            // from the timed runs.
            if (size == 256) {
                jpsastar::JPSAStar search(c.grid);
                long long ours = 0, theirs = 0;
                // Named copies, not a structured binding: clang 14 cannot capture those in a lambda.
                for (const auto& query : c.queries) {
                    const cv::Point from = query.first, to = query.second;
                    // The highest peak of the four queries is kept. The search object already
                    // exists here, so its own memory stays out of this figure and is measured
                    // separately by constructing a fresh one below.
                    ours = std::max(ours, peakBytesOf([&] { search.findPath(from, to, false); }));
                    theirs = std::max(theirs, peakBytesOf([&] { boostCost(c, from, to); }));
                }
                long long construct = peakBytesOf([&] { jpsastar::JPSAStar fresh(c.grid); });
                char line[256];
                std::snprintf(line, sizeof line,
                              "peak heap, %s 256x256: jps search %.1f KiB (+%.1f KiB grid copy "
                              "and per-cell state, made once), boost search %.1f KiB (graph "
                              "built beforehand)",
                              kind, double(ours) / 1024, double(construct) / 1024,
                              double(theirs) / 1024);
                notes().push_back(line);
            }
        }
    }
}

// Collects every run's mean wall time so that ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(bench::consoleOptions()) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Runs without iterations are left out, which also avoids dividing by zero.
            // Accumulated time is in seconds: 0.5 s over 1000 iterations is stored as 500
            // microseconds.
            if (run.iterations > 0) {
                microseconds_[run.benchmark_name()] =
                    run.real_accumulated_time * 1e6 / double(run.iterations);
            }
        }
        // The base class still has to receive the runs, as it prints the table.
        ConsoleReporter::ReportRuns(runs);
    }
    double get(const std::string& name) const
    {
        auto it = microseconds_.find(name);
        // A benchmark that did not run, for instance because of a filter, gives -1, and the ratio
        // printing then leaves out its line.
        return it == microseconds_.end() ? -1 : it->second;
    }

private:
    std::map<std::string, double> microseconds_;
};

void printRatios(const RatioReporter& r)
{
    std::printf("\norderRects against the plain sort (target <= 0.2x at 1000, goal 0.05x)\n");
    for (int count : {20, 100, 300, 1000}) {
        // These names must match the registered ones exactly. An option such as UseRealTime adds a
        // suffix to a benchmark's name, and the lookup would then miss it.
        double fast = r.get("orderRects/fast/" + std::to_string(count));
        double ref = r.get("orderRects/reference/" + std::to_string(count));
        if (fast < 0 || ref < 0) continue;
        std::printf("  %4d boxes: %10.2f us vs %10.2f us  ratio %.3fx\n", count, fast, ref, fast / ref);
    }
    std::printf("\nfindPath, 4 searches per map, against Boost astar_search (target <= 0.25x, goal 0.1x)\n");
    for (int size : {24, 40, 64, 128, 256}) {
        for (const char* kind : {"open", "random20", "rooms"}) {
            std::string suffix = std::string(kind) + "/" + std::to_string(size);
            double ours = r.get("findPath/jps/" + suffix);
            double theirs = r.get("findPath/boost/" + suffix);
            if (ours < 0 || theirs < 0) continue;
            std::printf("  %-9s %3dx%-3d: %10.2f us vs %10.2f us  ratio %.3fx%s\n", kind, size, size,
                        ours, theirs, ours / theirs, size < 64 ? "  (room-sized)" : "");
        }
    }
    std::printf("\n");
    for (const std::string& line : notes()) std::printf("%s\n", line.c_str());
    bool anyDiffer = false;
    // Searching backwards from position 0 is a test for a prefix. It tells cost differences from
    // the memory lines in the same list, so the wording here must stay the same as in the message
    // built during registration.
    for (const std::string& line : notes()) anyDiffer = anyDiffer || line.rfind("cost differs", 0) == 0;
    if (!anyDiffer) std::printf("path costs: every map agrees with Boost within 1e-4\n");
}

} // namespace

int main(int argc, char** argv)
{
    // Registration comes first because it also builds the inputs and does the comparison and
    // memory checks; a filter on the command line does not skip that work.
    registerOrderRects();
    registerFindPath();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The ratios can be printed only now, as the reporter collects its times while the benchmarks
    // run.
    printRatios(reporter);
    return 0;
}
