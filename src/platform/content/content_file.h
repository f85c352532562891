#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace tess {

// One parsed content file, read once and shared by every instantiation of it.
struct ContentFile {
    std::string name;         // resource or scene name ("Vehicles/Cars/Compact")
    std::string displayPath;  // "content/templates/Vehicles/Cars/Compact.json", for messages
    nlohmann::json json;
};

}  // namespace tess
