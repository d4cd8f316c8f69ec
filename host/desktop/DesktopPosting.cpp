// The desktop network's posting jobs on the server's HTTP side: pictures, posts, feedback, the
// update and announcement checks. Each answers through the host bridge on the main thread.
#include "host/desktop/DesktopNetwork.h"

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "host/desktop/DesktopHttpAnswers.h"

namespace host {

using namespace desktop_http;

// Carries out the picture, post, feedback and check requests, one HTTP client per job. A method
// only queues a closure holding its own copies of the arguments; the worker later runs it, waits
// for the reply and hands the outcome to runOnMainThread. Result variables start at their failure
// value and change only once a reply has passed its tests, so a failed request still ends in a
// bridge call. The bridge function is copied into a local first, so the closure sent to the main
// thread holds nothing of this object and can run after it is gone.
void DesktopNetwork::uploadPicture(const std::string& picturePath)
{
    post([this, picturePath] {
        httplib::Client client(settings_.address.host, settings_.address.httpPort);
        configure(client, settings_);
        const std::string picture = readFile(picturePath);
        std::string url;
        // An empty picture sends no request; url then stays empty and the screen gets flag 0.
        if (!picture.empty()) {
            httplib::Headers headers{{"Authorization", "Bearer " + bearerToken()}};
            auto result = client.Post("/cgi/upload", headers, picture, "application/octet-stream");
            rapidjson::Document json;
            // The result has to be tested before its status, as it holds no response when the
            // request itself failed. A reply without a ret number reads as -1 and so counts as a
            // failure.
            if (result && result->status == 200 && readJson(result->body, json) && number(json, "ret", -1) == 0)
                url = text(json, "url");
        }
        auto ups = bridge_.upsResult;
        // The flag follows from the url alone: a reply with ret 0 but an empty url is still
        // reported as 0.
        engine::runOnMainThread([ups, url] { ups(url.empty() ? 0 : 1, url); });
    });
}

// Works in two requests: the picture goes up first, and the url from that reply becomes the
// picture field of the post. Without a picture or a url the post is not sent, and the code stays
// -1.
void DesktopNetwork::publishMood(const std::string& postText, const std::string& picturePath)
{
    post([this, postText, picturePath] {
        httplib::Client client(settings_.address.host, settings_.address.httpPort);
        configure(client, settings_);
        httplib::Headers headers{{"Authorization", "Bearer " + bearerToken()}};
        int code = -1;
        std::string address;
        const std::string picture = readFile(picturePath);
        if (!picture.empty()) {
            auto uploaded = client.Post("/cgi/upload", headers, picture, "application/octet-stream");
            rapidjson::Document json;
            if (uploaded && uploaded->status == 200 && readJson(uploaded->body, json)) address = text(json, "url");
        }
        if (!address.empty()) {
            // The HTTP status is not tested for this reply, so a JSON body sent with an error
            // status still delivers its ret.
            auto posted = client.Post("/cgi/post", headers, httplib::Params{{"text", postText}, {"picture", address}});
            rapidjson::Document json;
            // The server's own codes come through as they are: -5000 for an account whose page
            // is not opened, -211 for a refused word.
            if (posted && readJson(posted->body, json)) code = static_cast<int>(number(json, "ret", -1));
        }
        auto upload = bridge_.uploadResult;
        engine::runOnMainThread([upload, code] { upload(code); });
    });
}

void DesktopNetwork::sendFeedback(const std::string& title, const std::string& body)
{
    post([this, title, body] {
        httplib::Client client(settings_.address.host, settings_.address.httpPort);
        configure(client, settings_);
        httplib::Headers headers{{"Authorization", "Bearer " + bearerToken()}};
        auto result = client.Post("/cgi/feedback", headers, httplib::Params{{"text1", title}, {"text2", body}});
        rapidjson::Document json;
        const int flag = result && result->status == 200 && readJson(result->body, json) && number(json, "ret", -1) == 0;
        auto feedback = bridge_.feedbackResult;
        engine::runOnMainThread([feedback, flag] { feedback(flag); });
    });
}

void DesktopNetwork::checkUpdateInfo()
{
    post([this] {
        httplib::Client client(settings_.address.host, settings_.address.httpPort);
        configure(client, settings_);
        auto result = client.Get("/cgi/updateInfo");
        rapidjson::Document json;
        int code = -2;
        // The declarators initialise from left to right, so status can copy message here, while
        // url stays empty. After a failure the game gets -2 with the same text in both places.
        std::string message = "连接失败，请检查网络状态后重试。", url, status = message;
        if (result && result->status == 200 && readJson(result->body, json)) {
            code = static_cast<int>(number(json, "code", 0));
            message = text(json, "text");
            url = text(json, "url");
            status = text(json, "status");
        }
        // Always answered, so no screen waits for ever on an unreachable server.
        auto update = bridge_.updateResult;
        engine::runOnMainThread([update, code, message, url, status] { update(code, message, url, status); });
    });
}

void DesktopNetwork::checkAnnouceInfo()
{
    post([this] {
        httplib::Client client(settings_.address.host, settings_.address.httpPort);
        configure(client, settings_);
        auto result = client.Get("/cgi/announcement");
        rapidjson::Document json;
        int flag = 0;
        std::string notice;
        // A failed request leaves flag 0 and an empty notice, which the game cannot tell from a
        // server answer of 0 without text.
        if (result && result->status == 200 && readJson(result->body, json)) {
            flag = static_cast<int>(number(json, "flag", 0));
            notice = text(json, "text");
        }
        auto answer = bridge_.noticeResult;
        engine::runOnMainThread([answer, flag, notice] { answer(flag, notice); });
    });
}

} // namespace host
