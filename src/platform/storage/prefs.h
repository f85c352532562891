#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace tess {

class Log;

// The player's persistent preference store: flat keys, each holding one int,
// float or string. Every read and write goes to an in-memory map (game code
// reads keys every frame); Commit() writes what changed since the last commit
// to the SQLite file in one transaction, so a crash loses at most the frame
// that was not committed yet and never leaves a half-written frame behind.
class Prefs {
public:
    // Opens the store at `file`, creating its folders. A file that is not a
    // readable store is reported on `log`, moved aside as "<file>.broken-<n>"
    // and replaced by an empty store; when no file can be used at all the
    // store lives in memory only, so the game still runs. `log` must outlive
    // the store.
    static std::unique_ptr<Prefs> Open(const std::filesystem::path& file, Log& log);
    // A store that is never written to disk.
    static std::unique_ptr<Prefs> InMemory();

    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;
    // Commits what is still pending.
    ~Prefs();

    // A key stored with another type reads as missing.
    int GetInt(std::string_view key, int def) const;
    float GetFloat(std::string_view key, float def) const;
    std::string GetString(std::string_view key, std::string_view def) const;

    // Writing a key replaces its value and its type. Writing the value a key
    // already holds is not a change.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // True when something changed since the last successful commit.
    bool HasPendingChanges() const { return wipe_pending_ || !dirty_.empty(); }
    // Writes every change since the last commit in one transaction; does
    // nothing when there is none. On failure the changes stay pending and the
    // next call tries again. True when everything is stored.
    bool Commit();

private:
    struct Backend;
    struct Loader;
    // std::monostate marks a deleted key whose deletion is not committed yet.
    using Value = std::variant<std::monostate, int, float, std::string>;
    struct Entry {
        Value value;
        bool dirty = false;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const {
            return std::hash<std::string_view>{}(key);
        }
    };
    using Entries = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;
    // Map nodes keep their address when the map grows, so the list of changed
    // keys can point at them instead of copying every key.
    using Node = Entries::value_type;

    Prefs(std::unique_ptr<Backend> backend, Entries entries, Log* log);

    const Value* Find(std::string_view key) const;
    // The node for `key`, created (as deleted) when missing.
    Node& Slot(std::string_view key);
    void MarkDirty(Node& node);
    bool WriteChanges(std::string& error);
    bool WriteNode(const Node& node);
    void MarkCommitted();

    std::unique_ptr<Backend> backend_;  // null: memory only
    Entries entries_;
    std::vector<Node*> dirty_;
    bool wipe_pending_ = false;
    bool commit_failing_ = false;
    Log* log_ = nullptr;  // not owned; null for InMemory()
};

}  // namespace tess
