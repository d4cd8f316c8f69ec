// Reading map files with pugixml into plain data.
#include "engine/tmx/TMXMapInfo.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/tmx/TMXData.h"
#include "engine/tmx/TMXFormatError.h"
#include "engine/tmx/TMXLimits.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace engine {

namespace {

// Turns map XML into plain data objects, or refuses the map as a whole. TMXMapInfo::create finds
// and reads the file, then passes its text and directory to createWithXML, where a TMXFormatError
// thrown during parsing becomes a log line and nullptr. The parse method takes orientation and
// sizes first, because layers and object groups are computed from them, then walks the map's
// children in file order and finally looks up a tileset for each tile id used. The helpers resolve
// paths, read properties and range-check tileset numbers; joinPath returns absolute and empty file
// names unchanged.
std::string joinPath(const std::string& dir, const std::string& file)
{
    if (file.empty() || FileUtils::isAbsolutePath(file) || dir.empty()) return file;
    return dir.back() == '/' ? dir + file : dir + "/" + file;
}

// Keeps what precedes the last slash: "maps/room.tmx" gives "maps", while a bare "room.tmx" gives
// an empty string, which joinPath takes to mean no directory.
std::string directoryOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string formatNumber(double value)
{
    // std::to_chars writes the shortest text that reads back as the same double, whatever the
    // locale: 200.0 becomes "200", where std::to_string would give "200.000000".
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::to_string(value);
}

TMXProperties readProperties(const pugi::xml_node& owner)
{
    TMXProperties out;
    for (pugi::xml_node p : owner.child("properties").children("property")) {
        // Multi-line string properties keep their text as the element's content.
        const char* value = p.attribute("value") ? p.attribute("value").value() : p.text().get();
        // Assignment lets the last of several properties with the same name win.
        out[p.attribute("name").value()] = value;
    }
    return out;
}

// An image size, margin or spacing: absent (0) or within the image limit, checked as a double
// before it becomes a float or an integer.
double imageMeasure(const pugi::xml_node& node, const char* name, const std::string& tileset)
{
    const double value = node.attribute(name).as_double();
    // The range test is negated so that NaN, which fails both comparisons, is refused as well.
    if (!(value >= 0 && value <= kTMXMaxImageSize))
        throw TMXFormatError("tileset '" + tileset + "': " + name + " outside 0..16384");
    return value;
}

// Serves both a tileset element inside the map and the root of a separate tileset file. `dir` must
// be the directory of the file holding the element, since image paths are resolved from it;
// firstGid is left to the caller.
void readTilesetBody(const pugi::xml_node& node, const std::string& dir, TMXTilesetInfo& set)
{
    set.name = node.attribute("name").value();
    // Absent attributes read as 0, so 0 × 0 passes the check below, but 32 × 0 is refused because
    // one side was given.
    set.tileSize = {node.attribute("tilewidth").as_float(), node.attribute("tileheight").as_float()};
    // Image collections may leave the tile size out; a given one is a tile size like any other.
    if ((set.tileSize.width != 0 || set.tileSize.height != 0) && !isTMXSize(set.tileSize))
        throw TMXFormatError("tileset '" + set.name + "': tile size outside 1..4096");
    set.spacing = int(imageMeasure(node, "spacing", set.name));
    set.margin = int(imageMeasure(node, "margin", set.name));
    if (pugi::xml_node offset = node.child("tileoffset")) {
        set.tileOffset = {offset.attribute("x").as_float(), offset.attribute("y").as_float()};
    }
    if (pugi::xml_node image = node.child("image")) {
        set.sourceImage = joinPath(dir, image.attribute("source").value());
        set.imageSize = {float(imageMeasure(image, "width", set.name)), float(imageMeasure(image, "height", set.name))};
    }
    // Keys are ids inside the set, not gids: tile 4 of a set whose firstGid is 101 is stored under
    // 4, though layers refer to it as 105.
    for (pugi::xml_node tile : node.children("tile")) {
        const uint32_t id = tile.attribute("id").as_uint();
        if (pugi::xml_node image = tile.child("image")) {
            set.tileImages[id] = {joinPath(dir, image.attribute("source").value()),
                                  {image.attribute("width").as_float(), image.attribute("height").as_float()}};
        }
        TMXProperties props = readProperties(tile);
        if (!props.empty()) set.tileProperties[id] = std::move(props);
    }
    // Decided only after the tile elements are read, as either kind of image will do. An image
    // element without a source also counts as none, because joinPath keeps an empty name empty
    // instead of returning the directory.
    if (set.sourceImage.empty() && set.tileImages.empty()) {
        throw TMXFormatError("tileset '" + set.name + "' has no image");
    }
}

} // namespace

TMXMapInfo* TMXMapInfo::create(const std::string& file)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(file);
    if (path.empty()) {
        log("TMX: cannot find map file '%s'", file.c_str());
        return nullptr;
    }
    const std::string xml = files->getStringFromFile(path);
    if (xml.empty()) {
        log("TMX: cannot read map file '%s'", path.c_str());
        return nullptr;
    }
    return createWithXML(xml, directoryOf(path));
}

TMXMapInfo* TMXMapInfo::createWithXML(const std::string& xml, const std::string& resourcePath)
{
    // The RefPtr holds the object while it is being filled. The caller gets an autoreleased
    // pointer and must take its own reference to keep it.
    RefPtr<TMXMapInfo> info = createAutoreleased<TMXMapInfo>();
    info->resourcePath = resourcePath;
    try {
        info->parse(xml);
    } catch (const TMXFormatError& e) {
        log("TMX: map refused: %s", e.what());
        return nullptr;
    }
    return info.get();
}

// Expects a fresh object, since it appends to tilesets, layers and objectGroups. A throw leaves
// the object half filled, but createWithXML then returns nullptr and does not hand it out.
void TMXMapInfo::parse(const std::string& xml)
{
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) throw TMXFormatError(std::string("not XML: ") + parsed.description());
    pugi::xml_node map = doc.child("map");
    if (!map) throw TMXFormatError("no <map> element");

    const std::string orient = map.attribute("orientation").value();
    if (orient == "isometric") orientation = TMXOrientation::Isometric;
    else if (orient == "orthogonal") orientation = TMXOrientation::Orthogonal;
    else throw TMXFormatError("unsupported orientation '" + orient + "'");
    if (map.attribute("infinite").as_int() != 0) throw TMXFormatError("infinite maps are not supported");
    mapSize = {map.attribute("width").as_float(), map.attribute("height").as_float()};
    tileSize = {map.attribute("tilewidth").as_float(), map.attribute("tileheight").as_float()};
    // Absent sizes read as 0 and get their own message here. NaN slips through these comparisons
    // and is stopped by isTMXSize below.
    if (mapSize.width <= 0 || mapSize.height <= 0 || tileSize.width <= 0 || tileSize.height <= 0) {
        throw TMXFormatError("map or tile size missing");
    }
    // Bounds the later arithmetic: the map's pixel height is at most 4096 × 4096 = 16777216, which
    // a float still holds exactly.
    if (!isTMXSize(mapSize) || !isTMXSize(tileSize)) throw TMXFormatError("map or tile size outside 1..4096");
    properties = readProperties(map);

    // Only direct children of the map element are visited, and file order is kept because it
    // becomes the layers' drawing order. Other kinds of element are passed over.
    for (pugi::xml_node node : map.children()) {
        const std::string kind = node.name();
        if (kind == "tileset") {
            RefPtr<TMXTilesetInfo> set = TMXTilesetInfo::create();
            // The first gid is the map's own numbering, so it comes from the map's node even when
            // the rest of the tileset is in a separate file.
            set->firstGid = node.attribute("firstgid").as_uint(1);
            if (pugi::xml_attribute source = node.attribute("source")) {
                const std::string file = joinPath(resourcePath, source.value());
                const std::string text = FileUtils::getInstance()->getStringFromFile(file);
                pugi::xml_document tsx;
                if (text.empty() || !tsx.load_buffer(text.data(), text.size()) || !tsx.child("tileset")) {
                    throw TMXFormatError("tileset file '" + file + "' is missing or unreadable");
                }
                // Images named in a tileset file are relative to that file: "floor.png" inside
                // "sets/floor.tsx" resolves to "sets/floor.png" under resourcePath.
                readTilesetBody(tsx.child("tileset"), directoryOf(file), *set);
            } else {
                readTilesetBody(node, resourcePath, *set);
            }
            tilesets.push_back(set);
        } else if (kind == "layer") {
            RefPtr<TMXLayerInfo> layer = TMXLayerInfo::create();
            layer->name = node.attribute("name").value();
            // A layer that gives no size of its own takes the map's.
            layer->layerSize = {node.attribute("width").as_float(mapSize.width),
                                node.attribute("height").as_float(mapSize.height)};
            if (layer->layerSize.width <= 0 || layer->layerSize.height <= 0) {
                throw TMXFormatError("layer '" + layer->name + "' has no size");
            }
            if (!isTMXSize(layer->layerSize)) throw TMXFormatError("layer '" + layer->name + "' size outside 1..4096");
            layer->visible = node.attribute("visible").as_int(1) != 0;
            // Clamping comes first because a value outside 0..1 would not fit uint8_t after
            // scaling. An opacity of 0.5 becomes 127.5 and rounds to 128.
            layer->opacity = uint8_t(std::lround(std::clamp(node.attribute("opacity").as_float(1), 0.0f, 1.0f) * 255));
            const float ox = node.attribute("offsetx").as_float(), oy = node.attribute("offsety").as_float();
            if (orientation == TMXOrientation::Isometric) {
                // Inverts the isometric projection, where a step along tile x goes half a tile
                // right and down, and a step along tile y half a tile left and down. With 64 × 32
                // tiles, a pixel offset of (64, 0) gives a = 1, b = 0 and thus (1, -1) in tiles.
                const float a = ox / tileSize.width, b = oy / tileSize.height;
                layer->offset = {a + b, b - a};
            } else {
                layer->offset = {ox / tileSize.width, oy / tileSize.height};
            }
            layer->properties = readProperties(node);
            pugi::xml_node data = node.child("data");
            if (!data) throw TMXFormatError("layer '" + layer->name + "' has no data");
            if (data.child("chunk")) throw TMXFormatError("layer '" + layer->name + "' is in chunks");
            const std::string encoding = data.attribute("encoding").value();
            // Without an encoding, each tile is an element of its own; a missing gid reads as 0,
            // the empty tile.
            if (encoding.empty()) {
                for (pugi::xml_node tile : data.children("tile")) layer->tiles.push_back(tile.attribute("gid").as_uint());
            } else {
                layer->tiles = decodeTMXLayerData(encoding, data.attribute("compression").value(), data.text().get());
            }
            // Both factors have passed isTMXSize, so the product cannot overflow. A 23 × 23 layer
            // must bring exactly 529 ids.
            const std::size_t expected = std::size_t(layer->layerSize.width) * std::size_t(layer->layerSize.height);
            if (layer->tiles.size() != expected) {
                throw TMXFormatError("layer '" + layer->name + "' has " + std::to_string(layer->tiles.size()) +
                                     " tiles, expected " + std::to_string(expected));
            }
            layers.push_back(layer);
        } else if (kind == "objectgroup") {
            RefPtr<TMXObjectGroup> group = TMXObjectGroup::create();
            group->groupName = node.attribute("name").value();
            group->positionOffset = {node.attribute("offsetx").as_float(), node.attribute("offsety").as_float()};
            group->properties = readProperties(node);
            const double mapPixelHeight = double(mapSize.height) * double(tileSize.height);
            for (pugi::xml_node object : node.children("object")) {
                TMXProperties o;
                for (const char* key : {"id", "gid", "name", "type"}) {
                    // Absent attributes get no key, so a lookup can tell a missing value from an
                    // empty one.
                    if (pugi::xml_attribute a = object.attribute(key)) o[key] = a.value();
                }
                // Reads as 0 when absent, so the y formula needs no special case. On a map 10
                // tiles of 32 pixels high, y = 100 and height = 20 give 320 - 100 - 20 = 200.
                const double height = object.attribute("height").as_double();
                o["x"] = formatNumber(object.attribute("x").as_double());
                // Measured from the bottom of the map, which is what the game's y axis is.
                o["y"] = formatNumber(mapPixelHeight - object.attribute("y").as_double() - height);
                if (object.attribute("width")) o["width"] = formatNumber(object.attribute("width").as_double());
                if (object.attribute("height")) o["height"] = formatNumber(height);
                // Written last, so a custom property replaces an attribute with the same key.
                for (auto& [key, value] : readProperties(object)) o[key] = value;
                group->objects.push_back(std::move(o));
            }
            objectGroups.push_back(group);
        }
    }

    // Waits until all children are read, so the check does not depend on tilesets coming before
    // layers in the file.
    for (const RefPtr<TMXLayerInfo>& layer : layers) {
        for (uint32_t gid : layer->tiles) {
            const uint32_t id = gid & ~kTMXFlipFlags;
            if (id != 0 && !tilesetForGID(id)) {
                throw TMXFormatError("layer '" + layer->name + "' uses tile " + std::to_string(id) +
                                     " that no tileset holds");
            }
        }
    }
}

TMXTilesetInfo* TMXMapInfo::tilesetForGID(uint32_t gid) const
{
    const uint32_t id = gid & ~kTMXFlipFlags;
    TMXTilesetInfo* best = nullptr;
    for (const RefPtr<TMXTilesetInfo>& set : tilesets) {
        // Works for tilesets in any order: with first gids 1 and 101, id 50 finds the first set
        // and id 150 the second. The strict comparison keeps the earlier set when two share a
        // first gid.
        if (set->firstGid <= id && (!best || set->firstGid > best->firstGid)) best = set.get();
    }
    return best;
}

TMXLayerInfo* TMXMapInfo::getLayerInfo(const std::string& name) const
{
    for (const RefPtr<TMXLayerInfo>& layer : layers) {
        if (layer->name == name) return layer.get();
    }
    return nullptr;
}

} // namespace engine
