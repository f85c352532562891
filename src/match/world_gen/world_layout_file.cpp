/*
 * Turns a layout reference from a scene file into parsed JSON, checking the name's form before
 * touching the disk and reporting each refusal with the reference in front.
 */
#include "match/world_gen/world_layout_file.h"

#include <system_error>

#include "platform/content/content_library.h"
#include "platform/core/file_read.h"

namespace tess {

bool ReadWorldLayout(const std::filesystem::path& contentRoot, std::string_view reference,
                     nlohmann::json& out, std::string& error) {
    constexpr std::string_view kFolder = "worlds/";
    constexpr std::string_view kSuffix = ".json";
    const auto refuse = [&](std::string_view why) {
        error = "layout \"" + std::string(reference) + "\": " + std::string(why);
        return false;
    };
    // The two fixed parts take 12 characters, so "worlds/.json" is refused and "worlds/A.json"
    // leaves the name "A". The length test also keeps the subtraction below from wrapping around.
    if (reference.size() <= kFolder.size() + kSuffix.size() || !reference.starts_with(kFolder) ||
        !reference.ends_with(kSuffix)) {
        return refuse("expected \"worlds/<Name>.json\"");
    }
    const std::string_view name =
        reference.substr(kFolder.size(), reference.size() - kFolder.size() - kSuffix.size());
    std::string why;
    if (name.find('/') != std::string_view::npos || !ContentLibrary::CheckName(name, &why)) {
        // `why` is still empty when the slash test failed, because CheckName was then not called.
        return refuse(why.empty() ? "expected a plain file name" : why);
    }
    const std::filesystem::path path = contentRoot / "worlds" / (std::string(name) + ".json");
    std::error_code ec;
    // With the error code, a failed lookup reads as "not found" instead of throwing.
    if (!std::filesystem::exists(path, ec)) return refuse("not found");
    std::string text;
    if (!ReadRegularFileBounded(path, kDefaultFileReadLimit, text, why)) return refuse(why);
    if (!ParseJsonText(text, out, why)) return refuse(why);
    return true;
}

}  // namespace tess
