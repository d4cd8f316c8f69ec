// Avatars of the real content against their plain peers: one frame of 20 dressed, walking
// avatars beside as many plain sprites as they draw, and an outfit change beside setting the
// same displays directly. The closing lines give both ratios.
#include "engine/actions/Actions.h"
#include "engine/armature/Skin.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "game/avatar/Character.h"
#include "game/avatar/CharacterManager.h"
#include "game/catalogue/ResTable.h"
#include "bench/support/BenchWindow.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The closing line of main prints the number 20 as text, so it has to change together with this
// constant.
constexpr int kAvatars = 20;
// Entry i dresses the role with uid 100 + i, so role 101 wears the second list. BM_OutfitChange
// and BM_DirectBoneChanges rely on that when they switch back to kOutfits[1].
const std::vector<std::vector<int>> kOutfits = {
    {210100002, 210400001, 210500002, 210600002, 210800002},
    {220100001, 220200002, 220300002, 220500001, 220600001, 220800001},
};
// A six-item outfit for the change, defaults included by dressing.
const std::vector<int> kChange = {220100003, 220200003, 220300001, 220500002, 220600002, 230800001};

// Everything the four benchmarks share: the content, a scratch directory for written files and two
// dressed character models. The benchmarks find the models again by ID through CharacterManager,
// so the uids given out here and the IDs asked for there must agree.
struct Stage : bench::BenchWindow {
    Stage()
    {
        auto* files = engine::FileUtils::getInstance();
        files->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
        scratch = std::filesystem::temp_directory_path() / "lumicot-bench-avatar";
        std::filesystem::create_directories(scratch);
        files->setWritablePath(scratch.string() + "/");
        ResTable::getInstance()->init();
        engine::Director::getInstance()->setRenderer(renderer.get());
        // Gives uid 100 gender 1 with the first outfit and uid 101 gender 0 with the second.
        for (int i = 0; i < 2; ++i) {
            KessaHouse::Protocol_RoleInfo role;
            role.uid = 100 + i;
            role.gender = static_cast<int8_t>(1 - i);
            for (int id : kOutfits[i]) {
                KessaHouse::Protocol_FineryItem item;
                item.itemId = id;
                role.finery.push_back(item);
            }
            CharacterManager::getInstance()->addCharacterModel(role);
        }
    }
    ~Stage()
    {
        // The Director was handed a bare pointer, so it is cleared before the renderer goes. The
        // renderer in turn has to go before the window it draws into.
        engine::Director::getInstance()->setRenderer(nullptr);
        renderer.reset();
        SDL_DestroyWindow(window);
        std::filesystem::remove_all(scratch);
    }
    std::filesystem::path scratch;
};

Stage& stage()
{
    // Built by the first benchmark that runs and kept until the program ends. Each benchmark calls
    // this ahead of its timed loop, so the set-up is in no figure.
    static Stage s;
    return s;
}

// Reading one pixel back makes SDL carry out its queued drawing and wait for the result, so a
// frame's time includes the drawing itself. The last argument is the row length in bytes: one
// RGBA32 pixel, 4 bytes.
void finishFrame()
{
    uint32_t pixel;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(stage().renderer->getSdlRenderer(), &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
}

// Every node moves round the same loop: 220 points per second, the walk's speed.
engine::Action* loopMove(int i)
{
    // Spreads the loops over the window in five heights: i = 7 starts at (100 + 315, 120 + 36) =
    // (415, 156).
    const engine::Vec2 start{100.0f + 45.0f * float(i), 120.0f + 18.0f * float(i % 5)};
    // The corners are absolute positions, and the last move ends on the start, so the repeat goes
    // on without a jump. Each side takes one second, the long ones covering 220 points and the
    // short ones 110, which makes a lap of four seconds.
    auto* round = engine::Sequence::create(engine::MoveTo::create(1.0f, start + engine::Vec2(220, 0)),
                                           engine::MoveTo::create(1.0f, start + engine::Vec2(220, 110)),
                                           engine::MoveTo::create(1.0f, start + engine::Vec2(0, 110)),
                                           engine::MoveTo::create(1.0f, start));
    return engine::RepeatForever::create(round);
}

// Counts the bones that have a display node, in whichever of the front and back armatures is
// visible. The hidden view is left out because the plain sprites are to match what is drawn.
int shownDisplays(Character* avatar)
{
    int n = 0;
    for (engine::armature::Armature* view : {avatar->getFrontArmature(), avatar->getBackArmature()}) {
        if (!view->isVisible()) continue;
        for (engine::armature::Bone* bone : view->getBones()) n += bone->getDisplayRenderNode() ? 1 : 0;
    }
    return n;
}

// Carries the display count from BM_WalkingAvatarsFrame to BM_PlainSpritesFrame and to the closing
// lines. It stays 0 when a filter leaves the avatar benchmark out.
int gDisplays = 0;

void BM_WalkingAvatarsFrame(benchmark::State& state)
{
    stage();
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    std::vector<engine::RefPtr<Character>> avatars;
    // The library may call this function several times while it looks for a suitable iteration
    // count, so the count starts again on each call instead of adding up.
    gDisplays = 0;
    for (int i = 0; i < kAvatars; ++i) {
        // Even indices take model 100 and odd ones 101, so the two outfits share the frame
        // equally.
        engine::RefPtr<Character> a = CharacterManager::getInstance()->getCharacterByID(100 + i % 2, "host");
        a->setMotionState("walk");
        a->runAction(loopMove(i));
        scene->addChild(a);
        avatars.push_back(a);
    }
    // One untimed frame comes before the count, so that the displays are counted on avatars that
    // have been through an update, and the work of a first draw stays out of the loop.
    engine::Director::getInstance()->mainLoop(1.0f / 60);
    for (auto& a : avatars) gDisplays += shownDisplays(a);
    for (auto _ : state) {
        // The step is fixed whatever the real time was, so the animation's progress depends on the
        // number of frames and not on the speed of the machine.
        engine::Director::getInstance()->mainLoop(1.0f / 60);
        finishFrame();
    }
    state.counters["displays"] = gDisplays;
    state.SetLabel(stage().renderer->getBackendName());
    // Empties the scene and runs a last frame outside the timing, so that these avatars add
    // nothing to the benchmark that follows.
    scene->removeAllChildren();
    engine::Director::getInstance()->mainLoop(1.0f / 60);
}
// Has to be registered ahead of BM_PlainSpritesFrame: benchmarks run in order of registration, and
// that one reads gDisplays.
BENCHMARK(BM_WalkingAvatarsFrame)->Unit(benchmark::kMillisecond);

// The peer: as many plain sprites as the avatars draw bone displays, cut from the same frames
// and moved the same way.
void BM_PlainSpritesFrame(benchmark::State& state)
{
    stage();
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->replaceScene(scene);
    engine::Director::getInstance()->mainLoop(1.0f / 60);
    std::vector<std::string> frames;
    for (const auto& outfit : kOutfits) {
        for (int id : outfit) {
            // Tries each item with each of these bone names, as in 210100002_chest.png, and keeps
            // only the names the frame cache knows. An item without a picture for a bone is passed
            // over.
            for (const char* bone : {"chest", "pelvis", "hair_0", "hair_hat", "l_foot", "r_foot", "l_arm", "hat_0", "glass"}) {
                const std::string name = std::to_string(id) + "_" + bone + ".png";
                if (engine::SpriteFrameCache::getInstance().hasSpriteFrame(name)) frames.push_back(name);
            }
        }
    }
    // Without a count from the avatar benchmark, 20 displays per avatar are assumed: 20 * 20 = 400
    // sprites.
    const int count = gDisplays > 0 ? gDisplays : kAvatars * 20;
    // The test for an empty list also protects the remainder below from a division by zero. The
    // names are used in turn: with 30 of them, sprite 65 takes number 5.
    for (int i = 0; i < count && !frames.empty(); ++i) {
        engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(frames[std::size_t(i) % frames.size()]);
        s->setScale(0.32f);
        // Puts the sprites on the same 20 loops as the avatars, so sprite 20 shares the path of
        // sprite 0.
        s->runAction(loopMove(i % kAvatars));
        scene->addChild(s);
    }
    for (auto _ : state) {
        engine::Director::getInstance()->mainLoop(1.0f / 60);
        finishFrame();
    }
    state.counters["sprites"] = count;
    state.SetLabel(stage().renderer->getBackendName());
    scene->removeAllChildren();
    engine::Director::getInstance()->mainLoop(1.0f / 60);
}
BENCHMARK(BM_PlainSpritesFrame)->Unit(benchmark::kMillisecond);

// Looks the items up ahead of time, in the order of the IDs, so that the timed trySuit calls
// contain no search by ID.
CharacterModel::MaterialList materials(const std::vector<int>& ids)
{
    CharacterModel::MaterialList list;
    for (int id : ids) list.push_back(ResTable::getInstance()->getClothItemById(id));
    return list;
}

// A negative value means not measured yet; main prints the figure only from 0 upwards.
double gFirstChangeMicroseconds = -1;

// A whole-outfit change on a dressed avatar, atlases cached, defaults included.
void BM_OutfitChange(benchmark::State& state)
{
    stage();
    engine::RefPtr<Character> a = CharacterManager::getInstance()->getCharacterByID(101, "host");
    const CharacterModel::MaterialList change = materials(kChange);
    const CharacterModel::MaterialList back = materials(kOutfits[1]);
    // Only the first call of this function takes the measurement, before any timed trySuit has
    // run. Later calls by the library would find the outfit already used.
    if (gFirstChangeMicroseconds < 0) {
        const auto t0 = std::chrono::steady_clock::now();
        a->trySuit(change);
        gFirstChangeMicroseconds =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    }
    bool flip = false;
    for (auto _ : state) {
        // Alternating between two outfits gives the calls something to change; the same suit over
        // and over would not.
        a->trySuit(flip ? back : change);
        flip = !flip;
    }
}
BENCHMARK(BM_OutfitChange)->Unit(benchmark::kMicrosecond);

// The peer: the same displays set on the same bones directly.
void BM_DirectBoneChanges(benchmark::State& state)
{
    stage();
    engine::RefPtr<Character> a = CharacterManager::getInstance()->getCharacterByID(101, "host");
    // The bones are bare pointers into the armatures of the avatar, which the reference above
    // keeps alive. The displays are stored by value, so they outlast the FineryItem they came
    // from.
    std::vector<std::pair<engine::armature::Bone*, engine::armature::DisplayData>> one, two;
    auto collect = [&](const std::vector<int>& ids, auto& out) {
        for (int id : ids) {
            engine::RefPtr<FineryItem> item = FineryItem::create(ResTable::getInstance()->getClothItemById(id));
            for (const auto& [bone, display] : item->getDisplays()) {
                // The front armature is asked first and the back one only for a bone the front
                // lacks. A display whose bone is in neither is dropped, so the timed loop needs no
                // null test.
                engine::armature::Bone* b = a->getFrontArmature()->getBone(bone);
                if (!b) b = a->getBackArmature()->getBone(bone);
                if (b) out.push_back({b, display});
            }
        }
    };
    collect(kChange, one);
    collect(kOutfits[1], two);
    bool flip = false;
    for (auto _ : state) {
        // Both operands are lvalues of one type, so the loop walks the chosen list itself and no
        // copy is timed.
        for (auto& [bone, display] : flip ? two : one) {
            bone->addDisplay(display, 0);
            bone->changeDisplayWithIndex(0, true);
        }
        flip = !flip;
    }
}
BENCHMARK(BM_DirectBoneChanges)->Unit(benchmark::kMicrosecond);

// Prints the usual table and keeps the CPU time per iteration under the benchmark's name for the
// ratios in main. A later run of the same name replaces the earlier one.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.iterations > 0) {
                // The accumulated time is in seconds for all iterations together: 0.05 s over 100
                // iterations gives 500 us. The test above keeps a run without iterations from
                // dividing by zero.
                cpu_[run.benchmark_name()] = run.cpu_accumulated_time * 1e6 / double(run.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Returns -1 for a name that did not run, which main takes as a reason to leave the ratio out.
    double get(const std::string& name) const
    {
        auto it = cpu_.find(name);
        return it == cpu_.end() ? -1 : it->second;
    }

private:
    std::map<std::string, double> cpu_;
};

} // namespace

int main(int argc, char** argv)
{
    // Takes the library's own flags out of argv; whatever is left is reported as unknown and ends
    // the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must equal the reported ones exactly. Registration settings such as Iterations or
    // MinTime add a suffix to the name, and the bare name would then find nothing.
    const double avatars = reporter.get("BM_WalkingAvatarsFrame"), sprites = reporter.get("BM_PlainSpritesFrame");
    const double change = reporter.get("BM_OutfitChange"), direct = reporter.get("BM_DirectBoneChanges");
    std::printf("\n20 walking dressed avatars against %d plain sprites, CPU per frame (target <= 2x, goal 1.5x)\n",
                gDisplays);
    if (avatars > 0 && sprites > 0)
        std::printf("  %10.1f us vs %10.1f us  ratio %.2fx\n", avatars, sprites, avatars / sprites);
    std::printf("outfit change (trySuit, six items) against direct bone changes\n");
    if (change > 0 && direct > 0)
        std::printf("  %10.1f us vs %10.1f us  ratio %.2fx\n", change, direct, change / direct);
    if (gFirstChangeMicroseconds >= 0) std::printf("  first, uncached change: %.1f us\n", gFirstChangeMicroseconds);
    benchmark::Shutdown();
    return 0;
}
