/*
 * Checks the numbers and lines that the HUD shows. The health bar is first tested alone in a bare
 * engine context, with its sliders and label wired up by hand. The other tests use a running
 * match, change the local character, the settings or the info feed, let frames pass and then read
 * the widgets by name. Screen rectangles have y growing upwards, so a larger y is nearer the top.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "camera_input_hud/hud_health_slider.h"
#include "camera_input_hud/hud_info.h"
#include "front_end/settings.h"
#include "game/game_fixture.h"
#include "game/hud/hud_match_fixture.h"
#include "match/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_driver.h"
#include "platform/ui/ui_service.h"
#include "player/player.h"

namespace tess {
namespace {

// A health bar built in code: the bar, its trailing bar and its label.
struct BarFixture {
    explicit BarFixture(EngineContext& context) {
        GameObject& root = context.CreateObject("HealthBar");
        bar = &root.AddComponent<HealthSlider>();
        // Goes over the addresses of the two members, so each pass creates one slider and stores
        // it in its member. Both start full at 100, and the context owns them.
        for (Slider** slider : {&current, &trail}) {
            *slider = &context.CreateObject("Slider", &root.GetTransform()).AddComponent<Slider>();
            (*slider)->maxValue = 100.0f;
            (*slider)->SetValue(100.0f);
        }
        label = &context.CreateObject("Label", &root.GetTransform()).AddComponent<Text>();
        bar->TheHealthSlider = current;
        bar->DiffSlider = trail;
        bar->TextSlider = label;
    }
    HealthSlider* bar;
    Slider* current = nullptr;
    Slider* trail = nullptr;
    Text* label;
};

// Halves go to the even neighbour: 37.5 lies between 37 and 38 and shows 38, while 36.5 lies
// between 36 and 37 and shows 36. Rounding halves up would give 37 for the latter.
TEST(HealthSliderReadOut, LabelRoundsHalvesToEven) {
    EngineContext context;
    BarFixture f(context);
    const struct {
        float value;
        const char* shown;
    } cases[] = {
        {37.5f, "38/100"}, {36.5f, "36/100"}, {100.0f, "100/100"}, {0.0f, "0/100"},
        {0.5f, "0/100"},   {99.4f, "99/100"}, {-20.0f, "0/100"},  // the bar stops at 0
    };
    for (const auto& c : cases) {
        f.bar->SetValue(c.value);
        context.RunFrames(1);
        EXPECT_EQ(f.label->GetText(), c.shown) << c.value;
    }
    // NaN compares false with both ends of a range, so a plain clamp would let it through to the
    // label.
    f.bar->SetValue(NAN);
    context.RunFrames(1);
    EXPECT_EQ(f.label->GetText(), "0/100");
}

TEST(HealthSliderReadOut, TrailingBarCatchesUpWithinASecond) {
    EngineContext context;
    BarFixture f(context);
    f.bar->SetValue(40.0f);
    context.RunFrames(5);  // 0.1 s: the loss still shows
    // The bar has dropped by 60. After 0.1 s the trailing bar may have covered less than 40 of
    // that, while the main bar is already at its new value.
    EXPECT_GT(f.trail->Value(), 60.0f);
    EXPECT_FLOAT_EQ(f.current->Value(), 40.0f);
    context.RunSeconds(1.0);
    EXPECT_NEAR(f.trail->Value(), 40.0f, 1.0f);
}

using HudInMatch = HudMatch;

TEST_F(HudInMatch, BarsAmmunitionAndPingFollowTheLocalCharacter) {
    Player& local = *game.LocalPlayer();
    local.HealthAmount = 37.5f;
    local.ShieldAmount = 0.0f;
    local._Ammo.ARAmmo = 1234;
    local._Ammo.ShotGunAmmo = 0;
    local._Ammo.RocketAmmo = 5;
    // Long enough for values that move gradually to settle before the labels are read.
    game.RunSeconds(1.0);
    EXPECT_EQ(WidgetText(Context(), "HealthBar/Label"), "38/100");
    EXPECT_EQ(WidgetText(Context(), "ShieldBar/Label"), "0/100");
    EXPECT_EQ(WidgetText(Context(), "ARAmmoText"), "1,234");
    EXPECT_EQ(WidgetText(Context(), "ShotgunAmmoText"), "0");
    EXPECT_EQ(WidgetText(Context(), "RocketAmmoText"), "5");
    // The read-outs are on the HUD canvas and do not take the pointer from the game.
    UiService& ui = *UiOf(Context());
    const std::optional<UiRect> health = ui.ScreenRectOf(*FindWidget(Context(), "HealthBar"));
    ASSERT_TRUE(health.has_value());
    EXPECT_LT(health->x, 100.0f);
    EXPECT_GT(health->y, 600.0f);  // top left
    // The centre of the bar is tested, where a widget that takes the pointer would surely be hit.
    EXPECT_FALSE(ui.IsPointerOverUi(health->Center()));
}

TEST_F(HudInMatch, PingAndFpsShowNumbersOnlyWhenSwitchedOnAndLeaveTheBarsClear) {
    // A read-out that is switched off is not found at all, so null is the expected result and not
    // an empty text.
    EXPECT_EQ(FindWidget(Context(), "PingText"), nullptr) << "off by default";
    EXPECT_EQ(FindWidget(Context(), "FpsText"), nullptr) << "off by default";
    Settings* settings = Context().FindObjectOfType<Settings>(true);
    ASSERT_NE(settings, nullptr);
    settings->ChangePingShow(1);
    settings->ChangeFpsShow(1);
    game.RunSeconds(1.0);
    EXPECT_EQ(WidgetText(Context(), "PingText"), "offline");
    EXPECT_EQ(WidgetText(Context(), "FpsText"), "50") << "the fixed 0.02 s step";

    UiService& ui = *UiOf(Context());
    // A missing widget and one without a rectangle both give an empty result, which the assertion
    // in the loop catches before the rectangles are used.
    const auto rect = [&](std::string_view name) {
        const GameObject* widget = FindWidget(Context(), name);
        return widget ? ui.ScreenRectOf(*widget) : std::nullopt;
    };
    const auto overlap = [](const UiRect& a, const UiRect& b) {
        // The comparisons are strict, so rectangles that only share an edge do not count as
        // overlapping.
        return a.x < b.XMax() && b.x < a.XMax() && a.y < b.YMax() && b.y < a.YMax();
    };
    for (const char* readOut : {"Safe/Ping", "FpsHolder"}) {
        for (const char* bar : {"HealthBar", "ShieldBar", "Ping"}) {
            // Keeps the ping read-out from being compared with itself: "Safe/Ping" ends with
            // "Ping" and is skipped. "FpsHolder" matches none of the names, which leaves five
            // pairs to compare.
            if (std::string_view(readOut).ends_with(bar)) continue;
            SCOPED_TRACE(std::string(readOut) + " over " + bar);
            const std::optional<UiRect> a = rect(readOut), b = rect(bar);
            ASSERT_TRUE(a && b);
            EXPECT_FALSE(overlap(*a, *b));
        }
    }
}

TEST_F(HudInMatch, InfoFeedLinesAppearEscapedAndGoAfterThreeSeconds) {
    GameManager& hub = *game.Hub();
    GameObject* feed = FindWidget(Context(), "InfoFeed");
    ASSERT_NE(feed, nullptr);
    game.RunSeconds(3.5);  // the local character's own "Join" line is gone by now
    EXPECT_EQ(feed->GetTransform().Children().size(), 0u);

    Player& local = *game.LocalPlayer();
    local.TheName = "<color=red>Ann</color>";
    // The three calls cover a name taken from a player, a name passed as text, and a message whose
    // own colour markup must take effect.
    hub.ShowInfo("Join", &local, "");
    hub.ShowInfo("Left", nullptr, "<b>Bob");
    hub.ShowInfo("Kill", nullptr, "Cy <color=#ff0000ff>Shot</color> Di");
    game.RunSeconds(0.1);
    ASSERT_EQ(feed->GetTransform().Children().size(), 3u);
    std::vector<std::string> lines;
    for (const Transform* child : feed->GetTransform().Children()) {
        const Info* info = child->Object().GetComponent<Info>();
        ASSERT_NE(info, nullptr);
        // DisplayedText is what remains after markup is applied, so an escaped name keeps its
        // brackets here while the colour tags around "Shot" are gone.
        lines.push_back(info->InfoText->DisplayedText());
    }
    // Names show exactly as typed; the feed's own markup colours the words.
    EXPECT_EQ(lines, (std::vector<std::string>{"<color=red>Ann</color> Joined", "<b>Bob Left",
                                               "Cy Shot Di"}));
    const Text& join = *feed->GetTransform().Children()[0]->Object().GetComponent<Info>()->InfoText;
    // One run is the name in the default colour and the other the coloured word. If the name's own
    // colour tag took effect, the first run would have a colour.
    ASSERT_EQ(join.Runs().size(), 2u);
    EXPECT_FALSE(join.Runs()[0].hasColor);
    EXPECT_TRUE(join.Runs()[1].hasColor);
    // Stacked downwards from the top of the feed.
    UiService& ui = *UiOf(Context());
    const UiRect first = *ui.ScreenRectOf(feed->GetTransform().Children()[0]->Object());
    const UiRect second = *ui.ScreenRectOf(feed->GetTransform().Children()[1]->Object());
    EXPECT_GT(first.y, second.y);
    // The lines are now 3.1 s old, just past their 3 s.
    game.RunSeconds(3.0);
    EXPECT_EQ(feed->GetTransform().Children().size(), 0u);
    // The hub's own list has to empty along with the widgets, or it would keep entries for lines
    // that are no longer shown.
    EXPECT_TRUE(hub.InfoFeed().empty());
}

}  // namespace
}  // namespace tess
