/*
 * Connects the settings panel's widgets with the stored preferences and the running game. Start
 * fills in missing defaults, loads stored values into the widgets, then runs the same Change
 * methods that the widgets call, so startup and a user's change share one path. Most of those
 * methods read their widget, store the value and update a label or the game. Server changes may
 * also drop the lobby connection. Work that needs a GameManager is skipped when Start has found
 * none.
 */
#include "front_end/settings.h"

#include "front_end/front_end_services.h"
#include "front_end/region_list.h"
#include "front_end/server_address.h"
#include "front_end/settings_defaults.h"
#include "front_end/ui_call_table.h"
#include "match/game_manager.h"
#include "match/water_surface.h"
#include "platform/audio/audio_service.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace tess {

namespace {

// Entries of the engine's quality list behind the three choices.
constexpr int kEngineQualityLevels[] = {0, 2, 5};
// How long after opening the panel its list is held scrolled to the top.
constexpr double kScrollHoldSeconds = 0.3;

// Ties one sensitivity slider to its label, its preference key and the GameManager member it sets.
// The pointers refer to members of the Settings object, so a binding is only for use during a
// call.
struct SensBinding {
    const Ref<Slider>* slider;
    const Ref<Text>* label;
    const char* key;
    float GameManager::Sensitivity::*field;
};

}  // namespace

void Settings::SensPart::VisitFields(FieldVisitor& v) {
    v.Field("SensXSlider", SensXSlider);
    v.Field("SensXText", SensXText);
    v.Field("SensYSlider", SensYSlider);
    v.Field("SensYText", SensYText);
    v.Field("AimSensXSlider", AimSensXSlider);
    v.Field("AimSensXText", AimSensXText);
    v.Field("AimSensYSlider", AimSensYSlider);
    v.Field("AimSensYText", AimSensYText);
}

// ClosedTimestamp and TheMan are not listed, because Update and Start work them out at run time.
void Settings::VisitFields(FieldVisitor& v) {
    v.Field("SoundSlider", SoundSlider);
    v.Field("SoundText", SoundText);
    v.Field("MusicSlider", MusicSlider);
    v.Field("MusicText", MusicText);
    v.Field("VibrationToggle", VibrationToggle);
    v.Field("QualityBtns", QualityBtns);
    v.Field("InputBtns", InputBtns);
    v.Field("FpsBtns", FpsBtns);
    v.Field("WaterBtns", WaterBtns);
    v.Field("PingBtns", PingBtns);
    v.Field("_SensPart", _SensPart);
    v.Field("TheScrollBar", TheScrollBar);
    v.Field("Holder", Holder);
    v.Field("ServerListDropdown", ServerListDropdown);
    v.Field("FpsHolder", FpsHolder);
    v.Field("PingHolder", PingHolder);
    v.Field("ServerAddressInput", ServerAddressInput);
}

void Settings::Start() {
    if (GameObject* controller = Context().FindWithTag("GameController"))
        TheMan = controller->GetComponent<GameManager>();
    Prefs* prefs = PrefsOf(Context());
    if (!prefs) return;
    // The order of these steps matters. Defaults must exist before they are read, and the widgets
    // must hold the stored values before ApplyStoredValues, whose slider and server methods read
    // the widgets and write the result back. Applying first would overwrite the preferences with
    // the widgets' initial values.
    EnsureSettingsDefaults(*prefs, DeviceOf(Context()));
    LoadStoredValues();
    ApplyStoredValues();
    ShowServerAddress();
}

void Settings::LoadStoredValues() {
    // Start has already checked that preferences exist; calling this method without them would
    // dereference null.
    const Prefs& prefs = *PrefsOf(Context());
    const std::pair<const Ref<Slider>*, const char*> sliders[] = {
        {&SoundSlider, "SoundVolume"},           {&MusicSlider, "MusicVolume"},
        {&_SensPart.SensXSlider, "SensX"},       {&_SensPart.SensYSlider, "SensY"},
        {&_SensPart.AimSensXSlider, "AimSensX"}, {&_SensPart.AimSensYSlider, "AimSensY"}};
    for (const auto& [slider, key] : sliders) {
        // Setting without notice keeps the change handlers from running while other widgets are
        // still unloaded. If the key is missing, the slider keeps its present value.
        if (Slider* s = slider->Get()) s->SetValueWithoutNotify(prefs.GetFloat(key, s->Value()));
    }
    // The stored number is inverted: 0 means vibration on and 1 means off. A missing key therefore
    // reads as on.
    if (Toggle* vibration = VibrationToggle.Get())
        vibration->SetIsOnWithoutNotify(prefs.GetInt("Vibration", 0) == 0);
    ToggleVibration();
}

// Needs preferences to exist, like LoadStoredValues. The button rows take their choice as an
// argument, while the sliders and the server list are read from their widgets.
void Settings::ApplyStoredValues() {
    const Prefs& prefs = *PrefsOf(Context());
    ChangeQuality(prefs.GetInt("QualityLevel", 1));
    ChangeInputType(prefs.GetInt("InputType", 0));
    ChangePingShow(prefs.GetInt("ShowPing", 0));
    ChangeFpsShow(prefs.GetInt("ShowFps", 0));
    ChangeSoundVolume();
    // The music label too, so that it matches its slider from the start.
    ChangeMusicVolume();
    ChangeAimSensX();
    ChangeAimSensY();
    ChangeSensX();
    ChangeSensY();
    // The dropdown must be set before SetServer, which takes the index from it and stores that
    // index again.
    if (Dropdown* servers = ServerListDropdown.Get())
        servers->SetValueWithoutNotify(prefs.GetInt("TheServer", 0));
    SetServer();
    ChangeWaterQuality(prefs.GetInt("WaterType", 0));
}

void Settings::Update() {
    const double now = Context().Time().Time();
    const GameObject* panel = Holder.Get();
    if (!panel || !panel->ActiveInHierarchy()) {
        // While the panel is closed, the deadline moves along with the clock. If the last closed
        // frame was at 10.0 s, the list is held at the top until 10.3 s, and after that the user
        // can scroll freely.
        ClosedTimestamp = now + kScrollHoldSeconds;
        return;
    }
    if (now < ClosedTimestamp) {
        if (ScrollView* list = TheScrollBar.Get()) list->SetVerticalNormalizedPosition(1.0f);
    }
}

// ---- Sliders -----------------------------------------------------------------------------

void Settings::ChangeSoundVolume() {
    const Slider* slider = SoundSlider.Get();
    Prefs* prefs = PrefsOf(Context());
    if (!slider || !prefs) return;
    const float value = slider->Value();
    prefs->SetFloat("SoundVolume", value);
    // The label shows a percentage, so a slider value of 0.75 reads as 75, while the stored value
    // and the master volume stay at 0.75.
    if (Text* label = SoundText.Get()) label->SetText(FormatN0(value * 100.0));
    if (AudioService* audio = AudioOf(Context())) audio->SetMasterVolume(value);
}

void Settings::ChangeMusicVolume() {
    const Slider* slider = MusicSlider.Get();
    Prefs* prefs = PrefsOf(Context());
    if (!slider || !prefs) return;
    const float value = slider->Value();
    prefs->SetFloat("MusicVolume", value);
    if (Text* label = MusicText.Get()) label->SetText(FormatN0(value * 100.0));
}

void Settings::ToggleVibration() {
    const Toggle* toggle = VibrationToggle.Get();
    Prefs* prefs = PrefsOf(Context());
    // Uses the same inversion as LoadStoredValues: on is stored as 0, off as 1. Change both
    // together.
    if (toggle && prefs) prefs->SetInt("Vibration", toggle->IsOn() ? 0 : 1);
}

// Does the work for all four sensitivity sliders; the public methods below only choose the axis,
// since UI calls reach them by name.
void Settings::ChangeSensitivity(SensAxis axis) {
    const SensBinding bindings[] = {
        {&_SensPart.SensXSlider, &_SensPart.SensXText, "SensX", &GameManager::Sensitivity::XSens},
        {&_SensPart.SensYSlider, &_SensPart.SensYText, "SensY", &GameManager::Sensitivity::YSens},
        {&_SensPart.AimSensXSlider, &_SensPart.AimSensXText, "AimSensX",
         &GameManager::Sensitivity::XAimSens},
        {&_SensPart.AimSensYSlider, &_SensPart.AimSensYText, "AimSensY",
         &GameManager::Sensitivity::YAimSens}};
    // The axis is used as an index, so the table's rows must stay in the order of SensAxis: X, Y,
    // AimX, AimY.
    const SensBinding& binding = bindings[static_cast<int>(axis)];
    const Slider* slider = binding.slider->Get();
    Prefs* prefs = PrefsOf(Context());
    if (!slider || !prefs) return;
    const float value = slider->Value();
    prefs->SetFloat(binding.key, value);
    // Only the label is scaled by ten: a slider value of 0.25 reads as 2.50, but 0.25 is what is
    // stored and handed to the GameManager.
    if (Text* label = binding.label->Get()) label->SetText(FormatFixed(value * 10.0, 2));
    if (GameManager* hub = TheMan.Get()) hub->_Sensitivity.*binding.field = value;
}

void Settings::ChangeSensX() {
    ChangeSensitivity(SensAxis::X);
}
void Settings::ChangeSensY() {
    ChangeSensitivity(SensAxis::Y);
}
void Settings::ChangeAimSensX() {
    ChangeSensitivity(SensAxis::AimX);
}
void Settings::ChangeAimSensY() {
    ChangeSensitivity(SensAxis::AimY);
}

// ---- Button rows -------------------------------------------------------------------------

void Settings::StoreRow(const std::vector<Ref<Button>>& row, std::string_view key, int Which) {
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (Button* button = row[i].Get()) button->interactable = static_cast<int>(i) != Which;
    }
    if (Prefs* prefs = PrefsOf(Context())) prefs->SetInt(key, Which);
}

void Settings::ChangeQuality(int Which) {
    StoreRow(QualityBtns, "QualityLevel", Which);
    // Keeps the index within the three-entry table below, where choice 1, for example, selects
    // engine level 2.
    if (Which < 0 || Which > 2) return;
    if (Application* app = ApplicationOf(Context()))
        app->SetQualityLevel(kEngineQualityLevels[Which]);
}

void Settings::ChangeInputType(int Which) {
    StoreRow(InputBtns, "InputType", Which);
    // Only 0 to 2 are converted to an InputType. Without a GameManager the choice is just stored,
    // and Start applies it in a scene that has one.
    if (Which < 0 || Which > 2) return;
    if (GameManager* hub = TheMan.Get())
        hub->ChangeInput(static_cast<GameManager::InputType>(Which));
}

void Settings::ChangePingShow(int Which) {
    StoreRow(PingBtns, "ShowPing", Which);
    // Choice 0 hides the display and any other number shows it; ChangeFpsShow follows the same
    // rule.
    if (GameObject* holder = PingHolder.Get()) holder->SetActive(Which != 0);
}

void Settings::ChangeFpsShow(int Which) {
    StoreRow(FpsBtns, "ShowFps", Which);
    if (GameObject* holder = FpsHolder.Get()) holder->SetActive(Which != 0);
}

void Settings::ChangeWaterQuality(int Which) {
    StoreRow(WaterBtns, "WaterType", Which);
    // Reaches only the surfaces found at this moment, so one created later does not get the choice
    // from here.
    for (WaterSurface* water : Context().FindObjectsOfType<WaterSurface>(true)) water->Apply(Which);
}

// ---- Server ------------------------------------------------------------------------------

void Settings::SetServer() {
    const Dropdown* servers = ServerListDropdown.Get();
    Prefs* prefs = PrefsOf(Context());
    if (!servers || !prefs) return;
    const int index = servers->Value();
    const std::string region = RegionForServerIndex(index);
    Context().GetLog().Info(region);
    // The comparison must come before the write, which replaces the old region. An index outside
    // the list gives an empty region, and that is stored too.
    const bool changed = prefs->GetString("regionString", "") != region;
    prefs->SetString("regionString", region);
    prefs->SetInt("TheServer", index);
    // A connection in the region already stored is kept: opening the panel must not drop it.
    if (changed) ReconnectLobby();
}

void Settings::ShowServerAddress() {
    const Prefs* prefs = PrefsOf(Context());
    if (InputField* field = ServerAddressInput.Get(); field && prefs)
        field->SetTextWithoutNotify(FormatServerAddress(ReadServerAddress(*prefs)));
}

void Settings::SetServerAddress() {
    const InputField* field = ServerAddressInput.Get();
    Prefs* prefs = PrefsOf(Context());
    if (!field || !prefs) return;
    // Read before storing, so that the old and new addresses can be compared. Parsed addresses are
    // compared rather than text, so typing the default port after an unchanged host does not cause
    // a reconnect.
    const ServerAddress before = ReadServerAddress(*prefs);
    if (StoreServerAddress(*prefs, field->GetText()) && ReadServerAddress(*prefs) != before)
        ReconnectLobby();
    // Runs after success and failure alike: an accepted address appears in its full "host:port"
    // form, and a refused one is replaced by the stored address.
    ShowServerAddress();
}

void Settings::ReconnectLobby() {
    // A GameManager marks the match, where the connection must survive. Start therefore has to
    // look it up before it applies the stored server choice, which can lead here.
    if (TheMan.Get()) return;
    NetworkSession* session = SessionOf(Context());
    if (session && session->IsConnected()) session->Disconnect();
}

// ---- Panel -------------------------------------------------------------------------------

void Settings::Open() {
    if (GameObject* panel = Holder.Get()) panel->SetActive(true);
}

void Settings::Close() {
    // Hides only the panel. This behaviour keeps running, and Update uses the closed frames to
    // prepare the next scroll to the top. There is nothing to save here, since the Change methods
    // store values as they are made.
    if (GameObject* panel = Holder.Get()) panel->SetActive(false);
}

void Settings::ExitGame() {
    QuitApplication(Context());
}

bool Settings::OnUiCall(std::string_view method, std::string_view argument, const UiValue&) {
    // These strings are the names UI events send, so renaming a method must not change its string
    // unless the callers change too. The table holds both methods without parameters and methods
    // taking an int, the index of the pressed button in its row.
    static constexpr UiCallEntry<Settings> kCalls[] = {
        {"ChangeSoundVolume", &Settings::ChangeSoundVolume},
        {"ChangeMusicVolume", &Settings::ChangeMusicVolume},
        {"ToggleVibration", &Settings::ToggleVibration},
        {"ChangeSensX", &Settings::ChangeSensX},
        {"ChangeSensY", &Settings::ChangeSensY},
        {"ChangeAimSensX", &Settings::ChangeAimSensX},
        {"ChangeAimSensY", &Settings::ChangeAimSensY},
        {"ChangeQuality", &Settings::ChangeQuality},
        {"ChangeInputType", &Settings::ChangeInputType},
        {"ChangePingShow", &Settings::ChangePingShow},
        {"ChangeFpsShow", &Settings::ChangeFpsShow},
        {"ChangeWaterQuality", &Settings::ChangeWaterQuality},
        {"SetServer", &Settings::SetServer},
        {"SetServerAddress", &Settings::SetServerAddress},
        {"Open", &Settings::Open},
        {"Close", &Settings::Close},
        {"ExitGame", &Settings::ExitGame},
        {"GoToLobby", &Settings::GoToLobby}};
    return RunUiCall<Settings>(*this, kCalls, method, argument);
}

}  // namespace tess
