#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/core/math.h"

namespace engine {

class Log;

// Assets are shared by name and live as long as anything holds them. They are
// declared in content/assets/*.json; a scene naming an unknown asset is an error.

struct Texture {
    static constexpr const char* kAssetKind = "texture";
    std::string name;
    Color color = Color::white();  // how a front end without images shows it
};

struct Sprite {
    static constexpr const char* kAssetKind = "sprite";
    std::string name;
    Color color = Color::white();
};

struct AudioClip {
    static constexpr const char* kAssetKind = "audio clip";
    std::string name;
    float length = 1.0f;  // seconds
    std::string sound;    // what the desktop front end synthesises: "click", "horn", "engine", ...
};

// A material: its colour, main texture and named properties. Shared materials are
// assets; a renderer may also hold its own copy.
struct Material {
    static constexpr const char* kAssetKind = "material";
    std::string name;
    Color color = Color::white();
    std::shared_ptr<Texture> mainTexture;
    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures;
    std::map<std::string, float, std::less<>> floats;

    // "_Color" and "_MainTex" are the colour and the main texture.
    void setColor(std::string_view property, const Color& c);
    Color getColor(std::string_view property) const;
    void setTexture(std::string_view property, std::shared_ptr<Texture> t);
    std::shared_ptr<Texture> getTexture(std::string_view property) const;
    void setFloat(std::string_view property, float v) { floats[std::string(property)] = v; }
    float getFloat(std::string_view property) const;
    bool hasProperty(std::string_view property) const;
};

// One asset file as read from disk: its name as problems show it, and its text.
struct AssetText {
    std::string name;
    std::string text;
};

class Assets {
public:
    // Reads every content/assets/*.json under `contentDir`; problems are returned one
    // per line, each naming the file.
    std::vector<std::string> loadDirectory(const std::filesystem::path& assetsDir);
    // The same for files already read, in the order given: materials may name textures
    // of any of them.
    std::vector<std::string> loadTexts(const std::vector<AssetText>& files);

    std::shared_ptr<void> find(const std::type_info& type, std::string_view name) const;
    template <class A>
    std::shared_ptr<A> find(std::string_view name) const {
        return std::static_pointer_cast<A>(find(typeid(A), name));
    }
    bool has(const std::type_info& type, std::string_view name) const { return find(type, name) != nullptr; }

    void add(std::shared_ptr<Texture> t) { textures_[t->name] = std::move(t); }
    void add(std::shared_ptr<Sprite> s) { sprites_[s->name] = std::move(s); }
    void add(std::shared_ptr<AudioClip> c) { clips_[c->name] = std::move(c); }
    void add(std::shared_ptr<Material> m) { materials_[m->name] = std::move(m); }

    const std::map<std::string, std::shared_ptr<Material>, std::less<>>& materials() const { return materials_; }
    const std::map<std::string, std::shared_ptr<AudioClip>, std::less<>>& clips() const { return clips_; }
    const std::map<std::string, std::shared_ptr<Texture>, std::less<>>& textures() const { return textures_; }
    const std::map<std::string, std::shared_ptr<Sprite>, std::less<>>& sprites() const { return sprites_; }

private:
    // A material entry with the file it came from, kept until every file's textures are in.
    struct PendingMaterial;
    void readText(const std::string& file, std::string_view text, std::vector<PendingMaterial>& materials,
                  std::vector<std::string>& problems);
    void addMaterials(const std::vector<PendingMaterial>& materials, std::vector<std::string>& problems);

    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites_;
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips_;
    std::map<std::string, std::shared_ptr<Material>, std::less<>> materials_;
};

}  // namespace engine
