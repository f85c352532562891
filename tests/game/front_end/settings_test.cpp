/*
 * Works the settings panel through its widgets and checks that a choice reaches three places: the
 * stored preferences, the label or button that shows it, and the service that acts on it. The
 * panel tests load the lobby, open the panel and then tap, type or move sliders. One test starts a
 * second engine on the same data folder to see the choices applied without opening the panel. The
 * closing tests use the match scene, where stored choices must reach the hub and the exit dialog
 * must lead back to the lobby.
 */
#include "front_end/settings.h"

#include <gtest/gtest.h>

#include "game/front_end/front_end_fixture.h"
#include "match/game_manager.h"
#include "match/water_surface.h"
#include "platform/audio/audio_service.h"
#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/network/network_session.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_driver.h"

namespace tess {
namespace {

class SettingsPanel : public ::testing::Test {
protected:
    // With _FirstStart set the lobby stays open. Without it the lobby would go on into the offline
    // game by itself and the panel would be gone.
    void SetUp() override {
        game.GetPrefs().SetString("TheName", "Alex");
        game.GetPrefs().SetInt("_FirstStart", 1);
    }
    void EnterLobby() {
        ASSERT_TRUE(game.LoadScene("Lobby"));
        game.RunSeconds(0.02);
    }
    // Needs EnterLobby first, as the button belongs to that scene. The short run lets the panel do
    // its opening work before a test touches it.
    void Open() {
        ASSERT_TRUE(game.Tap("SettingsBtn"));
        game.RunSeconds(0.02);
    }
    Settings& Panel() { return *game.Context().FindObjectOfType<Settings>(); }

    FrontEndFixture game;
};

TEST_F(SettingsPanel, AFreshInstallOnAPhoneStoresThePhoneDefaults) {
    // Set before the lobby loads, because the defaults are chosen and stored while the scene
    // starts.
    game.Context().Service<Application>()->SetDevice(DeviceKind::Handheld);
    EnterLobby();
    Prefs& prefs = game.GetPrefs();
    EXPECT_EQ(prefs.GetInt("SettingsFirstStart", 0), 1);
    EXPECT_EQ(prefs.GetInt("InputType", -1), 2);
    EXPECT_EQ(prefs.GetInt("QualityLevel", -1), 1);
    // The stored level and the engine's level are different scales: the stored 1, medium, is level
    // 2 in the engine.
    EXPECT_EQ(game.Context().Service<Application>()->QualityLevel(), 2);
    EXPECT_FLOAT_EQ(prefs.GetFloat("MusicVolume", -1.0f), 0.2f);
    // The region list starts at its first entry and is applied at start.
    EXPECT_EQ(prefs.GetString("regionString", ""), "eu");
    EXPECT_EQ(prefs.GetInt("Ammo1", -1), 3);
}

TEST_F(SettingsPanel, LabelsShowTheSliderValues) {
    EnterLobby();
    Open();
    struct Case {
        const char* slider;
        float value;
        const char* label;
        const char* key;
    };
    const Case cases[] = {{"SensXSlider", 0.35f, "3.50", "SensX"},
                          {"SensYSlider", 1.234f, "12.34", "SensY"},
                          {"AimSensXSlider", 2.0f, "20.00", "AimSensX"},
                          {"AimSensYSlider", 0.05f, "0.50", "AimSensY"},
                          {"SoundSlider", 0.456f, "46", "SoundVolume"},
                          {"MusicSlider", 0.125f, "12", "MusicVolume"},
                          {"MusicSlider", 0.135f, "14", "MusicVolume"}};
    for (const Case& c : cases) {
        Slider* slider = FindWidget(game.Context(), c.slider)->GetComponent<Slider>();
        // Setting the value from code also notifies the panel, so the label and the preference are
        // up to date with no frame run.
        slider->SetValue(c.value);
        // The label's name is built from the slider's by cutting the six letters of "Slider" and
        // adding "Text", so SensXSlider leads to SensXText.
        EXPECT_EQ(
            game.TextOf(std::string(c.slider).substr(0, std::string(c.slider).size() - 6) + "Text"),
            c.label)
            << c.slider << " at " << c.value;
        EXPECT_FLOAT_EQ(game.GetPrefs().GetFloat(c.key, -1.0f), c.value) << c.key;
    }
    // Still the value from the SoundSlider row: the music rows after it must not change the master
    // volume.
    EXPECT_FLOAT_EQ(game.Context().Service<AudioService>()->MasterVolume(), 0.456f);
}

TEST_F(SettingsPanel, ButtonRowsStoreTheChoiceAndMarkIt) {
    EnterLobby();
    Open();
    // Medium comes last on purpose for the checks below, which expect its stored value 1 and its
    // button as the marked one.
    const std::pair<const char*, int> taps[] = {
        {"QualityHigh", 5}, {"QualityLow", 0}, {"QualityMedium", 2}};
    for (const auto& [button, engineLevel] : taps) {
        ASSERT_TRUE(game.Tap(button));
        EXPECT_EQ(game.Context().Service<Application>()->QualityLevel(), engineLevel) << button;
    }
    EXPECT_EQ(game.GetPrefs().GetInt("QualityLevel", -1), 1);
    for (const auto& [button, chosen] :
         {std::pair{"QualityLow", false}, std::pair{"QualityMedium", true},
          std::pair{"QualityHigh", false}}) {
        // The chosen button is marked by being made non-interactable, hence the negation.
        EXPECT_EQ(FindWidget(game.Context(), button)->GetComponent<Button>()->interactable, !chosen)
            << button;
    }
    ASSERT_TRUE(game.Tap("InputTouch"));
    ASSERT_TRUE(game.Tap("WaterDetailed"));
    ASSERT_TRUE(game.Tap("FpsShow"));
    ASSERT_TRUE(game.Tap("VibrationToggle"));
    EXPECT_EQ(game.GetPrefs().GetInt("InputType", -1), 2);
    EXPECT_EQ(game.GetPrefs().GetInt("WaterType", -1), 1);
    EXPECT_EQ(game.GetPrefs().GetInt("ShowFps", -1), 1);
    EXPECT_EQ(game.GetPrefs().GetInt("Vibration", -1), 1);
}

// The option's index and its region code are stored together, with the same pairs that
// RegionForServerIndex gives: 6 is "Auto", 1 is "asia", 4 is "us". Both keys must change on each
// choice or they would disagree.
TEST_F(SettingsPanel, RegionsComeFromTheList) {
    EnterLobby();
    Open();
    for (const auto& [index, code] :
         {std::pair{6, "Auto"}, std::pair{1, "asia"}, std::pair{4, "us"}}) {
        std::string error;
        ASSERT_TRUE(ChooseDropdownOption(game.Context(), "ServerListDropdown", index, &error))
            << error;
        EXPECT_EQ(game.GetPrefs().GetString("regionString", ""), code);
        EXPECT_EQ(game.GetPrefs().GetInt("TheServer", -1), index);
    }
}

TEST_F(SettingsPanel, TheServerAddressIsASettingAndMalformedOnesAreRefused) {
    EnterLobby();
    Open();
    // No address has been stored in this test, so the field shows the default host and port.
    EXPECT_EQ(game.TextOf("ServerAddressInput"), "127.0.0.1:28650");
    // The field already holds the current address, so it is emptied to let the typed text stand
    // alone.
    FindWidget(game.Context(), "ServerAddressInput")->GetComponent<InputField>()->SetText("");
    ASSERT_TRUE(game.Type("ServerAddressInput", "play.example.net:4000", true));
    EXPECT_EQ(game.GetPrefs().GetString("ServerAddress", ""), "play.example.net:4000");
    for (const char* bad : {"no such:host:", "256.256.256.256", "1.2.3:4000"}) {
        SCOPED_TRACE(bad);
        FindWidget(game.Context(), "ServerAddressInput")->GetComponent<InputField>()->SetText("");
        ASSERT_TRUE(game.Type("ServerAddressInput", bad, true));
        // A refused entry leaves the stored address as it was, and the field goes back to showing
        // that address instead of the rejected text.
        EXPECT_EQ(game.GetPrefs().GetString("ServerAddress", ""), "play.example.net:4000");
        EXPECT_EQ(game.TextOf("ServerAddressInput"), "play.example.net:4000");
    }
}

TEST_F(SettingsPanel, TheListOpensAtItsTop) {
    EnterLobby();
    Open();
    ScrollView& list = *Panel().TheScrollBar.Get();
    // Position 0 is the bottom of the list and 1 the top. Shortly after opening the panel
    // overrides this and holds the list at the top.
    list.SetVerticalNormalizedPosition(0.0f);
    game.RunSeconds(0.1);
    EXPECT_FLOAT_EQ(list.VerticalNormalizedPosition(), 1.0f)
        << "held at the top just after opening";
    // By now about half a second has passed since opening, and the hold must have ended, or the
    // player could never scroll down.
    game.RunSeconds(0.4);
    list.SetVerticalNormalizedPosition(0.0f);
    game.RunSeconds(0.1);
    EXPECT_FLOAT_EQ(list.VerticalNormalizedPosition(), 0.0f) << "free to scroll later";
}

TEST_F(SettingsPanel, SettingsSurviveARestartAndApplyAtStart) {
    TempFolder folder("settings");
    {
        // The inner scope destroys this fixture before the second one opens the folder, so the two
        // never share the store. The name and _FirstStart are set again because SetUp wrote them
        // to another fixture's preferences.
        FrontEndFixture first(folder.Path());
        first.GetPrefs().SetString("TheName", "Alex");
        first.GetPrefs().SetInt("_FirstStart", 1);
        ASSERT_TRUE(first.LoadScene("Lobby"));
        first.RunSeconds(0.02);
        ASSERT_TRUE(first.Tap("SettingsBtn"));
        first.RunSeconds(0.02);
        FindWidget(first.Context(), "SoundSlider")->GetComponent<Slider>()->SetValue(0.3f);
        FindWidget(first.Context(), "SensXSlider")->GetComponent<Slider>()->SetValue(0.6f);
        ASSERT_TRUE(first.Tap("QualityLow"));
        ASSERT_TRUE(first.Tap("InputController"));
        ASSERT_TRUE(first.Tap("WaterDetailed"));
        first.RunSeconds(0.02);
    }
    // Declared after the folder, so it is destroyed before the folder is removed. The panel is
    // never opened here: the volume and quality level must be applied by the start alone.
    FrontEndFixture second(folder.Path());
    ASSERT_TRUE(second.LoadScene("Lobby"));
    second.RunSeconds(0.02);
    EXPECT_FLOAT_EQ(second.Context().Service<AudioService>()->MasterVolume(), 0.3f);
    EXPECT_EQ(second.Context().Service<Application>()->QualityLevel(), 0);
    EXPECT_EQ(second.GetPrefs().GetInt("InputType", -1), 1);
    EXPECT_EQ(second.GetPrefs().GetInt("WaterType", -1), 1);
    EXPECT_FLOAT_EQ(second.GetPrefs().GetFloat("SensX", -1.0f), 0.6f);
}

}  // namespace
}  // namespace tess

namespace tess {
namespace {

// The match scene has the panel too: the stored choices reach the hub when the match starts.
TEST(MatchSettings, StoredChoicesApplyToTheHubAtStart) {
    FrontEndFixture game;
    Prefs& prefs = game.GetPrefs();
    // Marks the defaults as already written, so this counts as a later start with the choices
    // below.
    prefs.SetInt("SettingsFirstStart", 1);
    prefs.SetInt("InputType", 1);
    prefs.SetFloat("SensX", 0.5f);
    prefs.SetFloat("AimSensY", 1.5f);
    prefs.SetInt("WaterType", 1);
    prefs.SetString("LobbyType", "SinglePlayer");
    // Offline before the scene loads, so the match can set itself up without a server.
    game.Session().SetOfflineMode(true);
    ASSERT_TRUE(game.LoadScene("Match"));
    ASSERT_TRUE(game.RunUntilMatchSetUp());
    const GameManager& hub = *GameManager::Instance(game.Context());
    EXPECT_EQ(hub._InputType, GameManager::InputType::Controller);
    EXPECT_FLOAT_EQ(hub._Sensitivity.XSens, 0.5f);
    EXPECT_FLOAT_EQ(hub._Sensitivity.YAimSens, 1.5f);
    // SensY was not stored by this test, and the hub still ends up with the default of 1.
    EXPECT_FLOAT_EQ(hub._Sensitivity.YSens, 1.0f);
    const std::vector<WaterSurface*> water = game.Context().FindObjectsOfType<WaterSurface>(true);
    // Stops an empty result from passing, as the loop below would then check nothing.
    ASSERT_FALSE(water.empty()) << "the city has its harbour";
    for (const WaterSurface* body : water) {
        ASSERT_TRUE(body->BeautifulWater);
        EXPECT_TRUE(body->BeautifulWater->ActiveSelf());
    }
    EXPECT_FALSE(game.Shown("SetupCover")) << "the set-up cover lifts once the hub is ready";
    // In the match a region change keeps the connection; the lobby reconnects later.
    ASSERT_TRUE(game.Tap("MenuSettingsBtn"));
    std::string error;
    ASSERT_TRUE(ChooseDropdownOption(game.Context(), "ServerListDropdown", 2, &error)) << error;
    EXPECT_EQ(prefs.GetString("regionString", ""), "au");
    // The region choice was stored, yet the session is still in its room, so changing it during a
    // match does not throw the player out.
    EXPECT_TRUE(game.Session().InRoom());
}

TEST(MatchSettings, TheExitDialogLeavesTheMatchForTheLobbyBehindTheLoadingScreen) {
    FrontEndFixture game;
    game.GetPrefs().SetString("TheName", "Alex");
    // Keeps the lobby waiting when the match is left. As a first start it would go straight into
    // another offline game, and "Click to play" would not appear.
    game.GetPrefs().SetInt("_FirstStart", 1);
    game.GetPrefs().SetString("LobbyType", "SinglePlayer");
    game.Session().SetOfflineMode(true);
    // Puts the session in a room before the match loads, as the lobby does when it starts an
    // offline game.
    game.Session().CreateRoom("SinglePlayer");
    ASSERT_TRUE(game.LoadScene("Match"));
    ASSERT_TRUE(game.RunUntilMatchSetUp());
    ASSERT_TRUE(game.Tap("MenuExitBtn"));
    // The exit button opens a dialog and leaves nothing yet. Leaving starts with DialogOk, which
    // brings up the loading screen before another frame runs.
    EXPECT_EQ(game.TextOf("Header"), "Exit");
    ASSERT_TRUE(game.Tap("DialogOk"));
    EXPECT_TRUE(game.Shown("LoadingScreen"));
    EXPECT_TRUE(game.RunUntilScene("Lobby", 2.0));
    game.RunSeconds(0.1);
    EXPECT_EQ(game.TextOf("DebugText"), "Click to play");
}

}  // namespace
}  // namespace tess
