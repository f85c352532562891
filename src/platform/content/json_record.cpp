#include "platform/content/json_record.h"

namespace tess {

bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error) {
    try {
        out = nlohmann::json::parse(text.begin(), text.end());
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // The library's text starts with its own error code ("[json.exception.parse_error.101]
        // parse error at line 3, column 5: ..."); keep the readable part.
        std::string what = e.what();
        const std::size_t start = what.find("parse error");
        error = "malformed JSON: " + (start == std::string::npos ? what : what.substr(start));
        return false;
    }
}

}  // namespace tess
