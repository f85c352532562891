#include "platform/content/json_record.h"

#include <algorithm>

namespace tess {

namespace {

// Follows the keys and list positions of a parse, to say where it stopped: the library's
// own message for a number it cannot hold (1e400) names neither the field nor the line.
class WhereParseStopped final : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(false); }
    bool key(string_t& name) override {
        path_.back().key = name;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception&) override {
        position_ = position;
        token_ = token;
        return false;
    }

    std::size_t Position() const { return position_; }
    const std::string& Token() const { return token_; }
    // "components[0].Speed"; empty at the top level.
    std::string Field() const {
        std::string field;
        for (const Step& step : path_) {
            if (step.list) {
                field += "[" + std::to_string(step.index) + "]";
            } else {
                field += (field.empty() ? "" : ".") + step.key;
            }
        }
        return field;
    }

private:
    struct Step {
        bool list = false;
        std::size_t index = 0;
        std::string key;
    };

    bool Value() {
        if (!path_.empty() && path_.back().list) ++path_.back().index;
        return true;
    }
    bool Open(bool list) {
        path_.push_back({list, 0, {}});
        return true;
    }
    bool Close() {
        path_.pop_back();
        return Value();
    }

    std::vector<Step> path_;
    std::size_t position_ = 0;
    std::string token_;
};

// Line and column (from 1) of the byte at `offset`.
std::string LineAndColumn(std::string_view text, std::size_t offset) {
    const std::string_view before = text.substr(0, std::min(offset, text.size()));
    const std::size_t lastBreak = before.rfind('\n');
    const auto line = std::count(before.begin(), before.end(), '\n') + 1;
    const std::size_t column =
        lastBreak == std::string_view::npos ? before.size() : before.size() - lastBreak - 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column + 1);
}

std::string DescribeNumberOverflow(std::string_view text) {
    WhereParseStopped where;
    nlohmann::json::sax_parse(text.begin(), text.end(), &where);
    const std::string field = where.Field();
    const std::string& token = where.Token();
    const std::size_t start =
        where.Position() >= token.size() ? where.Position() - token.size() : 0;
    const std::string shown = token.size() > 40 ? token.substr(0, 40) + "..." : token;
    return (field.empty() ? std::string() : "field \"" + field + "\": ") + "number " + shown +
           " is out of range (" + LineAndColumn(text, start) + ")";
}

}  // namespace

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
    } catch (const nlohmann::json::out_of_range& e) {
        // Well-formed text the library cannot hold: a number beyond a double's range.
        constexpr int kNumberOverflow = 406;
        error = e.id == kNumberOverflow ? DescribeNumberOverflow(text)
                                        : std::string("unreadable JSON: ") + e.what();
    } catch (const nlohmann::json::exception& e) {
        error = std::string("unreadable JSON: ") + e.what();
    }
    return false;
}

}  // namespace tess
