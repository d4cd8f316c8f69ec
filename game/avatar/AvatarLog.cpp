// The set of avatar content faults already logged.
#include "game/avatar/AvatarLog.h"

#include "engine/base/Log.h"

#include <set>

namespace avatar {
namespace {

std::set<std::string>& reported()
{
    static std::set<std::string> keys;
    return keys;
}

} // namespace

void logFaultOnce(const std::string& key, const std::string& line)
{
    if (!reported().insert(key).second) return;
    engine::log("%s", line.c_str());
}

void resetFaultLog()
{
    reported().clear();
}

} // namespace avatar
