// The GIF decoder alone: signatures, frame timing, the disposal rules, colour maps, size caps.
#include "game/catalogue/gif/GIFMovie.h"
#include "game/catalogue/gif/GifDrawing.h"
#include "game/catalogue/gif/GifUtils.h"
#include "tests/game/catalogue/gif/GifTestFiles.h"

#include <gtest/gtest.h>

namespace {

using namespace gif_test;

// Builds small GIFs, opens them as files and checks what the decoder and its drawing helpers make
// of them. Most tests start from `screen()`, add frames, pass the spec through `decode()` and read
// the composited canvas back with `pixel()` and `row()`. Hand-made or edited bytes go through
// `openBytes()` when the file must break a rule or hold something the encoder refuses to write. A
// canvas builds on earlier frames, so the order in which a test asks for frames is part of what it
// checks.
uint32_t pixel(const Bitmap& canvas, int x, int y)
{
    const uint8_t* p = const_cast<Bitmap&>(canvas).getAddr(x, y);
    // Put together byte by byte, so the value is the same on any byte order and compares directly
    // with `rgba()`: bytes FF 00 00 FF give 0xFF0000FF, opaque red.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The colour of every column of row `y`.
std::vector<uint32_t> row(const Bitmap& canvas, int y)
{
    std::vector<uint32_t> out;
    for (int x = 0; x < canvas.width; ++x) out.push_back(pixel(canvas, x, y));
    return out;
}

// EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot be
// used in a function that returns one.
std::unique_ptr<GIFMovie> decode(const GifSpec& spec)
{
    auto movie = GIFMovie::create(openGif(spec));
    EXPECT_TRUE(movie);
    return movie;
}

// Starts a spec with the four-colour global map and no frames. The background defaults to blue
// while the frames are mostly red and green, so a pixel showing the background is easy to tell
// from a drawn one.
GifSpec screen(int width, int height, uint8_t background = kBlueIndex)
{
    GifSpec spec;
    spec.width = width;
    spec.height = height;
    spec.globalMap = palette();
    spec.background = background;
    return spec;
}

// Works on a copy of the frame. The disposal acts after this frame has been shown, so a test sees
// its effect on the canvas of the following frame.
GifFrameSpec withDisposal(GifFrameSpec frame, int disposal)
{
    frame.disposal = disposal;
    return frame;
}

// The frame's single pixel is its transparent index, so it paints nothing. As the frame after a
// disposed one, it leaves the result of the disposal in plain view.
GifFrameSpec transparentDot(int x, int y)
{
    GifFrameSpec frame = solidFrame(x, y, 1, 1, kWhiteIndex);
    frame.transparentIndex = kWhiteIndex;
    return frame;
}

TEST(GifSignatureTest, SixBytesAtThePositionWhichIsPutBack)
{
    const struct {
        std::string bytes;
        bool gif;
    } cases[] = {{"GIF87a....", true}, {"GIF89a....", true}, {"GIFVER....", true},
                 {"GIF88a....", false}, {"GIF8", false},    {"", false}};
    for (const auto& c : cases) {
        std::FILE* file = openBytes("signature.bin", std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
        EXPECT_EQ(GifUtils::isGifFile(file), c.gif) << c.bytes;
        // Checked for the refused and too short files as well: the position has to come back even
        // when six bytes could not be read.
        EXPECT_EQ(std::ftell(file), 0) << c.bytes;
        std::fclose(file);
    }
    // The signature is looked for at the current position, not at the start of the file, and the
    // position goes back to 2 rather than to 0.
    std::FILE* offset = openBytes("offset.bin", {'x', 'x', 'G', 'I', 'F', '8', '9', 'a'});
    std::fseek(offset, 2, SEEK_SET);
    EXPECT_TRUE(GifUtils::isGifFile(offset));
    EXPECT_EQ(std::ftell(offset), 2);
    std::fclose(offset);
    EXPECT_FALSE(GifUtils::isGifFile(nullptr));
}

// Delays are stored in hundredths of a second and durations come out in milliseconds. So 0 and 2
// (20 ms) rise to 50, while 7 and 25 are above the floor and stay 70 and 250.
TEST(GifTimingTest, DelaysUnderFiftyMillisecondsPlayForFifty)
{
    GifSpec spec = screen(2, 2);
    for (int delay : {0, 2, 7, 25}) {
        GifFrameSpec frame = solidFrame(0, 0, 2, 2, kRedIndex);
        frame.delay = delay;
        spec.frames.push_back(frame);
    }
    // A frame written without a graphic control is expected to get the 50 ms floor, like a delay
    // of 0.
    GifFrameSpec untimed = solidFrame(0, 0, 2, 2, kRedIndex);
    untimed.graphicControl = false;
    spec.frames.push_back(untimed);
    auto movie = decode(spec);
    std::vector<int> durations;
    for (int i = 0; i < movie->getFrameCount(); ++i) durations.push_back(movie->getGifFrameByIndex(i).duration);
    EXPECT_EQ(durations, (std::vector<int>{50, 50, 70, 250, 50}));
    // Five frames have indices 0 to 4, so 5 is the first one past the end. An index out of range
    // gives a frame whose own index is -1.
    EXPECT_EQ(movie->getGifFrameByIndex(5).index, -1);
    EXPECT_EQ(movie->getGifFrameByIndex(-1).index, -1);
}

TEST(GifCompositingTest, BackgroundDisposalClearsOnlyTheFramesOwnRectangle)
{
    GifSpec spec = screen(30, 4);
    spec.frames = {solidFrame(0, 0, 30, 4, kRedIndex), withDisposal(solidFrame(10, 0, 5, 4, kGreenIndex), 2),
                   transparentDot(0, 0)};
    auto movie = decode(spec);
    // Column 12 lies inside the green rectangle, columns 10 to 14. It must still be green here,
    // since the disposal belongs to the step to frame 2.
    EXPECT_EQ(pixel(*movie->getGifFrameByIndex(1).bitmap, 12, 1), rgba(kGreen));
    const Bitmap& canvas = *movie->getGifFrameByIndex(2).bitmap;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 30; ++x) {
            // The painting colour is the background entry, since the first frame is opaque.
            const uint32_t expected = x >= 10 && x < 15 ? rgba(kBlue) : rgba(kRed);
            EXPECT_EQ(pixel(canvas, x, y), expected) << x << "," << y;
        }
    }
}

// Appends a frame giflib's encoder cannot write: two pixels of index 7 under a four-colour map
// (a hand-made LZW stream at code size 3), opaque, exactly covering (1, 0, 2, 1).
std::vector<uint8_t> withOutOfMapFrame(std::vector<uint8_t> bytes)
{
    // The appended bytes end in a trailer of their own, so the old one has to go first or the
    // decoder would stop before the new frame.
    bytes.pop_back(); // the trailer
    const uint8_t frame[] = {0x21, 0xF9, 0x04, 0x00, 0x0A, 0x00, 0x00, 0x00, // control: disposal 0
                             0x2C, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00,
                             0x03, 0x02, 0x78, 0x97, 0x00, 0x3B}; // clear, 7, 7, end
    bytes.insert(bytes.end(), std::begin(frame), std::end(frame));
    return bytes;
}

// Both movies read the same bytes and end on the same frame, but reach it by different routes, and
// the canvas depends on the route.
TEST(GifCompositingTest, DisposalIsSkippedWhenAnOpaqueNextFrameCoversTheRectangle)
{
    // The covering frame leaves every pixel as it is, so what it covers shows through.
    GifSpec spec = screen(4, 1);
    spec.frames = {solidFrame(0, 0, 4, 1, kRedIndex), withDisposal(solidFrame(1, 0, 2, 1, kGreenIndex), 2)};
    const std::vector<uint8_t> bytes = withOutOfMapFrame(testing_support::encodeGif(spec));
    auto stepped = GIFMovie::create(openBytes("covered.gif", bytes));
    ASSERT_TRUE(stepped);
    // Two encoded frames and the appended one: this shows that the decoder accepted the hand-made
    // frame before its effect is judged.
    ASSERT_EQ(stepped->getFrameCount(), 3);
    // Asked for only to draw the green frame on the canvas. Without this step the movie would take
    // the same route as `jumped` below.
    stepped->getGifFrameByIndex(1);
    EXPECT_EQ(row(*stepped->getGifFrameByIndex(2).bitmap, 0),
              (std::vector<uint32_t>{rgba(kRed), rgba(kGreen), rgba(kGreen), rgba(kRed)}));

    // Straight to frame 2: frame 1 would be disposed before it shows, so it is never drawn.
    auto jumped = GIFMovie::create(openBytes("covered.gif", bytes));
    EXPECT_EQ(row(*jumped->getGifFrameByIndex(2).bitmap, 0), std::vector<uint32_t>(4, rgba(kRed)));
}

// Frame 1 paints columns 0 to 4 green with disposal 3. Column 2 shows the green while the frame is
// up, and afterwards the whole row is red again, not the blue background that disposal 2 would
// leave.
TEST(GifCompositingTest, RestoreToPreviousBringsBackTheCanvasBeforeTheFrame)
{
    GifSpec spec = screen(10, 2);
    spec.frames = {solidFrame(0, 0, 10, 2, kRedIndex), withDisposal(solidFrame(0, 0, 5, 2, kGreenIndex), 3),
                   transparentDot(9, 1)};
    auto movie = decode(spec);
    EXPECT_EQ(row(*movie->getGifFrameByIndex(1).bitmap, 0)[2], rgba(kGreen));
    EXPECT_EQ(row(*movie->getGifFrameByIndex(2).bitmap, 0), std::vector<uint32_t>(10, rgba(kRed)));
}

TEST(GifCompositingTest, WrappingAroundStartsAgainFromTheFirstFrame)
{
    GifSpec spec = screen(4, 1);
    spec.frames = {solidFrame(0, 0, 4, 1, kRedIndex), solidFrame(0, 0, 2, 1, kGreenIndex)};
    auto movie = decode(spec);
    // Frames 0 and 1 are played in order first, so the canvas holds green when index 0 is asked
    // for again. Red in all four columns then shows that nothing of frame 1 is carried over.
    movie->getGifFrameByIndex(0);
    EXPECT_EQ(row(*movie->getGifFrameByIndex(1).bitmap, 0),
              (std::vector<uint32_t>{rgba(kGreen), rgba(kGreen), rgba(kRed), rgba(kRed)}));
    EXPECT_EQ(row(*movie->getGifFrameByIndex(0).bitmap, 0), std::vector<uint32_t>(4, rgba(kRed)));
}

TEST(GifCompositingTest, TransparencyAndThePaintingColour)
{
    // A transparent first frame starts from transparent black and leaves its transparent pixels so.
    GifSpec transparent = screen(3, 1);
    GifFrameSpec first = solidFrame(0, 0, 3, 1, kWhiteIndex);
    // Only the middle column is red and the other two hold the transparent index, so the expected
    // row is clear, red, clear.
    first.indices[1] = kRedIndex;
    first.transparentIndex = kWhiteIndex;
    transparent.frames = {first};

    // Only a local map: nothing to take a background colour from, so transparent black too.
    GifSpec localOnly = screen(3, 1);
    // `screen()` has already set the background index to blue, but without a global map that index
    // has no colour to refer to.
    localOnly.globalMap.clear();
    GifFrameSpec local = solidFrame(1, 0, 1, 1, 1);
    // Index 1 is green in this two-entry map. The frame covers column 1 alone, which leaves
    // columns 0 and 2 to show the starting canvas.
    local.localMap = {kWhite, kGreen};
    localOnly.frames = {local};

    // An opaque file decoded first must not lend its background to the next one.
    GifSpec opaque = screen(3, 1, kBlueIndex);
    opaque.frames = {solidFrame(0, 0, 1, 1, kRedIndex)};
    // This decode has to come before the two below, which would otherwise not notice a background
    // kept from an earlier file. The temporary movie lives until the row has been copied out of
    // its bitmap.
    EXPECT_EQ(row(*decode(opaque)->getGifFrameByIndex(0).bitmap, 0),
              (std::vector<uint32_t>{rgba(kRed), rgba(kBlue), rgba(kBlue)}));

    EXPECT_EQ(row(*decode(transparent)->getGifFrameByIndex(0).bitmap, 0),
              (std::vector<uint32_t>{0, rgba(kRed), 0}));
    EXPECT_EQ(row(*decode(localOnly)->getGifFrameByIndex(0).bitmap, 0),
              (std::vector<uint32_t>{0, rgba(kGreen), 0}));
}

TEST(GifCompositingTest, InterlacedFramesComeOutInDisplayOrder)
{
    GifSpec plain = screen(3, 11);
    GifFrameSpec frame = solidFrame(0, 0, 3, 11, 0);
    // Each row is its upper neighbour shifted by one colour, so adjacent rows always differ and a
    // row put in the wrong neighbouring place shows up.
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 3; ++x) frame.indices[std::size_t(y * 3 + x)] = uint8_t((y + x) % 4);
    plain.frames = {frame};
    // Copied before the flag is set, so the two specs differ only in the order in which rows are
    // stored. With 11 rows that order is 0, 8, then 4, then 2, 6, 10, then the odd rows.
    GifSpec interlaced = plain;
    interlaced.frames[0].interlaced = true;
    auto one = decode(plain);
    const Bitmap& a = *one->getGifFrameByIndex(0).bitmap;
    auto other = decode(interlaced);
    const Bitmap& b = *other->getGifFrameByIndex(0).bitmap;
    for (int y = 0; y < 11; ++y) EXPECT_EQ(row(a, y), row(b, y)) << "row " << y;
    // The comparison above would also pass if both files came out wrong in the same way, so one
    // pixel is checked by itself: (5 + 0) % 4 is 1, which is green.
    EXPECT_EQ(pixel(b, 0, 5), rgba(palette()[1]));
}

// giflib's encoder insists on a colour map, so the global one is cut out of an encoded file.
std::vector<uint8_t> withoutGlobalMap(std::vector<uint8_t> bytes)
{
    const uint8_t packed = bytes[10];
    // The low three bits hold the size of the map: a value of n means 2^(n+1) entries of three
    // bytes. For four colours n is 1, and 3 << 2 gives 12 bytes.
    const std::size_t tableBytes = 3u << ((packed & 0x07) + 1);
    // Clears the flag that announces a global map. The flag and the table must go together, or the
    // decoder would read the following blocks as colours or the colours as blocks.
    bytes[10] = uint8_t(packed & 0x7F);
    // The map starts at byte 13, after the six bytes of signature and the seven of the screen
    // descriptor.
    bytes.erase(bytes.begin() + 13, bytes.begin() + 13 + std::ptrdiff_t(tableBytes));
    return bytes;
}

TEST(GifCompositingTest, AFrameWithNoColourMapIsNotDrawnButKeepsItsTime)
{
    GifSpec spec = screen(2, 1);
    GifFrameSpec frame = solidFrame(0, 0, 2, 1, 1);
    frame.delay = 30;
    spec.frames = {frame};
    auto movie = GIFMovie::create(openBytes("mapless.gif", withoutGlobalMap(testing_support::encodeGif(spec))));
    ASSERT_TRUE(movie);
    GifFrame shown = movie->getGifFrameByIndex(0);
    // The delay of 30 hundredths is kept although the frame has no colours to draw with, and the
    // canvas stays transparent black.
    EXPECT_EQ(shown.duration, 300);
    EXPECT_EQ(row(*shown.bitmap, 0), (std::vector<uint32_t>{0, 0}));
}

TEST(GifDrawingTest, PalettesAndRectanglesThatDrawNothingOrOnlyInside)
{
    const uint8_t colours[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    // Each index is 1, the green entry, so counting green pixels counts exactly what was drawn.
    const std::vector<uint8_t> indices(16, 1);
    const struct {
        const char* what;
        int left, top, width, height, count, bits;
        // The clipped cases follow from the columns left inside: starting at 2 or at -2 leaves two
        // columns of four rows, hence 8. A palette with 3 entries falls short of the 4 that two
        // bits can address, and nothing is drawn.
        int drawn; // pixels of the 4 × 4 canvas that turn green
    } cases[] = {
        {"a palette of 4 at 2 bits", 0, 0, 4, 4, 4, 2, 16},
        {"a palette of 3 at 2 bits", 0, 0, 4, 4, 3, 2, 0},
        {"starting at the right edge", 4, 0, 4, 4, 4, 2, 0},
        {"starting below the bottom", 0, 4, 4, 4, 4, 2, 0},
        {"half off the right", 2, 0, 4, 4, 4, 2, 8},
        {"half off the left", -2, 0, 4, 4, 4, 2, 8},
        {"no width", 0, 0, 0, 4, 4, 2, 0},
    };
    for (const auto& c : cases) {
        Bitmap canvas;
        canvas.width = canvas.height = 4;
        canvas.allocateBitmap();
        canvas.eraseColor(0);
        // The canvas is cleared to zero for each case, so no green carries over. The final -1
        // matches no index, so no pixel is skipped as transparent.
        drawIndexedFrame(canvas, indices.data(), c.left, c.top, c.width, c.height, GifPalette{c.count, c.bits, colours}, -1);
        int green = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) green += pixel(canvas, x, y) == rgba(kGreen);
        EXPECT_EQ(green, c.drawn) << c.what;
    }
}

TEST(GifDrawingTest, ErasingToATranslucentColourPremultipliesIt)
{
    Bitmap canvas;
    canvas.width = 1;
    canvas.height = 1;
    canvas.allocateBitmap();
    canvas.eraseColor(0xFF804080);
    // The argument reads as red, green, blue, alpha. The expected channels are each value times
    // 0x80, divided by 256 and rounded down: 255 gives 127 (7F), 128 gives 64 (40) and 64 gives 32
    // (20). Alpha stays 0x80.
    EXPECT_EQ(pixel(canvas, 0, 0), 0x7F402080u);
}

// 1 × 1 screen, one image descriptor of the given size, a token of image data.
// `before` goes between the screen and the descriptor.
std::vector<uint8_t> oneDescriptor(int screenWidth, int width, int height, int left = 0,
                                   const std::vector<uint8_t>& before = {})
{
    // Sizes are 16-bit with the low byte first, so a width of 4097 (0x1001) is stored as 01 10.
    const std::vector<uint8_t> screen = {'G', 'I', 'F', '8', '9', 'a', uint8_t(screenWidth), uint8_t(screenWidth >> 8),
                                         1, 0, 0, 0, 0};
    // The image data is the same few bytes whatever width and height are claimed, so a huge frame
    // costs nothing to describe.
    const std::vector<uint8_t> image = {0x2C, uint8_t(left), uint8_t(left >> 8), 0, 0, uint8_t(width), uint8_t(width >> 8),
                                        uint8_t(height), uint8_t(height >> 8), 0, 2, 2, 0x44, 0x01, 0, 0x3B};
    std::vector<uint8_t> bytes;
    for (const auto* part : {&screen, &before, &image})
        for (uint8_t byte : *part) bytes.push_back(byte);
    return bytes;
}

TEST(GifLimitsTest, SizesBeyondTheCapsAreRefusedBeforeDecoding)
{
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } refused[] = {
        {"a 65535 x 32767 frame on a 1 x 1 screen", oneDescriptor(1, 65535, 32767)},
        {"a 4097-wide screen", oneDescriptor(4097, 1, 1)},
        {"a frame reaching past 4096", oneDescriptor(1, 100, 1, 4000)},
        // giflib reads a second chain after an empty first extension block; the walk must too.
        {"a huge frame after an empty extension", oneDescriptor(1, 65282, 24575, 0, {0x21, 0x00, 0x00, 0x00})},
    };
    for (const auto& c : refused) {
        // The longest of these files is 33 bytes, so the refusal has to come from the sizes they
        // claim and not from the amount of data.
        EXPECT_LT(c.bytes.size(), 40u);
        EXPECT_EQ(GIFMovie::create(openBytes("huge.gif", c.bytes)), nullptr) << c.what;
    }
    // The same builder with a 1 x 1 frame is accepted, which shows that the refusals above are due
    // to size and not to malformed bytes.
    EXPECT_NE(GIFMovie::create(openBytes("small.gif", oneDescriptor(1, 1, 1))), nullptr);

    GifSpec many = screen(64, 64);
    for (int i = 0; i < 10; ++i) many.frames.push_back(solidFrame(0, 0, 64, 64, kRedIndex));
    GifLimits tight;
    // Ten frames of 64 x 64 are 40,960 pixels, below this cap of 102,400 bytes if each counted as
    // one byte. The refusal therefore also shows that more than one byte per pixel is counted.
    tight.maxBytes = 100 * 1024;
    EXPECT_EQ(GIFMovie::create(openGif(many), tight), nullptr);
    // The same frames pass under the default limits, so the tight cap alone caused the refusal
    // above.
    EXPECT_NE(GIFMovie::create(openGif(many)), nullptr);
}

TEST(GifLimitsTest, UnreadableFilesGiveNoDecoder)
{
    std::vector<uint8_t> truncated = testing_support::encodeGif([] {
        GifSpec spec = screen(8, 8);
        spec.frames = {solidFrame(0, 0, 8, 8, kRedIndex)};
        return spec;
    }());
    truncated.resize(truncated.size() / 2);
    EXPECT_EQ(GIFMovie::create(openBytes("truncated.gif", truncated)), nullptr);
    // The signature is valid here, so this file gets past a signature check and fails on the
    // screen descriptor, which has three of its seven bytes.
    EXPECT_EQ(GIFMovie::create(openBytes("junk.gif", {'G', 'I', 'F', '8', '9', 'a', 1, 2, 3})), nullptr);
    EXPECT_EQ(GIFMovie::create(nullptr), nullptr);
}

} // namespace
