#pragma once

#include "match/key_poll.h"

namespace tess {

class InputService;

// The developer keys read from the keyboard: a letter (either case) or a top-row digit.
class InputKeyPoll final : public KeyPoll {
public:
    explicit InputKeyPoll(const InputService& input) : input_(input) {}
    bool GetKeyDown(char key) const override;

private:
    const InputService& input_;
};

}  // namespace tess
