#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/ui/ui_event.h"

namespace tess {

class Button;
class Dropdown;
class GameManager;
class GameObject;
class InputField;
class ScrollView;
class Slider;
class Text;
class Toggle;

// The settings panel of the lobby and the match scene. Its behaviour lives on an object that
// is always there (only `Holder`, the panel, is opened and closed), so the stored settings
// are applied when the scene starts. Every change is stored at once and applied at once.
class Settings final : public Behaviour, public UiCallReceiver {
public:
    struct SensPart {
        Ref<Slider> SensXSlider;
        Ref<Text> SensXText;
        Ref<Slider> SensYSlider;
        Ref<Text> SensYText;
        Ref<Slider> AimSensXSlider;
        Ref<Text> AimSensXText;
        Ref<Slider> AimSensYSlider;
        Ref<Text> AimSensYText;
        void VisitFields(FieldVisitor& v);
    };

    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    bool OnUiCall(std::string_view method, std::string_view argument,
                  const UiValue& value) override;

    // ---- Sliders and the toggle ----
    void ChangeSoundVolume();
    void ChangeMusicVolume();
    void ToggleVibration();
    void ChangeSensX();
    void ChangeSensY();
    void ChangeAimSensX();
    void ChangeAimSensY();
    // ---- Button rows ----
    void ChangeQuality(int Which);
    void ChangeInputType(int Which);
    void ChangePingShow(int Which);
    void ChangeFpsShow(int Which);
    void ChangeWaterQuality(int Which);
    // ---- Server ----
    void SetServer();
    // The server address field's text ("host" or "host:port"); a malformed one is refused and
    // the field shows the stored address again.
    void SetServerAddress();
    // ---- Panel ----
    void Open();
    void Close();
    void ExitGame();
    void GoToLobby() {}

    Ref<Slider> SoundSlider;
    Ref<Text> SoundText;
    Ref<Slider> MusicSlider;
    Ref<Text> MusicText;
    Ref<Toggle> VibrationToggle;
    std::vector<Ref<Button>> QualityBtns;
    std::vector<Ref<Button>> InputBtns;
    std::vector<Ref<Button>> FpsBtns;
    std::vector<Ref<Button>> WaterBtns;
    std::vector<Ref<Button>> PingBtns;
    SensPart _SensPart;
    Ref<ScrollView> TheScrollBar;
    Ref<GameObject> Holder;
    double ClosedTimestamp = 0.0;
    Ref<GameManager> TheMan;
    Ref<Dropdown> ServerListDropdown;
    Ref<GameObject> FpsHolder;
    Ref<GameObject> PingHolder;
    Ref<InputField> ServerAddressInput;

private:
    void LoadStoredValues();
    void ApplyStoredValues();
    enum class SensAxis { X, Y, AimX, AimY };
    void ChangeSensitivity(SensAxis axis);
    void StoreRow(const std::vector<Ref<Button>>& row, std::string_view key, int Which);
    void ShowServerAddress();
    // Ends the lobby's connection so that its next frame connects anew (with a new region or
    // server); the match keeps its connection.
    void ReconnectLobby();
};

}  // namespace tess
