// Content file reading: the enciphered twin first, then the plain file.
#include "game/catalogue/JsonParse.h"

#include "engine/formats/JsonDocument.h"
#include "engine/platform/FileUtils.h"
#include "game/catalogue/ContentKey.h"
#include "game/catalogue/TeaCipher.h"

#include <vector>

namespace JsonParse {

// Turns a content path into a parsed JSON document. The path is resolved to a full one, its ".wo"
// twin is looked up beside it, and only when no twin exists is the plain file read. The
// one-argument reader supplies the built-in key and hands over to the two-argument one.
std::string getEncipheredPath(const std::string& path)
{
    size_t slash = path.rfind('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "a.b/c" becomes "a.b/c.wo", while
    // "data/x.json" becomes "data/x.wo".
    if (dot == std::string::npos || dot < nameStart) return path + ".wo";
    return path.substr(0, dot) + ".wo";
}

const uint8_t* contentKey()
{
    static_assert(sizeof(kContentKey) - 1 == 16, "the content key is 16 characters");
    return reinterpret_cast<const uint8_t*>(kContentKey);
}

rapidjson::Document readFile(const std::string& path)
{
    return readFile(path, contentKey());
}

rapidjson::Document readFile(const std::string& path, const uint8_t* key16)
{
    auto* files = engine::FileUtils::getInstance();
    std::string full = files->fullPathForFilename(path);
    if (full.empty()) full = path;
    const std::string woPath = getEncipheredPath(full);

    rapidjson::Document doc;
    // The twin's presence alone decides: one that fails to decipher is not followed by the plain
    // file.
    if (files->isFileExist(woPath)) {
        std::vector<uint8_t> data;
        engine::json::readTextFile(woPath, data);
        // Deciphered in place and parsed from the same buffer: the plaintext is always
        // shorter than its ciphertext.
        int length = TeaDecrypt(data.data(), int(data.size()), key16, data.data(), int(data.size()));
        // A length of zero or less is parsed as empty text, so leftover buffer bytes are never
        // taken for JSON.
        engine::json::parseText(doc, reinterpret_cast<const char*>(data.data()), length > 0 ? size_t(length) : 0);
    } else {
        std::string text;
        if (files->isFileExist(path)) engine::json::readTextFile(full, text);
        engine::json::parseText(doc, text);
    }
    return doc;
}

} // namespace JsonParse
