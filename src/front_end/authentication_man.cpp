/*
 * Signs the player in as an anonymous guest when the scene starts and keeps the login panels in
 * step with the account service. Start points the service at the current server, registers for its
 * callbacks and begins a sign-in if a nickname is stored. Update then polls the pending request
 * for a failure, while success arrives through OnSignedIn. A sign-out is requested by setting the
 * stored SignOut value to 1; Update acts on it once signed in, and OnSignedOut clears it and quits
 * the application.
 */
#include "front_end/authentication_man.h"

#include "front_end/front_end_services.h"
#include "front_end/login_man.h"
#include "front_end/run_server_address.h"
#include "front_end/ui_call_table.h"
#include "platform/core/game_object.h"

namespace tess {

void Authentication_Man::VisitFields(FieldVisitor& v) {
    v.Field("LoginMan", LoginMan);
}

void Authentication_Man::Start() {
    AuthenticationService* auth = AuthenticationOf(Context());
    Prefs* prefs = PrefsOf(Context());
    if (!auth || !prefs) return;
    const ServerAddress server = CurrentServerAddress(Context());
    // The address is set and the callbacks are added before Start begins a sign-in, so the request
    // uses the current server and its outcome reaches the handlers below.
    auth->Configure(server.host, server.port);
    Log& log = Context().GetLog();
    log.Info(std::string(auth->InitializationState()));
    log.Info(std::string("Cached Session Token Exist: ") +
             (auth->SessionTokenExists() ? "true" : "false"));
    log.Info(std::string(auth->Profile()));
    auth->AddCallbacks(*this, LifeToken());

    // A non-zero value skips the sign-in. If the service is still signed in, a value of 1 stays
    // for Update to act on.
    if (prefs->GetInt("SignOut", 0) != 0) {
        // Sign-in state lives on the connection, so a new run is never still signed in: the
        // sign-out of the last run is complete, and this start only skips the sign-in.
        if (!auth->IsSignedIn()) prefs->SetInt("SignOut", 0);
        return;
    }
    log.Info("SignIn");
    if (auth->Profile() == "default" && !prefs->GetString("Nickname", "").empty()) GuestSignIn();
}

void Authentication_Man::Update() {
    if (pendingSignIn_ && pendingSignIn_->done) ReportRequestError();
    const AuthenticationService* auth = AuthenticationOf(Context());
    IsSignedIn = auth && auth->IsSignedIn();
    ShowPanels(IsSignedIn);
    const Prefs* prefs = PrefsOf(Context());
    if (IsSignedIn && prefs && prefs->GetInt("SignOut", 0) == 1) SignOut();
}

void Authentication_Man::ShowPanels(bool signedIn) const {
    const Login_Man* login = LoginMan.Get();
    if (!login) return;
    if (GameObject* panel = login->_LogInPart.Holder.Get()) panel->SetActive(!signedIn);
    if (GameObject* panel = login->_LoggedInPart.Holder.Get()) panel->SetActive(signedIn);
}

void Authentication_Man::GuestSignIn() {
    if (AuthenticationService* auth = AuthenticationOf(Context()))
        pendingSignIn_ = auth->SignInAnonymously();
}

void Authentication_Man::ReportRequestError() {
    // Moving the handle out empties pendingSignIn_, so the outcome is handled once and
    // SignInPending turns false, which lets the boot go on. The caller must have checked that a
    // request is held, because it is dereferenced next.
    const std::shared_ptr<const SignInRequest> request = std::move(pendingSignIn_);
    if (!request->failed) return;
    // Only a failure sets the time; Check_Game counts from it how long the message must stay
    // visible.
    failedAt_ = Context().Time().Time();
    if (Login_Man* login = LoginMan.Get())
        login->DebugMessage(request->errorType + ": " + request->message);
}

void Authentication_Man::SignOut() {
    if (AuthenticationService* auth = AuthenticationOf(Context())) auth->SignOut();
}

void Authentication_Man::OnClickGetPlayerInfo() {
    if (AuthenticationService* auth = AuthenticationOf(Context())) auth->GetPlayerInfo();
}

void Authentication_Man::OnSignedIn() {
    const AuthenticationService* auth = AuthenticationOf(Context());
    const std::string playerId = auth ? auth->PlayerId() : std::string();
    Log& log = Context().GetLog();
    log.Info("PlayedID: " + playerId);
    Prefs* prefs = PrefsOf(Context());
    if (prefs) prefs->SetInt("SignOut", 0);
    log.Info("Sign in anonymously succeeded!");
    Login_Man* login = LoginMan.Get();
    if (login) login->DebugMessage("Sign in anonymously succeeded!");
    const std::string nickname = prefs ? prefs->GetString("Nickname", "") : std::string();
    // With nickname "Ann" and player id "42" the login name is "Ann_42"; without a stored nickname
    // it is "_42".
    if (login) login->UpdateLoginName(nickname + "_" + playerId);
}

void Authentication_Man::OnSignedOut() {
    Context().GetLog().Info("Signed Out!");
    if (Login_Man* login = LoginMan.Get()) login->DebugMessage("Signed Out!");
    if (Prefs* prefs = PrefsOf(Context())) prefs->SetInt("SignOut", 0);
    QuitApplication(Context());
}

void Authentication_Man::OnSignInFailed(int errorCode) {
    Context().GetLog().Error("Sign in anonymously failed with error code: " +
                             std::to_string(errorCode));
}

void Authentication_Man::OnPlayerInfo(const AccountPlayerInfo& info) {
    m_PlayerInfo = info;
    m_ExternalIds.clear();
    // Each type is followed by a space, so "a" and "b" give "a b "; an empty list becomes "None"
    // below.
    for (const std::string& type : info.identityTypes) m_ExternalIds += type + " ";
    if (info.identityTypes.empty()) m_ExternalIds = "None";
}

bool Authentication_Man::OnUiCall(std::string_view method, std::string_view argument,
                                  const UiValue&) {
    static constexpr UiCallEntry<Authentication_Man> kCalls[] = {
        {"GuestSignIn", &Authentication_Man::GuestSignIn},
        {"OnClickGetPlayerInfo", &Authentication_Man::OnClickGetPlayerInfo}};
    return RunUiCall<Authentication_Man>(*this, kCalls, method, argument);
}

}  // namespace tess
