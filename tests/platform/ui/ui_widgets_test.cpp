/*
 * Exercises the widgets by calling them and the UI service directly, with no input service and no
 * frames run. Tests place widgets by anchor, size and offset on the 1280x720 canvas, then send
 * pointer events at coordinates worked out from that placement, with y growing upwards. Listeners
 * write to local variables, which are compared with the expected calls, and the drawing tests read
 * the draw list instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/joystick.h"
#include "platform/ui/pointer_trigger.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_image.h"
#include "ui_test_support.h"

namespace tess {
namespace {

// Answers buttons by method name, recording the calls.
class Receiver final : public Behaviour, public UiCallReceiver {
public:
    // Returning false says the method is not known here, which makes the caller log the call as
    // having no receiver.
    bool OnUiCall(std::string_view method, std::string_view argument,
                  const UiValue& value) override {
        if (method != "ButtonPressed" && method != "SetVolume") return false;
        calls.push_back(std::string(method) + ":" + std::string(argument));
        // Other value types leave lastFloat alone, so a plain button call doesn't disturb it.
        if (const float* f = std::get_if<float>(&value)) lastFloat = *f;
        return true;
    }
    std::vector<std::string> calls;
    float lastFloat = -1.0f;
};

class UiWidgetTest : public UiFixture {
protected:
    UiWidgetTest() : canvas(MakeCanvas("Canvas")) {}
    GameObject& canvas;
};

TEST_F(UiWidgetTest, ButtonClicksOnlyWhenReleasedOverIt) {
    Button& button = Make<Button>("Play", canvas, {0.5f, 0.5f}, {200, 80});
    int clicks = 0;
    button.onClick.AddListener([&](const UiValue&) { ++clicks; });
    Tap({640, 360});
    EXPECT_EQ(clicks, 1);
    // Pressed, dragged off and released elsewhere: no click.
    ui->PointerDown(1, {640, 360});
    EXPECT_TRUE(button.IsPressed());
    // {10, 10} lies outside the button's 540..740 by 320..400, so the release there must end the
    // press without a click.
    ui->PointerMove(1, {10, 10});
    ui->PointerUp(1, {10, 10});
    EXPECT_FALSE(button.IsPressed());
    EXPECT_EQ(clicks, 1);
    // Not interactable: still part of the UI, never clicks.
    button.interactable = false;
    Tap({640, 360});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(ui->IsPointerOverUi({640, 360}));
    // Pressing from code obeys the same flag and reports that nothing happened.
    EXPECT_FALSE(button.Press());
}

TEST_F(UiWidgetTest, TapOnAButtonLabelReachesTheButton) {
    Button& button = Make<Button>("Play", canvas, {0.5f, 0.5f}, {200, 80});
    Text& label = Make<Text>("Label", button.Object(), {0.5f, 0.5f}, {200, 80});
    // With this on, the label is what the pointer hits, as it covers the whole button; the click
    // has to pass up to the parent.
    label.raycastTarget = true;
    int clicks = 0;
    button.onClick.AddListener([&](const UiValue&) { ++clicks; });
    Tap({640, 360});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiWidgetTest, DesignerCallsReachReceiversByMethodName) {
    GameObject& controls = context.CreateObject("Controls");
    Receiver& receiver = controls.AddComponent<Receiver>();
    Button& jump = Make<Button>("Jump", canvas, {0.5f, 0.5f}, {100, 100});
    jump.onClick.calls.push_back({&controls, "ButtonPressed", "Jump"});
    jump.onClick.calls.push_back({&controls, "NoSuchMethod", ""});
    // At the lower left corner, well away from the button, so the tap below reaches only the
    // button.
    Slider& volume = Make<Slider>("Volume", canvas, {0, 0}, {200, 20});
    volume.onValueChanged.calls.push_back({&controls, "SetVolume", ""});
    Tap({640, 360});
    volume.SetValue(0.25f);
    // The unknown method isn't recorded because the receiver refused it. The slider's number
    // doesn't appear in the text: it arrives as the value and is checked through lastFloat.
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"ButtonPressed:Jump", "SetVolume:"}));
    EXPECT_FLOAT_EQ(receiver.lastFloat, 0.25f);
    bool logged = false;
    for (const Log::Line& line : context.GetLog().Lines())
        logged = logged || line.text == "UI call without a receiver: NoSuchMethod";
    EXPECT_TRUE(logged);
    // A destroyed target is skipped quietly.
    context.DestroyImmediate(controls);
    // The receiver went with its object and must not be read now; the check is that the tap
    // returns without calling into it.
    Tap({640, 360});
}

TEST_F(UiWidgetTest, ListenerOfADestroyedOwnerIsNotCalled) {
    Button& button = Make<Button>("Play", canvas, {0.5f, 0.5f}, {100, 100});
    GameObject& owner = context.CreateObject("Owner");
    int calls = 0;
    button.onClick.AddListener(owner, [&](const UiValue&) { ++calls; });
    EXPECT_TRUE(button.Press());
    context.DestroyImmediate(owner);
    // Press still returns true: the button was pressed, though its one listener is dropped because
    // the owner is gone.
    EXPECT_TRUE(button.Press());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(button.onClick.ListenerCount(), 0u);
}

TEST_F(UiWidgetTest, ToggleFlipsAndDrivesItsCheckMark) {
    Toggle& toggle = Make<Toggle>("Vibration", canvas, {0.5f, 0.5f}, {40, 40});
    GameObject& mark = context.CreateObject("Check", &toggle.GetTransform());
    toggle.graphic = &mark;
    std::vector<bool> seen;
    toggle.onValueChanged.AddListener([&](const UiValue& v) { seen.push_back(std::get<bool>(v)); });
    Tap({640, 360});
    // The toggle starts on, so the first tap turns it off.
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_FALSE(mark.ActiveSelf());
    Tap({640, 360});
    toggle.SetIsOn(true);  // no change, no event
    // Changes the state and the check mark but calls no listener, hence only two entries in seen.
    toggle.SetIsOnWithoutNotify(false);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_FALSE(mark.ActiveSelf());
}

TEST_F(UiWidgetTest, SliderValueFollowsThePointerAndRefusesBadNumbers) {
    Slider& slider = Make<Slider>("Sens", canvas, {0, 0}, {200, 20}, {100, 100});
    slider.minValue = 0.0f;
    slider.maxValue = 2.0f;
    // x 100..300
    ui->PointerDown(1, {150, 110});
    // The pointer is 50 of 200 units along, a quarter of the range 0..2.
    EXPECT_FLOAT_EQ(slider.Value(), 0.5f);
    ui->PointerMove(1, {400, 110});  // dragged past the end: clamped
    EXPECT_FLOAT_EQ(slider.Value(), 2.0f);
    ui->PointerUp(1, {400, 110});
    struct Case {
        float set;
        float want;
    };
    // The order matters: NaN must leave the value as it was, and 2 is what the case before it
    // left. For infinity, keeping the old value and clamping both give 2.
    const Case cases[] = {{1.5f, 1.5f}, {-3.0f, 0.0f}, {9.0f, 2.0f}, {NAN, 2.0f}, {INFINITY, 2.0f}};
    for (const Case& c : cases) {
        slider.SetValue(c.set);
        EXPECT_FLOAT_EQ(slider.Value(), c.want) << c.set;
    }
    slider.wholeNumbers = true;
    slider.SetValue(0.6f);
    EXPECT_FLOAT_EQ(slider.Value(), 1.0f);
    // A read-out slider ignores the pointer.
    slider.interactable = false;
    // x 110 is near the low end and would bring the value down to 0 if the slider listened.
    ui->PointerDown(1, {110, 110});
    ui->PointerUp(1, {110, 110});
    EXPECT_FLOAT_EQ(slider.Value(), 1.0f);
}

TEST_F(UiWidgetTest, DropdownOpensChoosesAndClosesOverEverything) {
    Dropdown& servers = Make<Dropdown>("Servers", canvas, {0.5f, 0.5f}, {200, 40});
    servers.SetOptions({"eu", "us", "<color=red>asia</color>"});
    // Centred at y 280, it covers 260..300, exactly the row of the second option in the open list.
    Button& under = Make<Button>("Under", canvas, {0.5f, 0.5f}, {200, 40}, {0, -80});
    int underClicks = 0;
    under.onClick.AddListener([&](const UiValue&) { ++underClicks; });
    std::vector<int> chosen;
    servers.onValueChanged.AddListener(
        [&](const UiValue& v) { chosen.push_back(std::get<int>(v)); });
    // The widget spans y 340..380; options list below it at 300..340, 260..300, 220..260.
    Tap({640, 360});
    ASSERT_TRUE(servers.IsExpanded());
    EXPECT_EQ(ui->ObjectAt({640, 270}), &servers.Object());  // the list covers the button
    // Row 260..300 is option 1, counting from 0, and the button beneath must not get the tap.
    Tap({640, 270});
    EXPECT_FALSE(servers.IsExpanded());
    EXPECT_EQ(servers.Value(), 1);
    EXPECT_EQ(underClicks, 0);
    // A tap beside the open list closes it and does nothing else.
    Tap({640, 360});
    Tap({10, 10});
    EXPECT_FALSE(servers.IsExpanded());
    EXPECT_EQ(chosen, (std::vector<int>{1}));
    // An index past the end goes to the last option, 2 of 0..2, and the shorter list set below
    // pulls it back to 0.
    servers.SetValue(99);
    EXPECT_EQ(servers.Value(), 2);
    EXPECT_EQ(servers.CaptionText(), "<color=red>asia</color>");
    servers.SetOptions({"only"});
    EXPECT_EQ(servers.Value(), 0);
}

TEST_F(UiWidgetTest, InputFieldTypingKeepsToItsLimitAndType) {
    InputField& name = Make<InputField>("Name", canvas, {0.5f, 0.5f}, {300, 40});
    // The limit counts characters, not bytes: "Zoëbc" is five characters in six bytes.
    name.characterLimit = 5;
    std::vector<std::string> changes;
    name.onValueChanged.AddListener(
        [&](const UiValue& v) { changes.push_back(std::get<std::string>(v)); });
    name.ActivateInputField();
    name.InsertText("Zoë");
    name.InsertText("\n\x01\xff");  // line breaks, control and malformed bytes never land
    // Three characters are in already, so just "bc" fits and the rest is cut off.
    name.InsertText("bcdef");
    EXPECT_EQ(name.GetText(), "Zoëbc");
    EXPECT_EQ(name.CaretPosition(), 5u);
    // The caret goes from 5 to 3, right after the ë.
    name.MoveCaret(-2);
    name.Backspace();  // removes the two-byte ë
    EXPECT_EQ(name.GetText(), "Zobc");
    name.InsertText("\xC3\xA9");
    EXPECT_EQ(name.GetText(), "Zoébc");
    // Stops at the end of the text, where deleting forward has nothing to remove.
    name.MoveCaret(100);
    name.DeleteForward();
    EXPECT_EQ(name.GetText(), "Zoébc");
    // Four real changes: "Zoë", "bc", the backspace and the é. The refused characters and the
    // delete at the end report nothing.
    EXPECT_EQ(changes.size(), 4u);

    struct Case {
        InputField::ContentType type;
        std::string typed;
        std::string want;
    };
    // Unfit characters are left out one by one while the rest stays: the integer keeps its leading
    // minus but loses the second one, and the decimal keeps its first point only.
    const Case cases[] = {
        {InputField::ContentType::IntegerNumber, "-12-3a.4", "-1234"},
        {InputField::ContentType::DecimalNumber, "3.1.4x", "3.14"},
        {InputField::ContentType::Alphanumeric, "a b_c9!", "abc9"},
        {InputField::ContentType::Standard, "<b>x</b>", "<b>x</b>"},
    };
    for (const Case& c : cases) {
        InputField& field = Make<InputField>("Field", canvas, {0, 0}, {100, 30});
        field.contentType = c.type;
        field.InsertText(c.typed);
        EXPECT_EQ(field.GetText(), c.want) << c.typed;
        field.SetText("");
    }
}

TEST_F(UiWidgetTest, InputFieldTextIsDrawnLiterallyAndMasked) {
    InputField& field = Make<InputField>("Name", canvas, {0.5f, 0.5f}, {300, 40});
    // One entry for each text run, so a single entry also shows that the markup was not split into
    // coloured runs.
    const auto drawnTexts = [&] {
        UiDrawList list;
        ui->BuildDrawList(list);
        std::vector<std::string> texts;
        for (const UiDrawCommand& c : list.Commands()) {
            if (c.kind != UiDrawCommand::Kind::Text) continue;
            for (const auto& run : c.runs) texts.push_back(run.text);
        }
        return texts;
    };
    field.SetText("<color=red>x</color>");
    EXPECT_EQ(drawnTexts(), (std::vector<std::string>{"<color=red>x</color>"}));
    // One star per character, a two-byte one included; never the text itself.
    field.contentType = InputField::ContentType::Password;
    EXPECT_EQ(drawnTexts(), (std::vector<std::string>{std::string(20, '*')}));
    field.SetText("Zoë9");
    EXPECT_EQ(drawnTexts(), (std::vector<std::string>{"****"}));
}

TEST_F(UiWidgetTest, TappingElsewhereEndsTheEditWithoutSubmitting) {
    InputField& field = Make<InputField>("Name", canvas, {0.5f, 0.5f}, {300, 40});
    std::vector<std::string> events;
    field.onEndEdit.AddListener([&](const UiValue&) { events.push_back("end"); });
    field.onSubmit.AddListener([&](const UiValue&) { events.push_back("submit"); });
    Tap({640, 360});
    EXPECT_TRUE(field.IsFocused());
    EXPECT_TRUE(ui->WantsKeyboard());
    Tap({10, 10});
    EXPECT_FALSE(field.IsFocused());
    EXPECT_FALSE(ui->WantsKeyboard());
    field.ActivateInputField();
    // Passing true submits as well; onEndEdit comes before onSubmit.
    field.DeactivateInputField(true);
    EXPECT_EQ(events, (std::vector<std::string>{"end", "end", "submit"}));
    // Hiding a focused field ends its edit too.
    field.ActivateInputField();
    field.Object().SetActive(false);
    // One more event than the three above: hiding the field ends the edit once.
    EXPECT_EQ(events.size(), 4u);
    EXPECT_FALSE(ui->WantsKeyboard());
}

TEST_F(UiWidgetTest, HeldTriggersAndTheJoystickTakeSeveralFingers) {
    PointerTrigger& shoot = Make<PointerTrigger>("Shoot", canvas, {1, 0}, {100, 100}, {-50, 50});
    Joystick& stick = Make<Joystick>("Move", canvas, {0, 0}, {400, 400});
    stick.radius = 50.0f;
    std::vector<std::string> events;
    shoot.onPointerDown.AddListener([&](const UiValue&) { events.push_back("down"); });
    shoot.onPointerUp.AddListener([&](const UiValue&) { events.push_back("up"); });
    ui->PointerDown(1, {100, 100});   // finger 1 on the joystick
    ui->PointerDown(2, {1180, 100});  // finger 2 on the shoot button
    ui->PointerMove(1, {130, 140});   // 30 right, 40 up of the press point
    // The stick measures from where the finger went down and divides by the radius: 30 / 50 and 40
    // / 50.
    EXPECT_NEAR(stick.Horizontal(), 0.6f, 1e-5f);
    EXPECT_NEAR(stick.Vertical(), 0.8f, 1e-5f);
    ui->PointerMove(1, {100, 400});  // beyond the radius: length 1
    EXPECT_NEAR(stick.Direction().Magnitude(), 1.0f, 1e-5f);
    // Sliding a held trigger's finger away keeps it held until the finger lifts.
    ui->PointerMove(2, {900, 300});
    EXPECT_TRUE(shoot.IsHeld());
    // Lifted at {900, 300}, outside the trigger, which must still get its release.
    ui->PointerUp(2, {900, 300});
    ui->PointerUp(1, {100, 400});
    EXPECT_EQ(stick.Direction(), (Vector2{0, 0}));
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));
    // Hidden while held: the release is reported at once, and only once.
    ui->PointerDown(3, {1180, 100});
    shoot.Object().SetActive(false);
    // The trigger has already let go, so this late lift must not add a third "up".
    ui->PointerUp(3, {1180, 100});
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up", "down", "up"}));
}

TEST_F(UiWidgetTest, DrawListHasRunsNeverRawMarkup) {
    Text& feed = Make<Text>("Info", canvas, {0.5f, 0.5f}, {400, 40});
    feed.SetText("Ann<color=#008000ff> Joined</color>");
    feed.color = {1, 1, 1, 0.5f};
    UiDrawList list;
    ui->BuildDrawList(list);
    ASSERT_EQ(list.Commands().size(), 1u);
    const UiDrawCommand& c = list.Commands()[0];
    ASSERT_EQ(c.runs.size(), 2u);
    EXPECT_EQ(c.runs[0].text, "Ann");
    EXPECT_EQ(c.runs[0].color, (Color{1, 1, 1, 0.5f}));
    EXPECT_EQ(c.runs[1].text, " Joined");
    // The markup's green is hex 80, which is 128 of 255.
    EXPECT_NEAR(c.runs[1].color.g, 128.0f / 255.0f, 1e-4f);
    EXPECT_FLOAT_EQ(c.runs[1].color.a, 0.5f);  // the label's fade applies to coloured runs
    feed.richText = false;
    list.Clear();
    ui->BuildDrawList(list);
    EXPECT_EQ(list.Commands()[0].runs[0].text, "Ann<color=#008000ff> Joined</color>");
}

TEST_F(UiWidgetTest, FilledImagesDrawTheirFraction) {
    UiImage& bar = Make<UiImage>("Fuel", canvas, {0, 0}, {200, 20});
    bar.type = UiImage::Type::Filled;
    bar.SetFillAmount(0.25f);
    bar.fillOrigin = 1;
    UiDrawList list;
    ui->BuildDrawList(list);
    ASSERT_EQ(list.Commands().size(), 1u);
    EXPECT_FLOAT_EQ(list.Commands()[0].rect.width, 50.0f);
    // Origin 1 fills from the right: a quarter of 200 is 50, so the bar starts at 200 - 50 = 150.
    EXPECT_FLOAT_EQ(list.Commands()[0].rect.x, 150.0f);
    // NaN empties the bar instead of keeping the earlier 0.25.
    bar.SetFillAmount(NAN);
    EXPECT_FLOAT_EQ(bar.fillAmount, 0.0f);
}

}  // namespace
}  // namespace tess
