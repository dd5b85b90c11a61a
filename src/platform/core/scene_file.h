#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace engine {

class Assets;
class Engine;
class GameObject;

// A scene or resource file, read and fully checked. Creating its objects cannot fail:
// every mistake is found before anything is created.
//
//   { "format": 1, "name": "driving",
//     "objects": [
//       { "id": "bus0", "name": "Bus", "tag": "Player", "layer": 0, "active": false,
//         "parent": "buses", "position": [0, 0.5, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//         "components": [ { "type": "BoxCollider", "enabled": true, "size": [2.6, 3.2, 11] } ] } ] }
//
// Placement is local to the parent. "#id" names an object, "#id:Type" a component on it.
struct SceneDocument {
    struct Component {
        const TypeInfo* type = nullptr;
        bool enabled = true;
        const Json* fields = nullptr;  // the component's JSON object
        // Its fields as the checks found them, in the object's key order: the field each key
        // names and the value given for it ("type" and "enabled" are not among them).
        struct Value {
            const FieldInfo* field = nullptr;
            const Json* json = nullptr;
        };
        std::vector<Value> values;
    };
    struct Object {
        std::string id;
        std::string name;
        std::string tag = "Untagged";
        int layer = 0;
        bool active = true;
        int parent = -1;  // index into objects
        Vector3 position{};
        Vector3 rotation{};
        Vector3 scale = Vector3::one();
        std::vector<Component> components;
    };

    std::string file;  // as shown in messages
    std::string name;
    Json json;
    std::vector<Object> objects;
};

// How many objects may be above an object in a scene file's hierarchy: far more than any
// scene needs, few enough that everything walking a hierarchy stays quick and shallow.
inline constexpr std::size_t kMaxParents = 256;

// Reads and checks a scene file. On any problem answers null and appends one line per
// problem to `problems`, each naming the file, the object id, the component and the field.
std::shared_ptr<const SceneDocument> readSceneFile(const std::filesystem::path& path, const std::string& displayName,
                                                   const Registry& registry, const Assets& assets,
                                                   std::vector<std::string>& problems);
std::shared_ptr<const SceneDocument> readSceneText(std::string_view text, const std::string& displayName,
                                                   const Registry& registry, const Assets& assets,
                                                   std::vector<std::string>& problems);

// What tells whether a file changed since it was read: its size and its modification time.
struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time{};
    bool operator==(const FileStamp&) const = default;
};
// The stamp of a regular file; none when it cannot be had.
std::optional<FileStamp> fileStamp(const std::filesystem::path& path);

// Creates the document's objects in the engine's active scene and runs their awake and
// onEnable hooks in file order. Answers the created objects in file order.
std::vector<GameObject*> instantiateDocument(const SceneDocument& doc, Engine& engine);

}  // namespace engine
