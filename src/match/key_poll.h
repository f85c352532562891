#pragma once

namespace tess {

// Keyboard keys that gameplay reads directly, whatever the control scheme (the developer
// keys). The input layer implements it; without one every key reads as up.
class KeyPoll {
public:
    virtual ~KeyPoll() = default;
    // True only in the frame the key went down: holding a key acts once.
    virtual bool GetKeyDown(char key) const = 0;
};

}  // namespace tess
