/*
 * Loads a menu from content files and works it through the UI driver calls: tapping, typing,
 * choosing options and reading texts. What the widgets send ends up as lines in the receiver's
 * list, so a test can compare the whole sequence of calls, or show that refused actions sent none.
 * The last test uses no menu widgets: it places a rect at world and screen points and reads back
 * where it landed.
 */
#include "platform/ui/ui_driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/content/content_library.h"
#include "platform/render/camera.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/ui_event.h"
#include "platform/ui/ui_placement.h"
#include "ui_test_support.h"

namespace tess {
namespace {

// Takes the menu's calls by name.
class MenuReceiver final : public Behaviour, public UiCallReceiver {
public:
    // Builds one line per call: the method, then a non-empty argument, then the value, with
    // strings in quotes and integers bare. "Named" with the text "Alexander " becomes "Named
    // 'Alexander '", where the quotes make the trailing space visible.
    bool OnUiCall(std::string_view method, std::string_view argument,
                  const UiValue& value) override {
        std::string line(method);
        if (!argument.empty()) line += " " + std::string(argument);
        if (const auto* text = std::get_if<std::string>(&value)) line += " '" + *text + "'";
        if (const int* index = std::get_if<int>(&value)) line += " " + std::to_string(*index);
        calls.push_back(line);
        return true;
    }
    std::vector<std::string> calls;
};

class UiDriverTest : public UiFixture {
protected:
    UiDriverTest() : library(std::filesystem::path(__FILE__).parent_path() / "data") {
        // Registered before Instantiate, so that the type name is known when the menu's components
        // are created.
        context.Registry().Register<MenuReceiver>("MenuReceiver");
        std::string error;
        menu = library.Instantiate(context, "Menu", {}, Quaternion::Identity(), nullptr, &error);
        // A constructor cannot use ASSERT, so a failed load only records an error here; the tests
        // that use the menu must check it again before going on.
        EXPECT_NE(menu, nullptr) << error;
    }
    // Dereferences both lookups unchecked, so call it only once the menu is known to have loaded.
    MenuReceiver& Receiver() { return *context.Find("Receiver")->GetComponent<MenuReceiver>(); }

    ContentLibrary library;
    GameObject* menu = nullptr;
};

TEST_F(UiDriverTest, ContentWidgetsAnswerTapsTypingAndChoices) {
    ASSERT_NE(menu, nullptr);
    std::string error;
    EXPECT_TRUE(TapWidget(context, "Play", &error)) << error;
    EXPECT_TRUE(TapWidget(context, "Panel/Play/Label", &error))
        << error;  // the label reaches the button
    EXPECT_TRUE(TypeIntoField(context, "Name", "Alexander the Great", true, &error)) << error;
    EXPECT_EQ(WidgetText(context, "Name"), "Alexander ");  // ten characters
    EXPECT_TRUE(ChooseDropdownOption(context, "Server", 2, &error)) << error;
    EXPECT_EQ(WidgetText(context, "Server"), "asia");
    EXPECT_EQ(WidgetText(context, "Play/Label"), "Play");
    EXPECT_EQ(Receiver().calls, (std::vector<std::string>{"Play SinglePlayer", "Play SinglePlayer",
                                                          "Named 'Alexander '", "Region 2"}));
}

TEST_F(UiDriverTest, CoveredHiddenOrMissingWidgetsAreNotPressed) {
    ASSERT_NE(menu, nullptr);
    GameObject& cover = menu->GetTransform().Find("Panel/Cover")->Object();
    cover.SetActive(true);
    std::string error;
    EXPECT_FALSE(TapWidget(context, "Play", &error));
    EXPECT_EQ(error, "\"Play\" is covered by \"Cover\"");
    // The cover goes away first, so the next refusal can only come from the button being inactive.
    cover.SetActive(false);
    context.Find("Play")->SetActive(false);
    EXPECT_FALSE(TapWidget(context, "Play", &error));
    EXPECT_EQ(error, "no UI object \"Play\" on a live canvas");
    // "Server" is a dropdown, so it takes no typed text.
    EXPECT_FALSE(TypeIntoField(context, "Server", "x", false, &error));
    EXPECT_FALSE(ChooseDropdownOption(context, "Server", 3, &error));
    EXPECT_EQ(error, "\"Server\" has no option 3");
    EXPECT_TRUE(Receiver().calls.empty());
}

TEST_F(UiDriverTest, MarkersFollowWorldPointsInFrontOfTheCamera) {
    GameObject& canvas = MakeCanvas("Overlay");
    GameObject& tag = MakeRect("Tag", canvas, {0, 0}, {80, 20});
    RectTransform& rect = *tag.GetComponent<RectTransform>();
    Camera& camera = context.CreateObject("Camera").AddComponent<Camera>();
    // The point straight ahead falls on camera pixel 320, 180, which doubles to 640, 360 on the
    // 1280 by 720 UI screen.
    camera.pixelSize = {640, 360};  // half the UI's screen: points scale up
    ASSERT_TRUE(PlaceAtWorldPoint(*ui, rect, camera, {0, 0, 10}));
    const UiRect placed = *ui->ScreenRectOf(tag);
    EXPECT_NEAR(placed.x, 0.0f + 640 - 0, 1e-2f);  // pivot (0,0) at the screen centre
    EXPECT_NEAR(placed.y, 360.0f, 1e-2f);
    // Behind the camera the tag keeps its place.
    EXPECT_FALSE(PlaceAtWorldPoint(*ui, rect, camera, {0, 0, -10}));
    EXPECT_EQ(*ui->ScreenRectOf(tag), placed);
    // Any anchors: the pivot lands on the point.
    rect.anchorMin = {0.2f, 0.7f};
    rect.anchorMax = {0.9f, 0.9f};
    rect.pivot = {0.5f, 1.0f};
    // The pivot is now the middle of the top edge. The checks start from the moved rect's own
    // width, because stretched anchors make it differ from sizeDelta.
    ASSERT_TRUE(PlaceAtScreenPoint(*ui, rect, {100, 200}));
    const UiRect moved = *ui->ScreenRectOf(tag);
    EXPECT_NEAR(moved.x + moved.width * 0.5f, 100.0f, 1e-2f);
    EXPECT_NEAR(moved.YMax(), 200.0f, 1e-2f);
    EXPECT_FALSE(PlaceAtScreenPoint(*ui, rect, {NAN, 0}));
}

}  // namespace
}  // namespace tess
