// Logging the player out and returning to the login scene.
#pragma once

class Account {
public:
    static Account* getInstance();

    // Forgets the own user ID, logs out of the host, and shows the login scene.
    void logoutAndExit();
    // The same without the host-side logout.
    void logoutWithoutNexo();

private:
    Account() = default;
};
