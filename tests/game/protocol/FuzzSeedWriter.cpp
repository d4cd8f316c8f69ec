// Writes the fuzzer's seed corpus: each reply record with varied values, bare and framed, behind
// the selector byte that picks it. Run once; the files are committed.
#include "tests/game/protocol/KessaHouseFill.h"

#include "game/protocol/messages/KessaHousePack.h"
#include "game/protocol/messages/KessaHouseRecordList.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Writes up to two seed files per reply record, one bare and one framed, each led by a selector
// byte. main creates the directory, writeAll walks the record list and writeSeeds fills and packs
// one record type.
void writeSeed(const std::filesystem::path& dir, const std::string& name, uint8_t selector, const char* data,
               uint32_t size)
{
    std::ofstream out(dir / name, std::ios::binary);
    out.put(static_cast<char>(selector));
    out.write(data, size);
}

template <typename Record>
void writeSeeds(const std::filesystem::path& dir, uint8_t selector)
{
    Record record;
    ValueSource(selector + 1u).fill(record);
    std::vector<char> out(1 << 20);
    uint32_t len = static_cast<uint32_t>(out.size());
    if (KessaHouse::pack(record, out.data(), len) == zolt::kPduOk)
        writeSeed(dir, std::string(Record::kName) + ".body", selector, out.data(), len);
    zolt::pdu_protocol_header header{};
    header.word7 = selector;
    // pack takes len as the capacity and returns the packed size in it, so it has to be reset
    // before the second call.
    len = static_cast<uint32_t>(out.size());
    if (KessaHouse::pack(record, out.data(), len, &header) == zolt::kPduOk)
        writeSeed(dir, std::string(Record::kName) + ".frame", selector, out.data(), len);
}

// The comma fold runs left to right, so a record's selector is its position in the list, starting
// at 0. Reordering the list changes the meaning of seed files already written.
template <typename... Records>
void writeAll(KessaHouse::RecordList<Records...>, const std::filesystem::path& dir)
{
    uint8_t selector = 0;
    (writeSeeds<Records>(dir, selector++), ...);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    writeAll(KessaHouse::ReplyRecords{}, argv[1]);
    return 0;
}
