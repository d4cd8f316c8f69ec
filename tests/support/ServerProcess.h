// The development server as a real process for tests: free loopback ports, a scratch data
// directory, and stop, freeze (SIGSTOP), thaw and restart as faults.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace lumicot::test {

class ServerProcess {
public:
    static constexpr const char* kDemoPassword = "test-demo-password";

    explicit ServerProcess(std::string dataDirectory, std::vector<std::string> settings = {})
        : dataDirectory_(std::move(dataDirectory)), settings_(std::move(settings))
    {
    }
    ~ServerProcess() { stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Picks a free pair of ports the first time (HTTP, then the game port beside it) and keeps
    // them across restarts; true once the HTTP port accepts connections.
    bool start()
    {
        if (httpPort_ != 0) return launch();
        // Another process may take a picked port before the server binds it: pick again.
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!pickPorts()) return false;
            if (launch()) return true;
            stop();
        }
        httpPort_ = 0;
        return false;
    }

private:
    bool launch()
    {
        std::vector<std::string> arguments = {std::string(LUMICOT_BINARY_DIR) + "/bin/lumicot-server",
                                              "--bind", "127.0.0.1",
                                              "--data-dir", dataDirectory_,
                                              "--http-port", std::to_string(httpPort_),
                                              "--game-port", std::to_string(httpPort_ + 1),
                                              "--demo-password", kDemoPassword,
                                              "--cheap-hashing", "1"};
        arguments.insert(arguments.end(), settings_.begin(), settings_.end());
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        // The ports may already be served by another test's server that picked them a moment
        // earlier: only our own process's start line shows that the ports are ours.
        const size_t started = startLines();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, (dataDirectory_ + ".log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            pid_ = -1;
            return false;
        }
        // A busy machine can take seconds to start a process: wait for as long as it lives and
        // has not said it listens, up to a minute.
        for (int attempt = 0; attempt < 1200; ++attempt) {
            if (startLines() > started && accepts(httpPort_) && accepts(httpPort_ + 1)) return true;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

public:
    // Ends the process (a frozen one too) and waits for it.
    void stop()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    // Both return once the process has really stopped or gone on: a signal is only sent by
    // kill(), and a request made in between would still be served.
    void freeze()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGSTOP);
        int status = 0;
        while (::waitpid(pid_, &status, WUNTRACED) == pid_ && !WIFSTOPPED(status)) {}
    }
    void thaw()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGCONT);
        int status = 0;
        while (::waitpid(pid_, &status, WCONTINUED) == pid_ && !WIFCONTINUED(status)) {}
    }

    int httpPort() const { return httpPort_; }
    int gamePort() const { return httpPort_ + 1; }
    std::string httpBase() const { return "http://127.0.0.1:" + std::to_string(httpPort_); }

private:
    static int boundSocket(int port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    bool pickPorts()
    {
        for (int attempt = 0; attempt < 50; ++attempt) {
            const int first = boundSocket(0);
            if (first < 0) continue;
            sockaddr_in address{};
            socklen_t size = sizeof address;
            ::getsockname(first, reinterpret_cast<sockaddr*>(&address), &size);
            const int port = ntohs(address.sin_port);
            const int second = port < 65534 ? boundSocket(port + 1) : -1;
            ::close(first);
            if (second < 0) continue;
            ::close(second);
            httpPort_ = port;
            return true;
        }
        return false;
    }

    // The server logs one line once it listens on both ports.
    size_t startLines() const
    {
        std::ifstream log(dataDirectory_ + ".log");
        size_t count = 0;
        for (std::string line; std::getline(log, line);)
            if (line.find(" server: game port ") != std::string::npos) ++count;
        return count;
    }

    static bool accepts(int port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return connected;
    }

    std::string dataDirectory_;
    std::vector<std::string> settings_;
    pid_t pid_ = -1;
    int httpPort_ = 0;
};

} // namespace lumicot::test
