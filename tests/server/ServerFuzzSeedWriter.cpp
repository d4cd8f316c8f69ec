// Writes the seed corpus of the server's request fuzzer: for each request record a REQUEST
// envelope carrying it (for the seeded first player), then a heartbeat. Run once; the files
// are committed.
#include "game/protocol/messages/KessaHousePack.h"
#include "game/protocol/messages/KessaHouseRecordList.h"
#include "server/HostWire.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

// Walks the protocol's record list at compile time and writes one .wire file for each client
// request that packs. Fields keep their defaults except uid, which is set to this player where a
// record has one. Each file holds a request envelope followed by an empty heartbeat, in the
// framing of server::envelope.
constexpr int64_t kUid = 2; // the first seeded player

// Writes the highest byte first: 23456 is 0x5BA0 and goes out as 00 00 5B A0.
void putWord(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(v >> shift));
}

template <typename Record>
void writeSeed(const std::filesystem::path& dir)
{
    // Records without a command number cannot be sent alone and produce no code here.
    if constexpr (requires { Record::kCommand; }) {
        if (std::string_view(Record::kName).rfind("C2S_", 0) != 0)
            return;
        Record record;
        if constexpr (requires { record.uid; })
            record.uid = kUid;
        std::string body(8192, '\0');
        // Goes in as the room available and comes back as the bytes used; a record that fails to
        // pack gets no file.
        uint32_t len = static_cast<uint32_t>(body.size());
        if (KessaHouse::pack(record, body.data(), len) != 0)
            return;
        body.resize(len);
        std::string frame;
        // The length includes the header itself, six words of 4 bytes: a body of 10 bytes gives
        // 34.
        putWord(frame, static_cast<uint32_t>(24 + body.size()));
        putWord(frame, 23456);
        putWord(frame, 12345);
        putWord(frame, static_cast<uint32_t>(Record::kCommand));
        putWord(frame, 0);
        putWord(frame, static_cast<uint32_t>(kUid));
        std::ofstream out(dir / (std::string(Record::kName) + ".wire"), std::ios::binary);
        out << server::envelope(server::EnvelopeKind::Request, frame + body)
            << server::envelope(server::EnvelopeKind::HeartBeat, "");
    }
}

template <typename... Records>
void writeAll(KessaHouse::RecordList<Records...>, const std::filesystem::path& dir)
{
    (writeSeed<Records>(dir), ...);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: server_fuzz_seeds DIR\n");
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    writeAll(KessaHouse::AllRecords{}, argv[1]);
    return 0;
}
