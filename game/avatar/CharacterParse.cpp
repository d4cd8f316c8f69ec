// Reading "expression.json", clothing display files and suit member lists.
#include "game/avatar/CharacterParse.h"

#include "engine/formats/FormatError.h"
#include "game/avatar/AvatarLog.h"
#include "game/catalogue/JsonParse.h"

#include <sstream>

namespace CharacterParse {
namespace {

// Turns the avatar's JSON content files into plain containers that no longer depend on the parsed
// document. The files name their own entries: a comma-separated text lists the keys, and each key
// is then looked up in an object, so splitNames and member carry most of the work. Bad content
// costs as little as possible: a broken entry is left out and the rest is kept, while an
// unreadable file gives an empty result. Faults that are logged carry a key built from path and
// entry, so that different faults are told apart.
std::vector<std::string> splitNames(const rapidjson::Value* value)
{
    std::vector<std::string> names;
    if (!value || !value->IsString()) return names;
    std::stringstream in(value->GetString());
    std::string name;
    while (std::getline(in, name, ',')) {
        // Empty pieces are dropped, so "a,,b" gives a and b. Spaces are kept: "a, b" gives "a" and
        // " b", and the second must match its JSON key with the space.
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

// The pointer leads into the parsed document, so it is good only while that document lives. The
// object check comes first because RapidJSON's FindMember may be called only on an object.
const rapidjson::Value* member(const rapidjson::Value& object, const std::string& key)
{
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(key.c_str());
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// The image of each listed bone in `object`; a bone without a text entry is left out.
std::map<std::string, std::string> imagesOf(const rapidjson::Value* object, const std::vector<std::string>& bones,
                                            const std::string& path, const std::string& entry)
{
    std::map<std::string, std::string> images;
    for (const std::string& bone : bones) {
        const rapidjson::Value* image = object ? member(*object, bone) : nullptr;
        if (image && image->IsString()) {
            images[bone] = image->GetString();
        } else {
            avatar::logFaultOnce(path + "#" + entry + "/" + bone,
                                 path + ": \"" + entry + "\" has no image for bone \"" + bone + "\"; skipped");
        }
    }
    return images;
}

} // namespace

HeadMap loadFace()
{
    return loadFace("expression.json");
}

HeadMap loadFace(const std::string& path)
{
    HeadMap map;
    rapidjson::Document doc = JsonParse::readFile(path);
    if (!doc.IsObject()) {
        avatar::logFaultOnce(path, path + ": cannot be read; expressions change nothing");
        return map;
    }
    // "face" takes its bones from "faceBone", while the expressions share the "featureBone" list.
    // With features "eye,mouth" and expression "smile", the loop below fills map["smile"]["eye"]
    // and map["smile"]["mouth"]. An expression without an object of its own still gets an entry,
    // with no images in it.
    map["face"] = imagesOf(member(doc, "face"), splitNames(member(doc, "faceBone")), path, "face");
    const std::vector<std::string> features = splitNames(member(doc, "featureBone"));
    for (const std::string& expression : splitNames(member(doc, "expression"))) {
        map[expression] = imagesOf(member(doc, expression), features, path, expression);
    }
    return map;
}

FineryItem::Displays loadDisplays(const std::string& path)
{
    FineryItem::Displays displays;
    // No path means no display file, which gives an empty result without a log line.
    if (path.empty()) return displays;
    rapidjson::Document doc = JsonParse::readFile(path);
    if (!doc.IsObject()) {
        avatar::logFaultOnce(path, path + ": display file missing or unreadable; the item shows nothing");
        return displays;
    }
    for (const std::string& bone : splitNames(member(doc, "keys"))) {
        const rapidjson::Value* record = member(doc, bone);
        if (!record || !record->IsObject()) continue;
        engine::armature::DisplayData display;
        // The catch sits inside the loop so that one malformed record costs its own bone and not
        // the whole item.
        try {
            display = engine::armature::parseDisplayData(*record);
        } catch (const engine::FormatError& error) {
            avatar::logFaultOnce(path + "#" + bone,
                                 path + ": bone \"" + bone + "\": " + error.what() + "; skipped");
            continue;
        }
        // Displays is a sequence, so a repeated key has to be searched for: "a,b,a" leaves a and
        // b, with a still in first place.
        bool replaced = false;
        for (auto& entry : displays) {
            if (entry.first == bone) {
                entry.second = display;
                replaced = true;
            }
        }
        if (!replaced) displays.emplace_back(bone, display);
    }
    if (displays.empty()) {
        avatar::logFaultOnce(path, path + ": no usable display record; the item shows nothing");
    }
    return displays;
}

std::vector<int> loadSuitList(const std::string& path)
{
    std::vector<int> ids;
    rapidjson::Document doc = JsonParse::readFile(path);
    const rapidjson::Value* parts = doc.IsObject() ? member(doc, "parts") : nullptr;
    if (!parts || !parts->IsArray()) return ids;
    for (const rapidjson::Value& id : parts->GetArray()) {
        // Only JSON integers that fit an int pass: [101, "102", 103.0, 104] gives 101 and 104.
        // ClothSuit counts its members by this list, so a skipped entry is not waited for.
        if (id.IsInt()) ids.push_back(id.GetInt());
    }
    return ids;
}

} // namespace CharacterParse
