// Single-file downloads for pictures and item packages, announced as events named by their URL.
#pragma once

#include "engine/base/Ref.h"
#include "game/catalogue/DownloadInfo.h"

#include <set>
#include <string>

namespace engine {
class HttpClient;
class HttpResponse;
} // namespace engine

class FileDownload : public engine::Ref {
public:
    static FileDownload* getInstance();
    static void destroyInstance();

    bool isDownloading(const std::string& url) const { return inFlight_.count(url) != 0; }
    // A picture into its cached file. Returns the event name to listen to (the URL), or ""
    // when the URL is empty.
    std::string downloadFile(const DownloadInfo& info);
    // A catalogue file (thumbnail or package) for the entry named by the info's tag.
    std::string downloadResFile(const DownloadInfo& info);
    // Posts the custom event `name` with `info` as user data, valid during the dispatch only.
    static void notify(const std::string& name, DownloadInfo& info);

    void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);
    void onResHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);

private:
    FileDownload() = default;
    std::string send(const DownloadInfo& info, bool resource);
    // Writes the body to `path` and checks that it loads as a picture; a bad file is removed.
    static bool storePicture(engine::HttpResponse* response, const std::string& path);

    std::set<std::string> inFlight_;
};
