// The drive commands of the libgphoto2 camera library on widget trees of the shapes libgphoto2
// 2.5.30 builds for a Canon EOS and a Nikon DSLR (their "autofocusdrive", "cancelautofocus"
// and "manualfocusdrive", the labels in libgphoto2's own translation), each value read back
// as the body's driver in libgphoto2 reads it: on an English and on a Polish desktop.
#ifdef VIMAGO_HAVE_GPHOTO2
#include "camera/gphoto2/gpdrive.h"
#include "camera/gphoto2/gpmaps.h"

#include <gphoto2/gphoto2-result.h>
#include <gphoto2/gphoto2-widget.h>
#include <gtest/gtest.h>
#include <libintl.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace gp2;
using edsobj::CommandRequest;

namespace {

const char* tr(const char* label)
{
    return dgettext("libgphoto2-6", label);
}

// A body's action widgets, as libgphoto2 builds them when the body offers the operation.
class Actions {
public:
    enum Body { CanonEos, Nikon };

    explicit Actions(Body body)
    {
        gp_widget_new(GP_WIDGET_WINDOW, "Camera and Driver Configuration", &m_root);
        CameraWidget* section = nullptr;
        gp_widget_new(GP_WIDGET_SECTION, tr("Camera Actions"), &section);
        gp_widget_set_name(section, "actions");
        gp_widget_append(m_root, section);
        const auto add = [section](CameraWidgetType type, const char* label, const char* name) {
            CameraWidget* w = nullptr;
            gp_widget_new(type, tr(label), &w);
            gp_widget_set_name(w, name);
            gp_widget_append(section, w);
            return w;
        };
        if (body == CanonEos) {
            add(GP_WIDGET_TOGGLE, "Drive Canon DSLR Autofocus", "autofocusdrive");
            CameraWidget* lens = add(GP_WIDGET_RADIO, "Drive Canon DSLR Manual focus", "manualfocusdrive");
            for (const char* c : {"Near 1", "Near 2", "Near 3", "None", "Far 1", "Far 2", "Far 3"})
                gp_widget_add_choice(lens, tr(c));
            gp_widget_set_value(lens, tr("None"));
            add(GP_WIDGET_TOGGLE, "Cancel Canon DSLR Autofocus", "cancelautofocus");
        } else {
            add(GP_WIDGET_TOGGLE, "Drive Nikon DSLR Autofocus", "autofocusdrive");
            CameraWidget* lens = add(GP_WIDGET_RANGE, "Drive Nikon DSLR Manual focus", "manualfocusdrive");
            gp_widget_set_range(lens, -32767.0f, 32767.0f, 1.0f);
        }
        // What building the tree marked is not what a command changed.
        for (const char* name : {"autofocusdrive", "manualfocusdrive", "cancelautofocus"})
            if (CameraWidget* w = widget(name))
                gp_widget_set_changed(w, 0);
    }
    ~Actions() { gp_widget_free(m_root); }
    Actions(const Actions&) = delete;
    Actions& operator=(const Actions&) = delete;

    CameraWidget* widget(const char* name) const
    {
        CameraWidget* w = nullptr;
        return gp_widget_get_child_by_name(m_root, name, &w) == GP_OK ? w : nullptr;
    }

    // The command as the library sends it: the widget it names, set to the command's value.
    // The widget's name, or "" when the body has no widget for it.
    std::string send(EdsCameraCommand command, int32_t param) const
    {
        const CommandRequest r = edsobj::commandRequest(command, param);
        const char* name = driveWidgetName(r.action);
        CameraWidget* w = name ? widget(name) : nullptr;
        if (!w)
            return {};
        EXPECT_EQ(setDriveValue(w, r, param), GP_OK) << name;
        return name;
    }

    // The widgets the commands changed, each once.
    std::vector<std::string> changed() const
    {
        std::vector<std::string> names;
        for (const char* name : {"autofocusdrive", "manualfocusdrive", "cancelautofocus"})
            if (CameraWidget* w = widget(name); w && gp_widget_changed(w))
                names.emplace_back(name);
        return names;
    }

private:
    CameraWidget* m_root = nullptr;
};

// The lens drive's parameter a Canon EOS driver sends for the widget's text, as libgphoto2
// parses it: the step, 0x8000 for the far way; 0 for "None", -1 for a text it cannot parse.
int canonDriveParam(const char* text)
{
    if (std::strcmp(text, tr("None")) == 0)
        return 0;
    unsigned step = 0;
    if (std::sscanf(text, tr("Near %d"), &step) == 1)
        return int(step);
    if (std::sscanf(text, tr("Far %d"), &step) == 1)
        return int(step | 0x8000);
    return -1;
}

// What a Nikon driver sends for the widget's number: the way (1 nearer, 2 farther) and the
// amount.
std::pair<int, unsigned> nikonDrive(float value)
{
    const unsigned amount = value < 0 ? unsigned(-value) : unsigned(value);
    return {value < 0 ? 1 : 2, amount ? amount : 1};
}

struct LensCase {
    int32_t param;
    int canonParam;
    std::pair<int, unsigned> nikon;  // way, amount
};

// Both ways in growing steps; the Nikon's steps a tenfold each.
const LensCase kLensCases[] = {
    {1, 1, {1, 10}},           {2, 2, {1, 100}},           {3, 3, {1, 1000}},
    {0x8001, 0x8001, {2, 10}}, {0x8002, 0x8002, {2, 100}}, {0x8003, 0x8003, {2, 1000}},
};

void expectLensDrives()
{
    for (const LensCase& c : kLensCases) {
        char trace[16];
        std::snprintf(trace, sizeof trace, "step 0x%X", unsigned(c.param));
        SCOPED_TRACE(trace);
        {
            const Actions canon(Actions::CanonEos);
            ASSERT_EQ(canon.send(kEdsCameraCommand_DriveLensEvf, c.param), "manualfocusdrive");
            const char* text = nullptr;
            ASSERT_EQ(gp_widget_get_value(canon.widget("manualfocusdrive"), &text), GP_OK);
            EXPECT_EQ(canonDriveParam(text), c.canonParam) << "\"" << text << "\"";
            EXPECT_EQ(canon.changed(), std::vector<std::string>{"manualfocusdrive"});
        }
        {
            const Actions nikon(Actions::Nikon);
            ASSERT_EQ(nikon.send(kEdsCameraCommand_DriveLensEvf, c.param), "manualfocusdrive");
            float value = 0;
            ASSERT_EQ(gp_widget_get_value(nikon.widget("manualfocusdrive"), &value), GP_OK);
            EXPECT_EQ(nikonDrive(value), c.nikon) << value;
        }
    }
}

// The autofocus: started by the half press and live view's AF, stopped by letting the button
// go and by live view's AF off, where the body can cancel it (a Nikon's ends by itself: its
// autofocus widget drives the lens whatever it is set to, so it must stay untouched).
void expectAutofocus()
{
    struct Case {
        EdsCameraCommand command;
        int32_t param;
        const char* canon;
        const char* nikon;
    };
    const Case cases[] = {
        {kEdsCameraCommand_DoEvfAf, 1, "autofocusdrive", "autofocusdrive"},
        {kEdsCameraCommand_PressShutterButton, kEdsShutterButton_Halfway, "autofocusdrive", "autofocusdrive"},
        {kEdsCameraCommand_DoEvfAf, 0, "cancelautofocus", ""},
        {kEdsCameraCommand_PressShutterButton, kEdsShutterButton_OFF, "cancelautofocus", ""},
        {kEdsCameraCommand_PressShutterButton, kEdsShutterButton_Halfway_NonAF, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("command " + std::to_string(c.command) + " " + std::to_string(c.param));
        for (const auto& [body, expected] : {std::pair{Actions::CanonEos, c.canon}, std::pair{Actions::Nikon, c.nikon}}) {
            const Actions actions(body);
            EXPECT_EQ(actions.send(c.command, c.param), expected);
            EXPECT_EQ(actions.changed(), *expected ? std::vector<std::string>{expected} : std::vector<std::string>{});
            if (*expected) {
                int on = 0;
                ASSERT_EQ(gp_widget_get_value(actions.widget(expected), &on), GP_OK);
                EXPECT_EQ(on, 1);
            }
        }
    }
}

// A body with fewer steps (libgphoto2's Panasonic widget: two each way) takes the largest it
// has; a range narrower than the step takes its end, one without the way nothing.
TEST(Gphoto2Drive, FewerStepsAndNarrowRanges)
{
    const std::vector<std::string> twoEach = {"Near 1", "Near 2", "None", "Far 1", "Far 2"};
    EXPECT_EQ(lensDriveChoice(3, twoEach), std::optional<std::string>("Near 2"));
    EXPECT_EQ(lensDriveChoice(0x8001, twoEach), std::optional<std::string>("Far 1"));
    EXPECT_EQ(lensDriveChoice(0x8003, {"Near 1", "None"}), std::nullopt);
    EXPECT_EQ(lensDriveChoice(4, twoEach), std::nullopt);
    EXPECT_EQ(lensDriveAmount(3, -500, 500, 1), std::optional<float>(-500));
    EXPECT_EQ(lensDriveAmount(0x8002, -7, 7, 1), std::optional<float>(7));
    EXPECT_EQ(lensDriveAmount(0x8001, -32767, 32767, 4), std::optional<float>(12));
    EXPECT_EQ(lensDriveAmount(1, 0, 100, 1), std::nullopt);
    EXPECT_EQ(lensDriveAmount(0x8004, -100, 100, 1), std::nullopt);
}

TEST(Gphoto2Drive, TheLensAndTheAutofocusOnAnEnglishDesktop)
{
    // English whatever the desktop that runs the tests: gettext translates nothing in "C".
    struct English {
        const std::string messages = std::setlocale(LC_MESSAGES, nullptr);
        English() { std::setlocale(LC_MESSAGES, "C"); }
        ~English() { std::setlocale(LC_MESSAGES, messages.c_str()); }
    } english;
    ASSERT_STREQ(tr("Near 1"), "Near 1");
    expectLensDrives();
    expectAutofocus();
}

// Under LANG=pl_PL.UTF-8 (ctest sets it for this suite), with libgphoto2's translations: the
// Canon's widget offers "Bliska 1" .. "Daleka 3", and its driver parses "Bliska %d".
TEST(Gphoto2DrivePolishDesktop, TheLensAndTheAutofocusOnAPolishDesktop)
{
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    ASSERT_TRUE(messages && std::strncmp(messages, "pl_PL", 5) == 0)
        << "run under LANG=pl_PL.UTF-8, as ctest does (scripts/install-deps makes the locale)";
    ASSERT_STREQ(tr("Near 1"), "Bliska 1")
        << "libgphoto2's translations (libgphoto2-l10n) are not installed";
    expectLensDrives();
    expectAutofocus();
}

}  // namespace

#endif  // VIMAGO_HAVE_GPHOTO2
