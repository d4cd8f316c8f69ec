// Reading map files: every layer encoding, flips, tilesets, object groups, refused maps.
#include "engine/tmx/TMXData.h"
#include "engine/tmx/TMXFormatError.h"
#include "engine/tmx/TMXMapInfo.h"
#include "tests/support/LogCaptureTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <zlib.h>

namespace {

using engine::TMXMapInfo;

// Checks the path from map text to plain data: element attributes, layer payloads in their several
// encodings, tilesets and object zones. One fixture map covers the successful case, and small maps
// composed as strings each break a single rule. Map creation reports failure by returning null and
// logging a reason, so those tests clear the log before each attempt and look for the specific
// message. The layer decoder is also called directly, and there bad input surfaces as a thrown
// TMXFormatError.
const std::string kRoom = std::string(LUMICOT_FIXTURES_DIR) + "/tmx/room.tmx";

class TMXMapInfoTest : public lumicot::test::LogCaptureTest {};

uint32_t at(const engine::TMXLayerInfo& layer, int x, int y)
{
    // Rows are stored one after another from y = 0. There is no bounds check, so callers must pass
    // a cell inside the layer. On the 10-wide fixture, (5, 1) reads index 15.
    return layer.tiles[std::size_t(y) * std::size_t(layer.layerSize.width) + std::size_t(x)];
}

TEST_F(TMXMapInfoTest, RoomFixtureLoadsWithEveryLayerAndZone)
{
    engine::RefPtr<TMXMapInfo> map = TMXMapInfo::create(kRoom);
    ASSERT_TRUE(map) << logged;
    EXPECT_EQ(map->orientation, engine::TMXOrientation::Isometric);
    EXPECT_EQ(map->mapSize, engine::Size(10, 10));
    EXPECT_EQ(map->tileSize, engine::Size(64, 32));
    EXPECT_EQ(map->properties.at("room"), "fixture");

    std::vector<std::string> names;
    // The order matters as well as the names, because map nodes take their drawing order from it.
    for (const auto& layer : map->layers) names.push_back(layer->name);
    EXPECT_EQ(names, (std::vector<std::string>{"floor", "wallLeft", "wallRight", "floorGrid",
                                               "wallGridLeft", "wallGridRight", "roomEntity"}));

    // Pairs filled cells with empty ones for most layers, so a decoder that shifts the data by a
    // cell or swaps x and y is noticed. The flipped entry also shows that the high bit survives
    // decoding.
    struct Cell {
        const char* layer;
        int x, y;
        uint32_t gid;
    } cells[] = {
        {"floor", 2, 2, 1},        {"floor", 1, 2, 0},       {"floor", 9, 9, 1},   // CSV
        {"wallLeft", 1, 5, 2},     {"wallLeft", 2, 5, 0},                          // base64
        {"wallRight", 5, 1, 0x80000002u}, {"wallRight", 5, 2, 0},                  // zlib, flipped
        {"floorGrid", 2, 2, 1},    {"floorGrid", 3, 2, 0},                         // gzip
        {"roomEntity", 9, 9, 3},   {"roomEntity", 0, 0, 0},                        // XML tiles
    };
    for (const Cell& c : cells) {
        const engine::TMXLayerInfo* layer = map->getLayerInfo(c.layer);
        ASSERT_NE(layer, nullptr) << c.layer;
        EXPECT_EQ(at(*layer, c.x, c.y), c.gid) << c.layer << " (" << c.x << ", " << c.y << ")";
    }
    const engine::TMXLayerInfo* grid = map->getLayerInfo("floorGrid");
    EXPECT_FALSE(grid->visible);
    EXPECT_EQ(grid->opacity, 128);
    // offsetx 32, offsety 16: half a tile width right and half a tile height down is one tile
    // along tile x.
    EXPECT_EQ(map->getLayerInfo("wallRight")->offset, engine::Vec2(1, 0));

    ASSERT_EQ(map->tilesets.size(), 1u);
    const engine::TMXTilesetInfo& set = *map->tilesets[0];
    EXPECT_EQ(set.name, "room_tiles");
    EXPECT_EQ(set.firstGid, 1u);
    EXPECT_EQ(set.tileSize, engine::Size(64, 32));
    // The image name in the map is joined to the map's own directory, so loading does not depend
    // on the working directory.
    EXPECT_EQ(set.sourceImage, std::string(LUMICOT_FIXTURES_DIR) + "/tmx/tiles.png");
    // Ids count from the set's first id, so 3 is the third tile and starts at (3 − 1) · 64 = 128.
    EXPECT_EQ(set.getRectForGID(3), engine::Rect(128, 0, 64, 32));
    // Flip bits are dropped before the lookup, so this gives the same rectangle as plain id 2.
    EXPECT_EQ(set.getRectForGID(0x80000002u), engine::Rect(64, 0, 64, 32));
    EXPECT_EQ(map->tilesetForGID(3), &set);

    ASSERT_EQ(map->objectGroups.size(), 1u);
    const engine::TMXObjectGroup& zones = *map->objectGroups[0];
    EXPECT_EQ(zones.getGroupName(), "mapZone");
    // All values, numbers included, are kept as strings, and the comparison below is exact, so an
    // extra or missing key would fail it too.
    ASSERT_EQ(zones.getObjects().size(), 3u);
    // y is measured from the bottom of the map: 10 · 32 − y − height.
    EXPECT_EQ(zones.getObject("MapZoneFloor"),
              (engine::TMXProperties{{"id", "1"}, {"name", "MapZoneFloor"}, {"x", "64"}, {"y", "0"},
                                     {"width", "256"}, {"height", "256"}}));
    EXPECT_EQ(zones.getObject("MapZoneWallRight").at("y"), "256");
    EXPECT_EQ(zones.getObject("MapZoneWallLeft").at("zHeight"), "4");
    // An unknown name gives an empty property set, so callers can test for emptiness instead of
    // catching an error.
    EXPECT_TRUE(zones.getObject("NoSuchZone").empty());
}

// A one-tileset 2 × 2 map around the given layer element.
std::string mapWith(const std::string& body, const std::string& orientation = "isometric")
{
    // The image is 192 wide and a tile 64, so ids 1 to 3 are valid in the body. A layer in the
    // body needs four ids to fill the 2 × 2 map.
    return "<map orientation=\"" + orientation +
           "\" width=\"2\" height=\"2\" tilewidth=\"64\" tileheight=\"32\">"
           "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"64\" tileheight=\"32\">"
           "<image source=\"tiles.png\" width=\"192\" height=\"32\"/></tileset>" +
           body + "</map>";
}

TEST_F(TMXMapInfoTest, MalformedMapsAreRefusedWithAReason)
{
    // Each case carries the fragment of the log expected for it, so a map that is refused for some
    // other reason still fails the test.
    struct Case {
        const char* name;
        std::string xml;
        const char* reason;
    } cases[] = {
        {"too few tiles", mapWith("<layer name=\"floor\" width=\"2\" height=\"2\"><data encoding=\"csv\">1,1,1</data></layer>"),
         "layer 'floor' has 3 tiles, expected 4"},
        {"too many tiles", mapWith("<layer name=\"floor\" width=\"2\" height=\"2\"><data encoding=\"base64\">AQAAAAEAAAABAAAAAQAAAAEAAAA=</data></layer>"),
         "layer 'floor' has 5 tiles, expected 4"},
        {"missing tileset file",
         "<map orientation=\"isometric\" width=\"2\" height=\"2\" tilewidth=\"64\" tileheight=\"32\">"
         "<tileset firstgid=\"1\" source=\"nowhere.tsx\"/></map>",
         "nowhere.tsx' is missing or unreadable"},
        {"a tile no tileset holds",
         "<map orientation=\"isometric\" width=\"2\" height=\"2\" tilewidth=\"64\" tileheight=\"32\">"
         "<layer name=\"floor\" width=\"2\" height=\"2\"><data encoding=\"csv\">0,1,0,0</data></layer></map>",
         "uses tile 1 that no tileset holds"},
        {"a tileset without image",
         "<map orientation=\"isometric\" width=\"2\" height=\"2\" tilewidth=\"64\" tileheight=\"32\">"
         "<tileset firstgid=\"1\" name=\"bare\" tilewidth=\"64\" tileheight=\"32\"/></map>",
         "tileset 'bare' has no image"},
        {"bad base64", mapWith("<layer name=\"floor\"><data encoding=\"base64\">AQ*AAA==</data></layer>"), "bad base64"},
        {"truncated zlib", mapWith("<layer name=\"floor\"><data encoding=\"base64\" compression=\"zlib\">eJxjZGBgAAAA</data></layer>"),
         "bad compressed layer data"},
        {"bad CSV", mapWith("<layer name=\"floor\"><data encoding=\"csv\">1,2,x,4</data></layer>"), "bad CSV"},
        {"unknown encoding", mapWith("<layer name=\"floor\"><data encoding=\"hex\">00</data></layer>"), "unknown layer encoding 'hex'"},
        {"no data", mapWith("<layer name=\"floor\"/>"), "layer 'floor' has no data"},
        {"negative size", mapWith("<layer name=\"floor\" width=\"-2\" height=\"2\"><data encoding=\"csv\">1</data></layer>"),
         "layer 'floor' has no size"},
        {"hexagonal", mapWith("", "hexagonal"), "unsupported orientation 'hexagonal'"},
        {"not XML", "<map", "not XML"},
        {"no map", "<tileset/>", "no <map> element"},
        {"no size", "<map orientation=\"isometric\"/>", "map or tile size missing"},
    };
    for (const Case& c : cases) {
        // Without clearing, a message left by an earlier case could satisfy this one.
        logged.clear();
        EXPECT_EQ(TMXMapInfo::createWithXML(c.xml, LUMICOT_FIXTURES_DIR "/tmx"), nullptr) << c.name;
        EXPECT_NE(logged.find(c.reason), std::string::npos) << c.name << ": " << logged;
    }
    logged.clear();
    // A file that can't be opened ends the same way as bad content, with null and the path in the
    // log.
    EXPECT_EQ(TMXMapInfo::create("no/such/map.tmx"), nullptr);
    EXPECT_NE(logged.find("no/such/map.tmx"), std::string::npos) << logged;
}

TEST_F(TMXMapInfoTest, SizesOutsideTheLimitsAreRefusedBeforeConversion)
{
    // Builds a map from three attribute or element strings, so that each case can spoil one of
    // them while the others stay valid.
    auto map = [](const std::string& size, const std::string& tileset, const std::string& layer) {
        return "<map orientation=\"isometric\" " + size + "><tileset firstgid=\"1\" name=\"t\" " + tileset +
               "><image source=\"tiles.png\" width=\"192\" height=\"32\"/></tileset>" + layer + "</map>";
    };
    const std::string size = "width=\"2\" height=\"2\" tilewidth=\"64\" tileheight=\"32\"";
    const std::string tiles = "tilewidth=\"64\" tileheight=\"32\"";
    auto layer = [](const std::string& attributes) {
        // Four empty cells match a 2 × 2 layer, so neither the tile count nor a tile id gives a
        // second cause for refusal.
        return "<layer name=\"floor\" " + attributes + "><data encoding=\"csv\">0,0,0,0</data></layer>";
    };
    // 1e39 is larger than the greatest float, about 3.4e38, and converting an infinite, nan or
    // otherwise out-of-range float to int is undefined behaviour. That is why the limits must be
    // applied while the values are still floating point. Margin and spacing have their own range,
    // which includes 0.
    struct Case {
        const char* name;
        std::string xml;
        const char* reason;
    } cases[] = {
        {"layer height beyond float range", map(size, tiles, layer("width=\"2\" height=\"1e39\"")), "size outside 1..4096"},
        {"layer width past 4096", map(size, tiles, layer("width=\"4097\" height=\"2\"")), "size outside 1..4096"},
        {"layer width below 1", map(size, tiles, layer("width=\"0.5\" height=\"2\"")), "size outside 1..4096"},
        {"layer height not a number", map(size, tiles, layer("width=\"2\" height=\"nan\"")), "size outside 1..4096"},
        {"map width beyond float range", map("width=\"1e39\" height=\"2\" tilewidth=\"64\" tileheight=\"32\"", tiles, ""),
         "map or tile size outside 1..4096"},
        {"map height not a number", map("width=\"2\" height=\"nan\" tilewidth=\"64\" tileheight=\"32\"", tiles, ""),
         "map or tile size outside 1..4096"},
        {"tile width past 4096", map("width=\"2\" height=\"2\" tilewidth=\"5000\" tileheight=\"32\"", tiles, ""),
         "map or tile size outside 1..4096"},
        {"tileset tile width beyond float range", map(size, "tilewidth=\"1e39\" tileheight=\"32\"", ""),
         "tile size outside 1..4096"},
        {"tileset margin past int range", map(size, tiles + " margin=\"1e10\"", ""), "margin outside 0..16384"},
        {"tileset spacing negative", map(size, tiles + " spacing=\"-3\"", ""), "spacing outside 0..16384"},
    };
    for (const Case& c : cases) {
        logged.clear();
        EXPECT_EQ(TMXMapInfo::createWithXML(c.xml, LUMICOT_FIXTURES_DIR "/tmx"), nullptr) << c.name;
        EXPECT_NE(logged.find(c.reason), std::string::npos) << c.name << ": " << logged;
    }

    // The limits themselves are maps like any other.
    std::string row = "0";
    // The string already holds the first cell, so the loop starts at 1 and adds 4095 more to reach
    // 4096.
    for (int i = 1; i < 4096; ++i) row += ",0";
    // Puts both ends of the range into one map: 4096 columns by 1 row, with tiles 4096 wide and 1
    // high. The layer states no size and so takes that of the map.
    engine::RefPtr<TMXMapInfo> widest = TMXMapInfo::createWithXML(
        map("width=\"4096\" height=\"1\" tilewidth=\"4096\" tileheight=\"1\"", tiles,
            "<layer name=\"row\"><data encoding=\"csv\">" + row + "</data></layer>"),
        LUMICOT_FIXTURES_DIR "/tmx");
    ASSERT_TRUE(widest) << logged;
    EXPECT_EQ(widest->layers[0]->tiles.size(), 4096u);
}

TEST_F(TMXMapInfoTest, OrthogonalOffsetsAndObjectsWithoutSize)
{
    // The first property shares its name with a built-in attribute, and the second keeps its value
    // as element text instead of in a value attribute. The object has no width or height.
    engine::RefPtr<TMXMapInfo> map = TMXMapInfo::createWithXML(
        mapWith("<layer name=\"a\" offsetx=\"32\" offsety=\"64\"><data encoding=\"csv\">0,0,0,0</data></layer>"
                "<objectgroup name=\"g\"><object name=\"p\" x=\"10.5\" y=\"20\">"
                "<properties><property name=\"x\" value=\"override\"/><property name=\"note\">two\nlines</property>"
                "</properties></object></objectgroup>",
                "orthogonal"),
        LUMICOT_FIXTURES_DIR "/tmx");
    ASSERT_TRUE(map) << logged;
    // On an orthogonal map the axes don't mix: each offset is divided by the tile size on its own
    // axis, 32 / 64 = 0.5 and 64 / 32 = 2.
    EXPECT_EQ(map->layers[0]->offset, engine::Vec2(0.5f, 2));
    engine::TMXProperties p = map->objectGroups[0]->getObject("p");
    // An absent size stays absent instead of becoming "0", although it counts as 0 when y is
    // turned over below.
    EXPECT_EQ(p.count("width"), 0u);
    EXPECT_EQ(p.at("y"), "44"); // 2 · 32 − 20 − 0
    EXPECT_EQ(p.at("x"), "override"); // custom properties win over attributes
    EXPECT_EQ(p.at("note"), "two\nlines");
}

TEST(TMXDataTest, EncodingsDecodeToTheSameIds)
{
    // The ids are picked to stress the decoders: an empty cell, one with the top bit set, and
    // 70000, which doesn't fit in two bytes.
    const std::vector<uint32_t> ids{1, 0, 0x80000003u, 70000};
    std::string raw;
    for (uint32_t id : ids) {
        // Layer data stores each id as four bytes, lowest first. Shifting writes that order
        // whatever the byte order of the machine: 70000 is 0x11170 and gives 70, 11, 01, 00.
        for (int b = 0; b < 4; ++b) raw.push_back(char((id >> (8 * b)) & 0xff));
    }
    // The bound is the worst case for the buffer. The compress call replaces it with the length
    // really written, and the vector is then cut to that length so that no unused bytes get
    // encoded.
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> z(size);
    ASSERT_EQ(compress(z.data(), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size())), Z_OK);
    z.resize(size);
    auto base64 = [](const std::vector<uint8_t>& bytes) {
        static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (std::size_t i = 0; i < bytes.size(); i += 3) {
            // Three bytes are packed into 24 bits and read out as four 6-bit digits. In a short
            // last group the absent bytes count as zero and their digits become '='. The 16 raw
            // bytes make five full groups and one single byte, so the text ends in "==".
            uint32_t v = uint32_t(bytes[i]) << 16;
            if (i + 1 < bytes.size()) v |= uint32_t(bytes[i + 1]) << 8;
            if (i + 2 < bytes.size()) v |= bytes[i + 2];
            out += digits[(v >> 18) & 63];
            out += digits[(v >> 12) & 63];
            out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
            out += i + 2 < bytes.size() ? digits[v & 63] : '=';
        }
        return out;
    };
    const std::vector<uint8_t> rawBytes(raw.begin(), raw.end());
    // Blanks, line breaks and a final newline around the numbers are allowed. 2147483651 is
    // 0x80000003, too large for a signed 32-bit integer, so ids must be parsed as unsigned.
    EXPECT_EQ(engine::decodeTMXLayerData("csv", "", "1,0,\n 2147483651 ,70000\n"), ids);
    // Maps usually put the payload on an indented line of its own, so surrounding white space must
    // not count as bad base64.
    EXPECT_EQ(engine::decodeTMXLayerData("base64", "", "\n  " + base64(rawBytes) + "\n"), ids);
    EXPECT_EQ(engine::decodeTMXLayerData("base64", "zlib", base64(z)), ids);
    // The text is valid base64, but three bytes can't make a whole four-byte id.
    EXPECT_THROW(engine::decodeTMXLayerData("base64", "", "AQAA"), engine::TMXFormatError); // 3 bytes
    // Compression applies to base64 data only, so naming it for CSV is an error and is not
    // ignored.
    EXPECT_THROW(engine::decodeTMXLayerData("csv", "zlib", "1"), engine::TMXFormatError);
    // The payload decodes to exactly four bytes, which leaves the unsupported compression name as
    // the only reason to throw.
    EXPECT_THROW(engine::decodeTMXLayerData("base64", "lzma", "AQAAAA=="), engine::TMXFormatError);
    // Blank CSV is an empty list and not an error at this level. Comparing the count with the
    // layer size is left to the map reader.
    EXPECT_TRUE(engine::decodeTMXLayerData("csv", "", " \n").empty());
}

} // namespace
