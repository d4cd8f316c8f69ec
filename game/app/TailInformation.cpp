// Sending and reading the tail-information request.
#include "game/app/TailInformation.h"

#include "engine/formats/JsonDocument.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/UserDefault.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserAccount.h"

#include <rapidjson/document.h>

namespace {

// Asks the web host whether the account has a tail and stores the answer in the account.
// requestTailInformation() builds the URL from the settings and sends the request; its callback
// hands the body to applyTailInformation(), which reads two integers through this helper.
int intMember(const rapidjson::Document& document, const char* name)
{
    if (!document.IsObject()) return 0;
    auto it = document.FindMember(name);
    return (it != document.MemberEnd() && it->value.IsInt()) ? it->value.GetInt() : 0;
}

} // namespace

std::string tailInformationUrl()
{
    std::string host = engine::UserDefault::getInstance()->getStringForKey(kWebHost, kDefaultWebHost);
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host + kTailInformationPath;
}

void applyTailInformation(const std::string& body, UserAccount& account)
{
    rapidjson::Document document;
    if (!engine::json::parseText(document, body)) return;
    account.setHasTail(false);
    int ret = intMember(document, "ret");
    int hasTail = intMember(document, "hasTail");
    // A missing "ret" reads as 0, so {"hasTail":1} sets the flag, while {"ret":1,"hasTail":1}
    // leaves it false.
    if (ret == 0) account.setHasTail(hasTail != 0);
}

bool requestTailInformation()
{
    auto* request = new engine::HttpRequest();
    request->setUrl(tailInformationUrl());
    request->setRequestType(engine::HttpRequest::Type::GET);
    request->setTag(kTailInformationTag);
    request->setResponseCallback([](engine::HttpClient*, engine::HttpResponse* response) {
        const auto& data = response->getResponseData();
        applyTailInformation(std::string(data.begin(), data.end()), *UserAccount::getInstance());
    });
    bool sent = engine::HttpClient::getInstance()->send(request);
    // Gives up the reference that new created, whether or not the client accepted the request.
    request->release();
    return sent;
}
