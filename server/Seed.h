// The data a fresh database starts with: demo accounts with roles and rooms, friendships,
// messages, notes, tasks and gift boxes.
#pragma once

#include "server/AccountService.h"
#include "server/ContentLibrary.h"
#include "server/ServerConfig.h"
#include "server/Storage.h"

#include <string>
#include <vector>

namespace server {

struct DemoAccount {
    int64_t number;
    std::string password;
    std::string name;
    bool hasRole;
};

// Seeds an empty database (one without accounts) and returns the demo accounts with their
// passwords; returns nothing when the database already had accounts. Passwords are the
// configured demo password, or generated ones.
std::vector<DemoAccount> seedIfEmpty(Storage& storage, AccountService& accounts, const ContentLibrary& content,
                                     const ServerConfig& config, int64_t now);

// A role made in play: friends with every seeded demo player (both ways), and a note on its
// board from the first of them with the message that tells of it, so there are rooms to visit
// and a board to read. Nothing when the demo players are not there.
void welcomeNewRole(Storage& storage, int64_t uid, int64_t now);

// Writes the demo accounts to a file that only its owner may read.
void writeDemoAccounts(const std::string& path, const std::vector<DemoAccount>& accounts);

} // namespace server
