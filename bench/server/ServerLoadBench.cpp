// Load on the development server over loopback: many concurrent game clients and HTTP content
// clients, bounded in count and time, with requests per second, p50 and p99 latency and the
// error count; beside each, the same work without the network (in-process game handling, and
// the smallest HTTP answer). Also the login's time for an unknown account beside a known one,
// and the server's memory under clients that send but never read, beside its memory before.
// A table of each row beside its peer closes the run.
#include "game/protocol/messages/KessaHousePack.h"
#include "server/HostWire.h"
#include "server/ServerApp.h"
#include "server/ServerLog.h"

#include <boost/asio.hpp>
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

using namespace server;
using namespace KessaHouse;
using Clock = std::chrono::steady_clock;
namespace asio = boost::asio;

namespace {

// Each client stops at whichever comes first, this count or the time limit. With 64 clients that
// is at most 64 * 400 = 25600 requests.
constexpr int kRequestsPerClient = 400;
constexpr auto kTimeLimit = std::chrono::seconds(20);
constexpr auto kNonReadingTime = std::chrono::seconds(30);
constexpr const char* kPassword = "bench-password";

// Appends v with its high byte first, whatever the byte order of the machine: 0x01020304 becomes
// the bytes 01 02 03 04. The cast keeps only the low eight bits of each shifted value.
void putWord(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(v >> shift));
}

// Builds a complete request frame: six 32-bit words, which make a 24-byte header, followed by the
// packed body.
template <typename Request>
std::string frameOf(const Request& request, int64_t uid)
{
    std::string body(4096, '\0');
    // len goes into pack as the room available and is afterwards used as the size of the packed
    // body, so a request must fit in 4096 bytes.
    uint32_t len = static_cast<uint32_t>(body.size());
    pack(request, body.data(), len);
    body.resize(len);
    std::string frame;
    // The length counts the header as well as the body: a body of 10 bytes gives 34.
    putWord(frame, static_cast<uint32_t>(24 + body.size()));
    putWord(frame, 23456);
    putWord(frame, 12345);
    putWord(frame, static_cast<uint32_t>(Request::kCommand));
    // The 64-bit uid travels as two words, high half first: 0x100000002 is sent as 1 and then 2.
    putWord(frame, static_cast<uint32_t>(static_cast<uint64_t>(uid) >> 32));
    putWord(frame, static_cast<uint32_t>(uid));
    return frame + body;
}

// The requests a player sends while looking around: own and friend role, rooms, friends,
// the board, counters.
std::vector<std::string> requestMix(int64_t me, int64_t other)
{
    C2S_LoadRole role;
    role.uid = me;
    C2S_LoadOtherRole friendRole;
    friendRole.uid = other;
    C2S_LoadRoleRoom room;
    room.uid = other;
    C2S_LoadFriendList friends;
    friends.uid = me;
    C2S_LoadRoleBoard board;
    board.uid = other;
    board.cursorA = board.cursorB = board.cursorC = -1;
    C2S_NewMsgNum messages;
    messages.uid = me;
    C2S_NewBoardNum notes;
    notes.uid = me;
    // Every frame carries me in its header, including those whose body asks about other. A request
    // type added here also needs a case in replyResult, or each of its replies counts as an error.
    return {frameOf(role, me),    frameOf(friendRole, me), frameOf(room, me),  frameOf(friends, me),
            frameOf(board, me),   frameOf(messages, me),   frameOf(notes, me)};
}

// Unpacks what follows the first 13 bytes: the kind byte, eight more header bytes and the
// four-byte command. The caller must have checked that the body has at least 13 bytes, because the
// unsigned subtraction would wrap on a shorter one.
template <typename Reply>
int resultIn(const std::string& body)
{
    Reply reply;
    uint32_t len = static_cast<uint32_t>(body.size() - 13);
    // A reply that cannot be unpacked becomes -1, so it counts as an error just like a result
    // other than 0.
    if (unpack(body.data() + 13, len, reply) != 0)
        return -1;
    return reply.result;
}

// The result of a reply envelope of the mix; anything but 0 is an error.
int replyResult(const std::string& body)
{
    if (body.size() < 13 || body[0] != static_cast<char>(EnvelopeKind::Reply))
        return -1;
    // The command starts at offset 9, after the kind byte and eight header bytes, and is read high
    // byte first. The casts to unsigned keep bytes above 127 from being sign-extended.
    const auto* b = reinterpret_cast<const uint8_t*>(body.data() + 1 + 8);
    switch ((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]) {
    case S2C_LoadRole::kCommand: return resultIn<S2C_LoadRole>(body);
    case S2C_LoadOtherRole::kCommand: return resultIn<S2C_LoadOtherRole>(body);
    case S2C_LoadRoleRoom::kCommand: return resultIn<S2C_LoadRoleRoom>(body);
    case S2C_LoadFriendList::kCommand: return resultIn<S2C_LoadFriendList>(body);
    case S2C_LoadRoleBoard::kCommand: return resultIn<S2C_LoadRoleBoard>(body);
    case S2C_NewMsgNum::kCommand: return resultIn<S2C_NewMsgNum>(body);
    case S2C_NewBoardNum::kCommand: return resultIn<S2C_NewBoardNum>(body);
    default: return -1;
    }
}

// Runs the whole server inside the benchmark process on a temporary data folder. That lets the
// benchmarks reach its services directly, and it makes the process's memory figure include the
// server.
struct Server {
    Server()
    {
        setLogSink([](const std::string&) {}); // the figures are the server's, not the terminal's
        // The process id separates runs that go on at the same time; the removal below clears a
        // folder left under the same id.
        dir = std::filesystem::temp_directory_path() / ("lumicot-bench-server-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        ServerConfig config;
        config.dataDir = dir.string();
        // Port 0 asks the system for a free port, so clients must take the real numbers from
        // gamePort() and httpPort() once the server has started.
        config.gamePort = 0;
        config.httpPort = 0;
        config.demoPassword = kPassword;
        config.uploadsPerMinute = 0;
        config.complete();
        ServerOptions options;
        options.cheapHashing = true;
        app = std::make_unique<ServerApp>(config, options);
        app->start();
    }
    ~Server()
    {
        // The server goes first, because its data lies in the folder deleted next. The log sink is
        // restored last, which keeps shutdown messages quiet too.
        app.reset();
        std::filesystem::remove_all(dir);
        setLogSink({});
    }
    std::filesystem::path dir;
    std::unique_ptr<ServerApp> app;
};

// The server starts on the first call and is then shared by the benchmarks, so data one of them
// adds, such as the messages in BM_NonReadingClients, stays for those that run later.
Server& server()
{
    static Server s;
    return s;
}

// Each client thread fills its own Figures, so no lock is needed; the benchmark merges them after
// joining the threads.
struct Figures {
    std::vector<double> micros;
    int errors = 0;
    double seconds = 0;
};

void report(benchmark::State& state, Figures& f)
{
    // Sorting in place allows percentiles by index: 400 samples give p50 at index 200 and p99 at
    // index 396. The cap keeps the index inside the list, and no samples yield 0.
    std::sort(f.micros.begin(), f.micros.end());
    const auto at = [&](double q) {
        return f.micros.empty() ? 0.0 : f.micros[std::min(f.micros.size() - 1, size_t(q * f.micros.size()))];
    };
    state.counters["requests"] = static_cast<double>(f.micros.size());
    // The rate divides by wall-clock seconds, not by the sum of the latencies, because the
    // requests of several clients overlap in time.
    state.counters["req_per_s"] = f.seconds > 0 ? f.micros.size() / f.seconds : 0;
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["errors"] = f.errors;
    // A run marked this way is ignored by RatioReporter, so a benchmark with even one failed
    // request has no row in the closing table.
    if (f.errors)
        state.SkipWithError("requests failed");
}

// One game client: session, then its requests one after the other, each waiting for its reply.
void gameClient(int port, const std::string& token, int64_t me, int64_t other, Figures& out, Clock::time_point deadline)
{
    try {
        asio::io_context io;
        asio::ip::tcp::socket socket(io);
        socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port)));
        // Small requests go out at once instead of waiting to be joined with later data, a delay
        // that would otherwise show up in the latency.
        socket.set_option(asio::ip::tcp::no_delay(true));
        // Reads one envelope: four length bytes, high byte first, then exactly that many bytes.
        // asio::read blocks until the buffer is full, so a reply split over several packets still
        // arrives whole. A length of 0 leaves body empty, which is why the session check tests for
        // that first.
        const auto readEnvelope = [&](std::string& body) {
            uint8_t len[4];
            asio::read(socket, asio::buffer(len));
            const uint32_t n = (uint32_t(len[0]) << 24) | (uint32_t(len[1]) << 16) | (uint32_t(len[2]) << 8) | len[3];
            body.resize(n);
            asio::read(socket, asio::buffer(body));
        };
        // The session envelope has to come first and be answered with SessionOk before the client
        // sends any request.
        asio::write(socket, asio::buffer(envelope(EnvelopeKind::Session, token)));
        std::string body;
        readEnvelope(body);
        if (body.empty() || body[0] != static_cast<char>(EnvelopeKind::SessionOk)) {
            ++out.errors;
            return;
        }
        const auto mix = requestMix(me, other);
        // The deadline is tested only between requests, so one already under way is still finished
        // and timed.
        for (int i = 0; i < kRequestsPerClient && Clock::now() < deadline; ++i) {
            const auto start = Clock::now();
            asio::write(socket, asio::buffer(envelope(EnvelopeKind::Request, mix[size_t(i) % mix.size()])));
            readEnvelope(body);
            // The sample is taken before replyResult unpacks the reply, so the client's own
            // checking stays out of the latency.
            out.micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            if (replyResult(body) != 0)
                ++out.errors;
        }
    } catch (const std::exception&) {
        // A failed connect, read or write ends this client and adds a single error, however many
        // requests it still had to send. Nothing may escape, since an exception leaving a thread
        // function terminates the process.
        ++out.errors;
    }
}

void BM_GameLoopback(benchmark::State& state)
{
    auto& s = server();
    const int clients = static_cast<int>(state.range(0));
    const int64_t me = s.app->storage().findAccount(10001)->uid;
    const int64_t other = s.app->storage().findAccount(10002)->uid;
    Figures total;
    for (auto _ : state) {
        // Sized in full before any thread starts, because the threads hold references to the
        // elements and a growing vector would move them.
        std::vector<Figures> perClient(static_cast<size_t>(clients));
        std::vector<std::string> tokens;
        // Clients share the five accounts 10001 to 10005 in turn, and those must exist with this
        // password since the login result is dereferenced. Logging in before the clock starts
        // keeps password hashing out of the figures.
        for (int c = 0; c < clients; ++c)
            tokens.push_back(s.app->accounts().login(10001 + c % 5, kPassword, std::time(nullptr))->token);
        const auto deadline = Clock::now() + kTimeLimit;
        const auto start = Clock::now();
        std::vector<std::thread> threads;
        // Client 1, and each fifth one after it, plays account 10002, which is the account behind
        // other. It is given me instead, so that no client asks for its own data as if it were a
        // friend's: client 6 is 10001 + 1 and gets me.
        for (int c = 0; c < clients; ++c)
            threads.emplace_back(gameClient, s.app->gamePort(), tokens[size_t(c)],
                                 s.app->storage().findAccount(10001 + c % 5)->uid, c % 5 == 1 ? me : other,
                                 std::ref(perClient[size_t(c)]), deadline);
        for (auto& t : threads)
            t.join();
        // Measured until the slowest client is joined, so the rate covers the whole group.
        total.seconds += std::chrono::duration<double>(Clock::now() - start).count();
        for (auto& f : perClient) {
            total.micros.insert(total.micros.end(), f.micros.begin(), f.micros.end());
            total.errors += f.errors;
        }
    }
    report(state, total);
}
BENCHMARK(BM_GameLoopback)->Arg(1)->Arg(16)->Arg(64)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same requests handed to the game service directly: the cost without TCP.
void BM_GameInProcess(benchmark::State& state)
{
    auto& s = server();
    const int64_t me = s.app->storage().findAccount(10001)->uid;
    const int64_t other = s.app->storage().findAccount(10002)->uid;
    const auto mix = requestMix(me, other);
    // The session is filled in by hand with the account and uid, so no login or session envelope
    // is needed here.
    GameSession session{10001, me};
    Figures total;
    for (auto _ : state) {
        const auto start = Clock::now();
        // One thread makes 400 * 16 = 6400 calls, as many as the loopback run with 16 clients may
        // send.
        for (int i = 0; i < kRequestsPerClient * 16; ++i) {
            const auto t0 = Clock::now();
            const auto& frame = mix[size_t(i) % mix.size()];
            auto reply = s.app->game().handleFrame(session, frame.data(), static_cast<uint32_t>(frame.size()));
            total.micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            // handleFrame returns the reply without the envelope's kind byte. Putting one in front
            // gives replyResult the offsets it expects. This check lies outside the latency sample
            // but inside the total seconds, so it lowers req_per_s a little and leaves p50 alone.
            if (!reply || replyResult(std::string(1, static_cast<char>(EnvelopeKind::Reply)) + *reply) != 0)
                ++total.errors;
        }
        total.seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    report(state, total);
}
BENCHMARK(BM_GameInProcess)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each thread has its own client and keeps its connection open, so the cost of connecting is not
// paid again for every request. paths must not be empty, because the index is taken modulo its
// size.
void httpClient(int port, const std::vector<std::string>& paths, Figures& out, Clock::time_point deadline)
{
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    for (int i = 0; i < kRequestsPerClient && Clock::now() < deadline; ++i) {
        const auto start = Clock::now();
        auto res = client.Get(paths[size_t(i) % paths.size()].c_str());
        out.micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        // res is empty when the transfer itself failed. Unlike gameClient, this loop goes on after
        // an error, so every failed request is counted.
        if (!res || res->status != 200)
            ++out.errors;
    }
}

void runHttp(benchmark::State& state, const std::vector<std::string>& paths)
{
    auto& s = server();
    const int clients = static_cast<int>(state.range(0));
    Figures total;
    for (auto _ : state) {
        std::vector<Figures> perClient(static_cast<size_t>(clients));
        const auto deadline = Clock::now() + kTimeLimit;
        const auto start = Clock::now();
        // paths is passed by reference and not copied; that holds because all threads are joined
        // before this function returns.
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c)
            threads.emplace_back(httpClient, s.app->httpPort(), std::cref(paths), std::ref(perClient[size_t(c)]),
                                 deadline);
        for (auto& t : threads)
            t.join();
        total.seconds += std::chrono::duration<double>(Clock::now() - start).count();
        for (auto& f : perClient) {
            total.micros.insert(total.micros.end(), f.micros.begin(), f.micros.end());
            total.errors += f.errors;
        }
    }
    report(state, total);
}

// What the game fetches from the content service: lists, thumbnails, packages, avatars.
void BM_HttpContent(benchmark::State& state)
{
    runHttp(state, {"/lists/material-2.zip", "/content/thumbs/100210004.png", "/content/packages/100210004.zip",
                    "/avatar/10001/10001/100", "/content/thumbs/100220006.png"});
}
BENCHMARK(BM_HttpContent)->Arg(1)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The smallest answer of the same server: the cost of HTTP itself.
void BM_HttpTail(benchmark::State& state) { runHttp(state, {"/cgi/checkTailInfo.php"}); }
BENCHMARK(BM_HttpTail)->Arg(1)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();


// A login with a wrong password for a real account beside one for an account that does not
// exist, with the hashing strength of a real server: the two must take the same time.
void BM_Login(benchmark::State& state)
{
    auto& s = server();
    // A separate service on the same storage, since the shared server was started with cheap
    // hashing. It is static because the function runs once for each argument.
    static AccountService accounts(s.app->storage(), 24, false);
    // The static initialiser adds the account a single time, although the benchmark runs for both
    // the known and the unknown case.
    static const bool once = [] {
        accounts.putAccount(20001, "the-real-password", "bench");
        return true;
    }();
    (void)once;
    const int64_t account = state.range(0) ? 20001 : 99999999;
    Figures total;
    for (auto _ : state) {
        const auto start = Clock::now();
        // Eight samples put p50 at index 4, and p99 at index 7, the slowest login of the run.
        for (int i = 0; i < 8; ++i) {
            const auto t0 = Clock::now();
            // The password is wrong in both cases, so a login that succeeds is the error here.
            if (accounts.login(account, "a-wrong-password", std::time(nullptr)))
                ++total.errors;
            total.micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
        total.seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    report(state, total);
}
BENCHMARK(BM_Login)->ArgName("known")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The resident size of this process (the server runs inside it), in MiB.
double residentMiB()
{
    // The second number in statm is the resident size in pages: 25600 pages of 4096 bytes make 100
    // MiB. If the file cannot be read the result is 0, and main then leaves out the memory row.
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Four clients that send requests for long replies as fast as they can and never read one: the
// server's memory stays bounded (each connection's unread replies are capped, and a connection
// that stays full is closed) rather than growing with what they send.
void BM_NonReadingClients(benchmark::State& state)
{
    auto& s = server();
    const int64_t me = s.app->storage().findAccount(10001)->uid;
    // Fills the account's message list with 100 texts of 200 characters, so that asking for the
    // list brings a long reply to a short request.
    for (int i = 0; i < 100; ++i) {
        Message m;
        m.time = std::time(nullptr) + i;
        m.text = std::string(200, 'x');
        m.fromUid = me;
        m.type = 1;
        s.app->storage().addMessage(me, m);
    }
    C2S_LoadRoleMsg list;
    list.uid = me;
    // Sixty-four requests are joined once and sent with a single write, so the clients spend their
    // time sending and not building frames.
    std::string burst;
    for (int i = 0; i < 64; ++i)
        burst += envelope(EnvelopeKind::Request, frameOf(list, me));
    // Taken after the messages and the burst exist, so their memory is not counted as growth.
    const double before = residentMiB();
    double after = 0;
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::atomic<int> reconnects{0};
        std::vector<std::thread> clients;
        for (int c = 0; c < 4; ++c)
            clients.emplace_back([&] {
                // A client the server closes for not reading comes straight back, as an attacker would.
                while (!stop) {
                    try {
                        asio::io_context io;
                        asio::ip::tcp::socket socket(io);
                        socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"),
                                                               static_cast<uint16_t>(s.app->gamePort())));
                        asio::write(socket, asio::buffer(envelope(
                                                EnvelopeKind::Session,
                                                s.app->accounts().login(10001, kPassword, std::time(nullptr))->token)));
                        // The write blocks while the server accepts no more data and throws once
                        // the connection is closed, which leads to a new login on a new socket.
                        // stop is seen only between writes, so the join below waits for a blocked
                        // write to return.
                        while (!stop)
                            asio::write(socket, asio::buffer(burst));
                    } catch (const std::exception&) {
                        // Counts every exception in a client, from connecting as well as from
                        // writing.
                        ++reconnects;
                    }
                }
            });
        std::this_thread::sleep_for(kNonReadingTime);
        // Read while the clients are still sending. After stop the connections close and their
        // buffers could already be released, so the figure would miss the load.
        after = residentMiB();
        stop = true;
        for (auto& t : clients)
            t.join();
        state.counters["closed_by_server"] = reconnects.load();
    }
    state.counters["rss_before_MiB"] = before;
    state.counters["rss_after_MiB"] = after;
}
BENCHMARK(BM_NonReadingClients)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each run's counters for the closing table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}

    // Stores the counters under the full benchmark name after the normal output. A later run with
    // the same name replaces the earlier values, and failed runs leave no entry.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred)
                for (const auto& [name, counter] : run.counters)
                    figures[run.benchmark_name()][name] = counter.value;
    }

    std::map<std::string, std::map<std::string, double>> figures;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Colour only for a terminal: a log file or a pipe gets the plain table.
    const bool terminal = ::isatty(::fileno(stdout)) != 0;
    RatioReporter reporter(terminal ? benchmark::ConsoleReporter::OO_ColorTabular
                                    : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    struct Pair {
        const char* row;
        const char* peer;
    };
    // These strings must match the generated names exactly, including the suffixes that
    // Iterations(1), UseRealTime() and ArgName add. After a change to a registration, an outdated
    // string here drops its row without any message.
    const Pair pairs[] = {
        {"BM_GameLoopback/1/iterations:1/real_time", "BM_GameInProcess/iterations:1/real_time"},
        {"BM_GameLoopback/16/iterations:1/real_time", "BM_GameInProcess/iterations:1/real_time"},
        {"BM_GameLoopback/64/iterations:1/real_time", "BM_GameInProcess/iterations:1/real_time"},
        {"BM_HttpContent/1/iterations:1/real_time", "BM_HttpTail/1/iterations:1/real_time"},
        {"BM_HttpContent/16/iterations:1/real_time", "BM_HttpTail/16/iterations:1/real_time"},
        {"BM_Login/known:0/iterations:1/real_time", "BM_Login/known:1/iterations:1/real_time"},
    };
    auto& f = reporter.figures;
    std::printf("\n%-44s %12s %10s   %-40s %12s %10s %8s\n", "row", "req/s", "p50 us", "peer", "req/s", "p50 us",
                "p50 x");
    for (const auto& p : pairs) {
        // count comes first because operator[] would insert an empty entry for a benchmark that
        // did not run. The test on the peer's p50 also keeps the division below from using 0.
        if (!f.count(p.row) || !f.count(p.peer) || f[p.peer]["p50_us"] <= 0)
            continue;
        auto& a = f[p.row];
        auto& b = f[p.peer];
        // The last column is the row's p50 over its peer's: 300 us against 20 us prints 15.00x.
        // For the two logins a value near 1 means both cases take the same time.
        std::printf("%-44s %12.0f %10.1f   %-40s %12.0f %10.1f %7.2fx\n", p.row, a["req_per_s"], a["p50_us"], p.peer,
                    b["req_per_s"], b["p50_us"], a["p50_us"] / b["p50_us"]);
    }
    const char* memory = "BM_NonReadingClients/iterations:1/real_time";
    // The peer of this row is the same run's own starting figure, so 120 MiB after 100 MiB prints
    // 1.20x.
    if (f.count(memory) && f[memory]["rss_before_MiB"] > 0)
        std::printf("%-44s %12s %10.1f   %-40s %12s %10.1f %7.2fx\n", "memory, 4 non-reading clients (MiB)", "",
                    f[memory]["rss_after_MiB"], "memory before them (MiB)", "", f[memory]["rss_before_MiB"],
                    f[memory]["rss_after_MiB"] / f[memory]["rss_before_MiB"]);
    benchmark::Shutdown();
    return 0;
}
