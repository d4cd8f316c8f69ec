// Scene switching that every screen shares: back to the root, back to the login scene.
#pragma once

class SceneManager {
public:
    static SceneManager* getInstance();

    // Drops every scene above the bottom of the scene stack.
    void popToRootScene();
    // True when no scene runs at all, or the running scene is the login scene.
    bool isRunningLoginScene();
    // Leaves a new login scene as the only scene, at once; nothing when it already runs.
    void runLoginScene();

private:
    SceneManager() = default;
};
