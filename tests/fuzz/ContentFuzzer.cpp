// Fuzz target of the content JSON readers, through the resource table as start-up and a list
// download use them. The first byte picks where the rest lands: the local category or material
// list, a downloaded decoration's record, a clothing record, a fresh material list the server
// announces as newer, or the enciphered twin of a record.
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"
#include "game/avatar/ClothingMaterial.h"
#include "game/catalogue/JsonParse.h"
#include "game/catalogue/ResTable.h"
#include "game/catalogue/TeaCipher.h"
#include "game/room/DecorationItem.h"
#include "tests/fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The packaged local material list names this downloadable decoration.
constexpr int kDownloadedId = 5001;

// The first input byte modulo KindCount selects the kind, so KindCount must stay last. Reordering
// the others changes what saved inputs exercise.
enum Kind : uint8_t { CategoryList, MaterialList, DecorationRecord, ClothingRecord, FreshMaterialList, Twin, KindCount };

// Sets up the file paths on the first call only and returns the scratch directory. Callers append
// names directly, so the path must end in a slash.
const std::string& writable()
{
    static const std::string path = [] {
        auto* files = engine::FileUtils::getInstance();
        files->setSearchPaths({LUMICOT_FIXTURES_DIR "/catalogue/app/"});
        files->setWritablePath(fuzzing::scratchDirectory());
        return fuzzing::scratchDirectory();
    }();
    return path;
}

// Reads the table through its getters and discards the results; the aim is to make the parsed
// records do their work, with geometry asked only for rotations an item accepts.
void exercise(ResTable& table)
{
    table.getCategoryRoomItems();
    table.getCategoryRoleItems();
    table.getCategoryFaceItems();
    for (const auto& record : table.getDecorationItems()) {
        if (auto* item = dynamic_cast<DecorationItem*>(record.get())) {
            for (DecorationRotation r : {Rotation0, Rotation90, Rotation180, Rotation270}) {
                if (!item->canRotateTo(r)) continue;
                item->getQuadItem(r);
                item->containsPoint({10, 10}, r);
            }
        }
    }
    for (int sex : {1, 2, 3}) {
        table.getClothItems(sex);
        table.getFaceItems(sex);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without a first byte there is no kind to read, and size - 1 would wrap round to a huge
    // length.
    if (size == 0) return 0;
    const std::string root = writable();
    // Every byte maps to a kind: 8 % 6 = 2 gives DecorationRecord.
    const Kind kind = Kind(data[0] % KindCount);
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    const std::string download = root + "Download/";
    std::error_code ignored;

    switch (kind) {
    case CategoryList:
        fs::create_directories(download + "category", ignored);
        fuzzing::writeFile(download + "category/category_local.json", text, length);
        break;
    case MaterialList:
        fs::create_directories(download + "material", ignored);
        fuzzing::writeFile(download + "material/material_local.json", text, length);
        break;
    case DecorationRecord: {
        const std::string id = std::to_string(kDownloadedId);
        fs::create_directories(download + id, ignored);
        // The record goes to Download/5001/5001.json, under the id that the packaged list names.
        fuzzing::writeFile(download + id + "/" + id + ".json", text, length);
        break;
    }
    case ClothingRecord: {
        fuzzing::writeFile(root + "cloth.json", text, length);
        engine::RefPtr<ClothingMaterial> record = ClothingMaterial::create();
        // The same bytes are read both as clothing and as a face, since the flag is chosen by the
        // caller and not by the file.
        for (bool face : {false, true})
            if (record->readFrom(root + "cloth.json", face)) record->getIconFile();
        break;
    }
    case FreshMaterialList:
        fs::create_directories(download + "material", ignored);
        fuzzing::writeFile(download + "material/material.json", text, length);
        break;
    case Twin: {
        std::vector<uint8_t> cipher(static_cast<size_t>(teaChainEncryptedLength(static_cast<int>(length))));
        const int written = TeaEncrypt(data + 1, int(length), JsonParse::contentKey(), cipher.data(), int(cipher.size()));
        // Only the bytes actually written are saved; a failed encryption leaves an empty file.
        fuzzing::writeFile(root + "twin.wo", cipher.data(), written > 0 ? size_t(written) : 0);
        // Only twin.wo is written here, so asking for twin.json leads the reader to the enciphered
        // twin.
        JsonParse::readFile(root + "twin.json");
        break;
    }
    case KindCount:
        break;
    }

    // Those two kinds were already read in the switch. The others need a new table, created after
    // the file is written, so that init sees this input and not the state of an earlier one.
    if (kind != ClothingRecord && kind != Twin) {
        ResTable::destroyInstance();
        ResTable& table = *ResTable::getInstance();
        table.init();
        if (kind == FreshMaterialList) {
            // The announced list must be set before the update, which is given only the list's
            // name.
            table.setServerResListTable({{"material", {1 << 20, "http://content/material.json"}}});
            table.updateLocalResList("material");
        }
        exercise(table);
        ResTable::destroyInstance();
    }
    // No frame loop runs here to empty the pool, so autoreleased objects would pile up over the
    // many inputs of one process.
    engine::AutoreleasePool::getInstance().clear();
    // A leftover list or record would be read by the next input and make a failure impossible to
    // repeat from its input alone. The files directly under root stay, but each is written again
    // before it is read.
    fs::remove_all(download, ignored);
    return 0;
}
