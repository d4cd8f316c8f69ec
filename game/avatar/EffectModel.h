// The tap-marker animations by name, registered on first use.
#pragma once

#include <map>
#include <string>

class EffectModel {
public:
    struct Files {
        std::string image, index, exportFile;
    };

    static EffectModel* getInstance();
    // Registers the effect's armature files; false for an unknown name or unreadable files.
    bool readyModel(const std::string& name);
    // Effects stay registered: the markers are reused for the whole session.
    void clearModel() {}
    const std::map<std::string, Files>& getEffects() const { return effects_; }

private:
    EffectModel();
    std::map<std::string, Files> effects_;
};
