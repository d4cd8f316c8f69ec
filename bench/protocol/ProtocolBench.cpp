// Messages per second encoding and decoding three large messages, ours beside Protocol Buffers
// on the same values; the closing table gives each ratio ours / protobuf.
#include "game/protocol/messages/KessaHouseRecords.h"

#include "peer_messages.pb.h"

#include "bench/support/ConsoleOutput.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// ---- the same values for both sides ---------------------------------------------------------

KessaHouse::S2C_LoadRoleRoom makeRoom()
{
    // The values come from the loop index alone, so every run encodes the same bytes and figures
    // from different runs can be compared.
    KessaHouse::S2C_LoadRoleRoom room;
    room.data.assign(16, 3);
    for (int i = 0; i < 250; ++i) {
        KessaHouse::Protocol_FurnitureItem item;
        item.index = i % 5;
        // Ids run from 100000 to 100000 + 249 * 37 = 109213, while the fields below cycle through
        // small ranges: z100 takes 0, 150, 300 and 450, and rotation 2 to 5.
        item.itemId = 100000 + i * 37;
        item.x = static_cast<int16_t>(i % 40);
        item.y = static_cast<int16_t>((i * 7) % 40);
        item.z100 = static_cast<int16_t>((i % 4) * 150);
        item.rotation = static_cast<int8_t>(2 + i % 4);
        room.items.push_back(item);
    }
    room.result = 0;
    // The leading {} fills the first part of the element, so the number lands in itemId, the field
    // toPeer copies. The braces follow declaration order and must change with the struct.
    for (int i = 0; i < 20; ++i)
        room.rewards.items.push_back({{}, 500000 + i});
    return room;
}

KessaHouse::S2C_LoadFriendList makeFriends()
{
    // The message dominated by strings: each friend has a short name with multi-byte characters
    // and a longer address text. result is left at its default, and toPeer copies that default, so
    // both sides still agree.
    KessaHouse::S2C_LoadFriendList list;
    for (int i = 0; i < 200; ++i) {
        KessaHouse::FriendItem f;
        f.uid = 1000000000LL + i * 7919;
        f.name = "好友" + std::to_string(i) + "号";
        f.gender = static_cast<int8_t>(i % 2);
        f.avatar = "http://img.kessa.example/avatar/" + std::to_string(3000000 + i * 13) + "/100.jpg";
        f.uin = 800000000u + static_cast<uint32_t>(i) * 101u;
        list.friends.push_back(f);
    }
    return list;
}

KessaHouse::Protocol_RoleInfo makeRole()
{
    KessaHouse::Protocol_RoleInfo role;
    // This uid needs 41 bits, so the record also exercises a value that does not fit in 32 bits.
    role.uid = 1234567890123LL;
    role.gender = 1;
    role.nickname = "小花的房间";
    role.part3 = 300020001;
    role.part4 = 300030000;
    role.part5 = 300070003;
    role.part6 = 300010002;
    role.part7 = 300050000;
    role.part8 = 300080001;
    role.part9 = 300090002;
    role.part10 = 300060008;
    role.part11 = 300040000;
    // The id goes into the third position, itemId, between two zeros. Thirty entries run from
    // 10001 to 10001 + 29 * 211 = 16120.
    for (int i = 0; i < 30; ++i)
        role.finery.push_back({{}, 0, 10001 + i * 211, 0});
    role.extra = "http://img.kessa.example/role/1234567890123.png";
    role.uin = 876543210u;
    return role;
}

peer::LoadRoleRoomReply toPeer(const KessaHouse::S2C_LoadRoleRoom& room)
{
    // The three toPeer overloads copy field by field. A field added to a record must be added here
    // as well, or the two codecs would carry different values and their ratio would mean little.
    peer::LoadRoleRoomReply out;
    out.set_data(std::string(room.data.begin(), room.data.end()));
    for (const auto& i : room.items) {
        auto* p = out.add_items();
        p->set_index(i.index);
        p->set_item_id(i.itemId);
        p->set_x(i.x);
        p->set_y(i.y);
        p->set_z100(i.z100);
        p->set_rotation(i.rotation);
        p->set_reserved6(i.reserved6);
        p->set_reserved7(i.reserved7);
    }
    out.set_result(room.result);
    // mutable_rewards() creates the submessage on first use, so a room without rewards would leave
    // it unset in the peer message.
    for (const auto& r : room.rewards.items)
        out.mutable_rewards()->add_items()->set_item_id(r.itemId);
    return out;
}

peer::LoadFriendListReply toPeer(const KessaHouse::S2C_LoadFriendList& list)
{
    peer::LoadFriendListReply out;
    for (const auto& f : list.friends) {
        auto* p = out.add_friends();
        p->set_uid(f.uid);
        p->set_name(f.name);
        p->set_gender(f.gender);
        p->set_avatar(f.avatar);
        p->set_uin(f.uin);
    }
    out.set_result(list.result);
    return out;
}

peer::RoleInfo toPeer(const KessaHouse::Protocol_RoleInfo& role)
{
    peer::RoleInfo out;
    out.set_uid(role.uid);
    out.set_gender(role.gender);
    out.set_nickname(role.nickname);
    out.set_part3(role.part3);
    out.set_part4(role.part4);
    out.set_part5(role.part5);
    out.set_part6(role.part6);
    out.set_part7(role.part7);
    out.set_part8(role.part8);
    out.set_part9(role.part9);
    out.set_part10(role.part10);
    out.set_part11(role.part11);
    for (const auto& f : role.finery) {
        auto* p = out.add_finery();
        p->set_reserved0(f.reserved0);
        p->set_item_id(f.itemId);
        p->set_reserved2(f.reserved2);
    }
    out.set_extra(role.extra);
    out.set_uin(role.uin);
    return out;
}

// ---- the two codecs ------------------------------------------------------------------------

template <typename Record>
std::string encodeOurs(const Record& record)
{
    // Produces the input for the decode benchmark, outside its timed loop. The string is built
    // from pointer and length because encoded data may contain zero bytes.
    zolt::PaxOutputStream<zolt::BufferWriter> os;
    record.writeTo(os);
    return std::string(os.getWriter().getBuffer(), os.getWriter().getLength());
}

// Encodes into one 64 KiB buffer that is allocated before the timed loop, so allocating the output
// is not part of the figure. A record used here must encode to at most 65536 bytes.
template <typename Record>
void benchEncodeOurs(benchmark::State& state, const Record& record)
{
    std::vector<char> buffer(1 << 16);
    uint32_t size = 0;
    for (auto _ : state) {
        // A new stream for each pass starts writing at the front of the buffer again; a stream
        // kept across passes would go on after the previous message.
        zolt::PaxOutputStream<zolt::BufferWriterBuff> os(
            zolt::BufferWriterBuff(buffer.data(), static_cast<uint32_t>(buffer.size())));
        record.writeTo(os);
        size = os.getWriter().getLength();
        benchmark::DoNotOptimize(buffer.data());
    }
    // SetItemsProcessed makes the library publish the items_per_second counter that RatioReporter
    // reads. encoded_bytes carries no rate flag, so it reaches the table as a plain size.
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["encoded_bytes"] = size;
}

// Decodes the same bytes again and again into one record, so memory its containers already hold
// can be reused. benchDecodePeer also keeps one message, which puts both sides on equal terms.
template <typename Record>
void benchDecodeOurs(benchmark::State& state, const Record& record)
{
    const std::string wire = encodeOurs(record);
    Record decoded;
    for (auto _ : state) {
        zolt::PaxInputStream<zolt::BufferReader> is(wire.data(), static_cast<uint32_t>(wire.size()));
        decoded.readFrom(is);
        benchmark::DoNotOptimize(decoded);
    }
    // Compared once after the loop, so the check costs no measured time. It also shows that
    // readFrom replaces old content: appending would turn 250 items into 500 on the second pass.
    if (!(decoded == record))
        state.SkipWithError("decoded record differs");
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * wire.size());
    state.counters["encoded_bytes"] = static_cast<double>(wire.size());
}

// The counterpart of benchEncodeOurs, with the same buffer size. ByteSizeLong() here only serves
// the byte counters; SerializeToArray works out the size itself on every call, and that is part of
// the measured work.
template <typename Message>
void benchEncodePeer(benchmark::State& state, const Message& message)
{
    std::vector<char> buffer(1 << 16);
    const size_t size = message.ByteSizeLong();
    for (auto _ : state) {
        message.SerializeToArray(buffer.data(), static_cast<int>(buffer.size()));
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["encoded_bytes"] = static_cast<double>(size);
}

// ParseFromArray clears the message before reading, so the reused object ends each pass with one
// copy of the data.
template <typename Message>
void benchDecodePeer(benchmark::State& state, const Message& message)
{
    const std::string wire = message.SerializeAsString();
    Message decoded;
    for (auto _ : state) {
        decoded.ParseFromArray(wire.data(), static_cast<int>(wire.size()));
        benchmark::DoNotOptimize(decoded);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * wire.size());
    state.counters["encoded_bytes"] = static_cast<double>(wire.size());
}

// Objects in one source file are initialised in the order they are defined, so the three records
// must stay above the peer messages built from them. Being at namespace scope, they can be used by
// the captureless lambdas in registerAll and live as long as the benchmarks run.
const KessaHouse::S2C_LoadRoleRoom room = makeRoom();
const KessaHouse::S2C_LoadFriendList friends = makeFriends();
const KessaHouse::Protocol_RoleInfo role = makeRole();
const peer::LoadRoleRoomReply peerRoom = toPeer(room);
const peer::LoadFriendListReply peerFriends = toPeer(friends);
const peer::RoleInfo peerRole = toPeer(role);

// Each name is message/operation/codec, and main builds the same strings to look up its rows.
// Renaming one here, or adding an option that extends the name such as Iterations, makes its row
// drop out of the closing table.
void registerAll()
{
    benchmark::RegisterBenchmark("Room250/Encode/ours", [](benchmark::State& s) { benchEncodeOurs(s, room); });
    benchmark::RegisterBenchmark("Room250/Encode/protobuf", [](benchmark::State& s) { benchEncodePeer(s, peerRoom); });
    benchmark::RegisterBenchmark("Room250/Decode/ours", [](benchmark::State& s) { benchDecodeOurs(s, room); });
    benchmark::RegisterBenchmark("Room250/Decode/protobuf", [](benchmark::State& s) { benchDecodePeer(s, peerRoom); });
    benchmark::RegisterBenchmark("Friends200/Encode/ours", [](benchmark::State& s) { benchEncodeOurs(s, friends); });
    benchmark::RegisterBenchmark("Friends200/Encode/protobuf",
                                 [](benchmark::State& s) { benchEncodePeer(s, peerFriends); });
    benchmark::RegisterBenchmark("Friends200/Decode/ours", [](benchmark::State& s) { benchDecodeOurs(s, friends); });
    benchmark::RegisterBenchmark("Friends200/Decode/protobuf",
                                 [](benchmark::State& s) { benchDecodePeer(s, peerFriends); });
    benchmark::RegisterBenchmark("Role30/Encode/ours", [](benchmark::State& s) { benchEncodeOurs(s, role); });
    benchmark::RegisterBenchmark("Role30/Encode/protobuf", [](benchmark::State& s) { benchEncodePeer(s, peerRole); });
    benchmark::RegisterBenchmark("Role30/Decode/ours", [](benchmark::State& s) { benchDecodeOurs(s, role); });
    benchmark::RegisterBenchmark("Role30/Decode/protobuf", [](benchmark::State& s) { benchDecodePeer(s, peerRole); });
}

// Keeps each run's messages per second and encoded size for the closing table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(bench::consoleOptions()) {}

    // The zeros stand for a counter that was not reported; main leaves out a row whose protobuf
    // rate is 0, which also avoids dividing by it.
    struct Figure {
        double perSecond = 0;
        double bytes = 0;
    };

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The base class still prints the normal console rows; without this call the run would
        // show only the closing table.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // A run stopped by SkipWithError, such as a decode that differs, gets no entry, so
            // main finds no figure for it.
            if (run.error_occurred)
                continue;
            Figure& figure = figures[run.benchmark_name()];
            // The library has already turned the counters into final values here, so
            // items_per_second is a true rate and needs no division by time.
            const auto items = run.counters.find("items_per_second");
            const auto bytes = run.counters.find("encoded_bytes");
            if (items != run.counters.end())
                figure.perSecond = items->second.value;
            if (bytes != run.counters.end())
                figure.bytes = bytes->second.value;
        }
    }

    std::map<std::string, Figure> figures;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    registerAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-20s %14s %14s %8s %10s %10s\n", "message/operation", "ours msg/s", "protobuf msg/s",
                "ratio", "ours B", "protobuf B");
    for (const char* message : {"Room250", "Friends200", "Role30"}) {
        for (const char* operation : {"Encode", "Decode"}) {
            const std::string key = std::string(message) + "/" + operation;
            const auto ours = reporter.figures.find(key + "/ours");
            const auto peer = reporter.figures.find(key + "/protobuf");
            // A benchmark left out by a command-line filter or ended by an error has no figure,
            // and then the whole row is skipped. The ratio is a rate over a rate, so above 1 means
            // ours is faster: 3000000 against 2000000 messages prints 1.50x.
            if (ours == reporter.figures.end() || peer == reporter.figures.end() || peer->second.perSecond == 0)
                continue;
            std::printf("%-20s %14.0f %14.0f %7.2fx %10.0f %10.0f\n", key.c_str(), ours->second.perSecond,
                        peer->second.perSecond, ours->second.perSecond / peer->second.perSecond, ours->second.bytes,
                        peer->second.bytes);
        }
    }
    benchmark::Shutdown();
    return 0;
}
