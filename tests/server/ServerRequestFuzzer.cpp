// The fuzz target of the server's request decoding: the input is what a client sends on the game
// port once its session is open, a stream of envelopes, taken apart and answered the way a
// connection does (envelope length and kind, the request frame's header, the body decoded as
// the record its command names and handled) against a seeded database in memory.
#include "server/GameService.h"
#include "server/HostWire.h"
#include "server/Seed.h"
#include "server/ServerLog.h"
#include "server/SqliteStorage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using namespace server;

struct Harness {
    Harness()
    {
        setLogSink([](const std::string&) {}); // a log line per request would be all the fuzzer does
        dataDir = std::filesystem::temp_directory_path() / ("lumicot-server-fuzz-" + std::to_string(::getpid()));
        config.dataDir = dataDir.string();
        config.gamePort = 0;
        config.httpPort = 0;
        config.demoPassword = "fuzz";
        config.complete();
        storage = std::make_unique<SqliteStorage>(":memory:");
        storage->setAddressBase(AddressBase{config.baseUrl, config.avatarHosts});
        accounts = std::make_unique<AccountService>(*storage, 24, true);
        content = std::make_unique<ContentLibrary>(config);
        seedIfEmpty(*storage, *accounts, *content, config, kNow);
        game = std::make_unique<GameService>(
            GameEnvironment{*storage, config, *content, [] { return kNow; }, [](int n) { return n > 1 ? 1 : 0; }});
        session.account = 10001;
        session.uid = game->uidOfAccount(session.account);
    }
    ~Harness()
    {
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    static constexpr int64_t kNow = 1'800'000'000;
    std::filesystem::path dataDir;
    ServerConfig config;
    std::unique_ptr<SqliteStorage> storage;
    std::unique_ptr<AccountService> accounts;
    std::unique_ptr<ContentLibrary> content;
    std::unique_ptr<GameService> game;
    GameSession session;
};

uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    size_t at = 0;
    while (size - at >= 4) {
        const uint32_t n = be32(data + at);
        at += 4;
        // The connection ends at the first envelope it refuses, as the game port does.
        if (n == 0 || n > kMaxHostEnvelope || n > size - at)
            return 0;
        const auto kind = static_cast<EnvelopeKind>(data[at]);
        const std::string_view payload(reinterpret_cast<const char*>(data + at + 1), n - 1);
        at += n;
        if (kind == EnvelopeKind::HeartBeat)
            continue;
        if (kind != EnvelopeKind::Request || !requestFrameFault(payload).empty())
            return 0;
        const auto reply = harness.game->handleFrame(harness.session, payload.data(), static_cast<uint32_t>(payload.size()));
        // A reply is a whole frame the client can take: its header's length is its size and it
        // fits the largest envelope the server sends.
        if (reply && (reply->size() < 12 || be32(reinterpret_cast<const uint8_t*>(reply->data())) != reply->size() ||
                      reply->size() + 1 > kMaxServerEnvelope))
            std::abort();
    }
    return 0;
}
