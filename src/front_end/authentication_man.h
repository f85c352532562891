#pragma once

#include <memory>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/network/authentication_service.h"
#include "platform/ui/ui_event.h"

namespace tess {

class Login_Man;

// The anonymous guest sign-in of the boot scene. It runs beside the boot sequence, which
// waits for its outcome; a failure is shown and logged, and the game goes on (offline modes
// need no account, and the lobby keeps trying the room server for the online ones).
class Authentication_Man final : public Behaviour,
                                 public AuthenticationCallbacks,
                                 public UiCallReceiver {
public:
    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    bool OnUiCall(std::string_view method, std::string_view argument,
                  const UiValue& value) override;

    void GuestSignIn();
    // A sign-in was started and its outcome is not shown yet: the boot waits for it.
    bool SignInPending() const { return pendingSignIn_ != nullptr; }
    // The game time the last failure was shown on the status line; negative when none was.
    double SignInFailedAt() const { return failedAt_; }
    void SignOut();
    void OnClickGetPlayerInfo();

    // ---- Account events ----
    void OnSignedIn() override;
    void OnSignedOut() override;
    void OnSignInFailed(int errorCode) override;
    void OnPlayerInfo(const AccountPlayerInfo& info) override;

    Ref<Login_Man> LoginMan;
    AccountPlayerInfo m_PlayerInfo;
    std::string m_ExternalIds;
    bool IsSignedIn = false;

private:
    void ShowPanels(bool signedIn) const;
    void ReportRequestError();

    std::shared_ptr<const SignInRequest> pendingSignIn_;
    double failedAt_ = -1.0;
};

}  // namespace tess
