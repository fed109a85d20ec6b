#pragma once
// Scene files: one JSON file per scene under assets/scenes/, listed by index in
// assets/scenes/index.json, with shared pictures in assets/scenes/pictures.json.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/data/json_file.h"
#include "platform/data/registry.h"
#include "platform/scene/world.h"

namespace plat {

class SceneLibrary : public SceneSource {
public:
    SceneLibrary(std::string scenesDir, const Registry& registry);

    // Reads the scene list; false with a message when it is missing or bad.
    bool open(std::string& error);

    int sceneCount() const override { return static_cast<int>(files_.size()); }
    std::string sceneName(int index) const override;
    int sceneIndex(std::string_view name) const override;
    bool build(World& world, int index, std::string& error) override;

    // Builds a scene from text (tests, tools); `file` names it in messages.
    bool buildFromText(World& world, const std::string& text, const std::string& file, std::string& error);
    // Reads a scene ahead (the one the loading screen will open): every picture it shows,
    // with the scale it is shown at. The next build of that scene uses these very pictures.
    bool prepare(int index, std::vector<std::pair<PicturePtr, float>>& out) override;
    const std::string& fileOf(int index) const { return files_.at(static_cast<size_t>(index)); }

    // The game completes a scene's document before it is built or read ahead (level selection
    // lays out a card per level): `complete` gets a copy of the file's document and answers
    // false with the place in its message when the file does not fit. It runs once for each
    // text of the file: what it made is kept beside the parsed file.
    using Completion = std::function<bool(nlohmann::json& doc, std::string& error)>;
    void setCompletion(std::string sceneName, Completion complete);

    // The process is about to end: the parsed files are left to it whole instead of being
    // freed a node at a time (some milliseconds at the end of a trip). The library stays usable.
    void leaveToProcessEnd();

private:
    using PictureMap = std::map<std::string, PicturePtr, std::less<>>;
    bool loadSharedPictures(std::string& error);
    bool buildText(World& world, const std::string& text, const std::string& file, std::string& error, PictureMap* reuse);
    bool buildDoc(World& world, const nlohmann::json& doc, const std::string& file, std::string& error, PictureMap* reuse);
    bool readScene(int index, std::string& path, std::string& text, std::string& error) const;
    // A scene file's text parsed; a text that has not changed since it was last parsed is not
    // parsed again (the trip comes back to the same scenes over and over).
    const nlohmann::json* parsed(int index, std::string text, const std::string& path, std::string& error);
    // The document a scene is built from: the file's, or its completed copy (kept in `copy`).
    const nlohmann::json* completed(int index, const nlohmann::json* doc, const std::string& path, std::string& error);

    std::string dir_;
    const Registry& registry_;
    std::vector<std::string> files_;
    std::vector<std::string> names_;
    bool sharedLoaded_ = false;
    std::map<std::string, PicturePtr, std::less<>> shared_;
    int preparedIndex_ = -1;
    PictureMap prepared_;
    struct Parsed {
        std::string text;
        nlohmann::json doc;
        // The document as its completion made it, kept until the file changes.
        bool isCompleted = false;
        nlohmann::json completed;
    };
    std::map<int, Parsed> parsed_;
    std::map<std::string, Completion, std::less<>> completions_;
};

// A picture from its JSON definition; throws nothing, fails through the context. `depth`
// counts the groups it sits in.
PicturePtr parsePicture(const nlohmann::json& def, const std::string& name, LoadContext& ctx, int depth = 0);

}  // namespace plat
