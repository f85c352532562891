#pragma once

#include <memory>

#include "platform/core/engine_service.h"
#include "platform/storage/prefs.h"

namespace tess {

// Puts the preference store on the frame loop: what a frame changed is committed at its end.
class PrefsService final : public EngineService {
public:
    explicit PrefsService(std::unique_ptr<Prefs> prefs) : prefs_(std::move(prefs)) {}
    Prefs& Store() { return *prefs_; }
    void EndOfFrame() override {
        if (prefs_->HasPendingChanges()) prefs_->Commit();
    }

private:
    std::unique_ptr<Prefs> prefs_;
};

}  // namespace tess
