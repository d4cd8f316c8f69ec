// lumicot-server: the development game server.
#include "server/ServerApp.h"
#include "server/ServerLog.h"

#include <sys/stat.h>

#include <cstdio>

// Runs the server from start to stop around a wait for a signal, and exits with 0 after a stop or
// the help text, 2 for a configuration error and 1 for another standard exception.
int main(int argc, char** argv)
{
    // Whatever the server writes (database, pictures, lists) is its user's alone.
    ::umask(077);
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            std::fputs(server::configUsage().c_str(), stdout);
            return 0;
        }
    try {
        server::ServerConfig config = server::parseServerConfig(args);
        server::ServerApp app(config);
        // An exception from start or from the wait skips stop, so only the app's destructor runs
        // then.
        app.start();
        app.waitForSignal();
        app.stop();
    } catch (const server::ConfigError& e) {
        std::fprintf(stderr, "lumicot-server: %s\n%s", e.what(), server::configUsage().c_str());
        return 2;
    } catch (const std::exception& e) {
        server::logLine(std::string("server: ") + e.what());
        return 1;
    }
    return 0;
}
