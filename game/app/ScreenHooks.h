// The screens of higher folders that lower screens open, reached through named factories.
#pragma once

#include <cstdint>
#include <functional>

class Character;

namespace engine {
class Node;
class Scene;
} // namespace engine

// Each entry returns the new scene or node, or null when its owner has not joined the game
// yet (then one log line says which screen is missing). The folder that owns a screen installs
// its entry at start-up; the caller pushes, replaces or adds what it gets.
struct ScreenHooks {
    // Role creation for a player without a role (the own game user ID, the account number).
    std::function<engine::Scene*(int64_t uid, int64_t uin)> createRoleCreation;
    // Pushed over the home room.
    std::function<engine::Scene*()> createCloset;
    // The decoration editor, with its inventory panel already open or not.
    std::function<engine::Scene*(bool openWithInventory)> createDecorationEditor;
    // Panels added to the home room; `onClose` runs once when the panel goes away.
    std::function<engine::Node*(std::function<void()> onClose)> createCheckIn;
    std::function<engine::Node*(std::function<void()> onClose)> createSettings;
    // The room share panel over the editor, its pictures taken from `roomLayer` (lent and given back).
    std::function<engine::Node*(engine::Node* roomLayer)> createRoomSharePanel;
    // The note-writing screen over a friend's guestbook; `onClose` runs when it closes after a
    // note was posted or when the player goes back.
    std::function<engine::Node*(std::function<void()> onClose)> createNoteWriting;
    // The outfit share panel with `preview` posed in it, added over the screen that saved the
    // outfit; its back and its successful send pop that screen.
    std::function<engine::Node*(Character* preview)> createRoleSharePanel;
    // Opens the product's update page the version check named (the too-old item dialogs).
    std::function<void()> openUpdatePage;
};

// The process-wide hooks, filled with the defaults on first use.
ScreenHooks& screenHooks();
// Puts every hook back to its default (tests).
void resetScreenHooks();
