#pragma once
// The shooting-parameter controls of the remote-control window's "&Parameters" page as plain
// state: the value behind every list item, the item texts, showing a record read from the
// camera, building a record from the controls, and the locks that the shooting mode and the
// studio's flash device put on the controls. The window copies its widgets into a
// ShootingParamControls, runs an operation and copies the result back.
#include "camera/binding/camdefines.h"
#include "camera/remotewindow/styleshift.h"
#include "platform/inttext.h"

#include <QString>
#include <QStringList>

#include <array>
#include <stdexcept>
#include <vector>

namespace vimago {

class TCamRemote;

// The 24 parameter controls, in the order of their value arrays.
enum ShootingParam : int {
    kParamQuality, kParamQualityPic2, kParamSize, kParamSizePic2, kParamFlash, kParamFlashComp,
    kParamImageMode, kParamDriveMode, kParamMetering, kParamAFMode, kParamAFDistance,
    kParamAFFocusingPoint, kParamAFLight, kParamWhiteBalance, kParamContrast, kParamColorGain,
    kParamSharpness, kParamColorSpace, kParamISO, kParamExpComp, kParamAv, kParamTv,
    kParamPhotoEffect, kParamBeep
};
inline constexpr int kShootingParamCount = 24;

// Pick lists only let the operator choose an item; the other lists also take typed text.
enum class ParamControlKind { PickList, EditableList, CheckBox };

struct ShootingParamInfo {
    const char* field;      // the record field
    const char* control;    // the control's name
    const char* caption;    // its label's text, or the check box's caption
    const char* labelName;  // the label's name; null for a check box
    int count;              // the values 1 to count
    ParamControlKind kind;
    bool onAboutPage;       // lies on the hidden page
};
const ShootingParamInfo& shootingParamInfo(int param);

// The item text of a value; "-" for 0 and for values the parameter does not have.
QString shootingParamText(int param, int value);

uint8_t recordValue(const RemoteParametersType& r, int param);
void setRecordValue(RemoteParametersType& r, int param, uint8_t value);

// Items the main window selects by position.
inline constexpr int kImageModeItemManual = 1;
inline constexpr int kTvItem1_60 = 34;
inline constexpr int kTvItem1_125 = 37;

// The values offered by the lists: item k of a list holds element k of its array.
struct CameraRemoteParamType {
    std::array<std::vector<uint8_t>, kShootingParamCount> values;
    // Every array holds all values 1 to N of its parameter, so item i holds value i + 1.
    void setAllValues();
    // The value behind an item; 0 for no item or one beyond the array.
    uint8_t valueAt(int param, int itemIndex) const;
};

// One control as the operations see it. For a list: its items, the selected item (-1 for
// none) and the text it shows, which is the item's text or what was typed. For a check box:
// `checked`.
struct ParamControlState {
    QStringList items;
    int itemIndex = -1;
    QString text;
    bool enabled = false;
    bool checked = false;

    // Selects an item by position; a position the list does not have selects nothing.
    void select(int index);
    void clearSelection() { select(-1); }
    bool operator==(const ParamControlState&) const = default;
};

// The controls of the page, and the two dialogs' values that records carry.
struct ShootingParamControls {
    std::array<ParamControlState, kShootingParamCount> params;
    QString kelvinText;  // EditWhiteBalanceKelvin
    bool kelvinEnabled = false;
    bool pictureStyleButtonEnabled = false;       // ButtonPictureStyle
    bool whiteBalanceShiftButtonEnabled = false;  // ButtonWhiteBalanceShift
    ParamControlState otherFlash{{}, -1, {}, true, false};   // chkInnaLampa
    ParamControlState viewControl{{}, -1, {}, true, false};  // chkViewControl
    PictureStyleValues pictureStyle;
    WhiteBalanceShiftValues whiteBalanceShift;

    ParamControlState& operator[](int param) { return params[size_t(param)]; }
    const ParamControlState& operator[](int param) const { return params[size_t(param)]; }
    bool operator==(const ShootingParamControls&) const = default;
};

// The studio's lighting, from the main window's settings.
struct FlashLighting {
    bool zarvDevice = false;  // UseZarvDevice
    bool zarvLED = false;     // UseZarvLEDDevice
};

// The operations on the controls that need no camera.
namespace shootingparams {

// Fills the value arrays and the lists; the picture-style and shift buttons by what the
// camera supports.
void FillParameterCombos(CameraRemoteParamType& values, ShootingParamControls& c,
                         const RemoteCapabilitiesType& caps);
// The list's item with the text of the value; none for 0 or a text the list lacks.
void selectValue(ParamControlState& s, int param, uint8_t value);
// Shows a record: every list selects the item with the text of the record's value.
void ParametersToDialog(ShootingParamControls& c, const RemoteParametersType& r);
// The record of the controls; raises EConvertError for a Kelvin text that is no integer
// while the white-balance list shows "Kelvin".
RemoteParametersType DialogToParameters(const CameraRemoteParamType& values,
                                        const ShootingParamControls& c);
// The record written before a flash shot: of what reaches the camera, the shutter speed only.
RemoteParametersType DialogToTvParameters(const CameraRemoteParamType& values,
                                          const ShootingParamControls& c);
void ComboBoxWhiteBalanceChange(ShootingParamControls& c);
void ComboBoxQualityChange(ShootingParamControls& c);
// Raises EConvertError when the text is no integer, the empty text included.
void EditWhiteBalanceKelvinChange(const ShootingParamControls& c);
// After a read: the exposure lists enabled, then locked by the shooting mode, the camera's
// mode dial and the flash device.
void ApplyLocks(ShootingParamControls& c, RemoteFormatShootingModeType mode, bool newerEOS,
                const FlashLighting& flash);
// "Logs remote parameters", then one line per field.
QStringList LogLines(const RemoteParametersType& r);

}  // namespace shootingparams

// What the camera operations of the page need from the remote-control window and from the
// main window.
class ShootingParamsPort {
public:
    virtual ~ShootingParamsPort() = default;
    virtual TCamRemote& Camera() = 0;
    virtual bool RemoteProcessStarted() const = 0;
    virtual bool NewerEOS() const = 0;
    virtual bool ViewfinderActive() const = 0;
    virtual void SetViewfinderActive(bool active) = 0;
    virtual FlashLighting Lighting() const = 0;
    virtual void SetUseOtherFlash(bool on) = 0;
    // The parameter file of the connected camera model.
    virtual QString ParameterFilePath() const = 0;
    virtual void WriteDebugLog(const QString& message) = 0;
    // Tells the operator in a warning box; the window's own way does not hold up the caller.
    virtual void Tell(const QString& text);
};

// The page's operations that talk to the camera. Each works on the controls it is given; an
// error leaves them as far as the operation got and reaches the caller.
class TShootingParams {
public:
    explicit TShootingParams(ShootingParamsPort& port) : m_port(port) {}

    CameraRemoteParamType values;

    void FillParameterCombos(ShootingParamControls& c, const RemoteCapabilitiesType& caps);
    void ButtonGetCamSetClick(ShootingParamControls& c);
    // The page's part of it: the values read from the body shown.
    void ShowCameraSettings(ShootingParamControls& c, const RemoteParametersType& r);
    void ButtonSetCameraSettingsClick(ShootingParamControls& c);
    void SetRemoteParameters(ShootingParamControls& c, bool tvOnly);
    // A write in its parts, for a caller that runs the camera's part elsewhere: the values the
    // page asks for (logged), then, once the body has answered, what it refused shown.
    RemoteParametersType ParametersToWrite(const ShootingParamControls& c, bool tvOnly);
    void WriteAnswered(ShootingParamControls& c, const RemoteParametersType& refused)
    {
        showRefused(c, refused);
    }
    // The same for a caller that has read the body's values itself where RefusedAList says
    // they are needed (in the camera's part, with the write).
    static bool RefusedAList(const RemoteParametersType& refused);
    void WriteAnswered(ShootingParamControls& c, const RemoteParametersType& refused,
                       const RemoteParametersType& body)
    {
        showRefused(c, refused, &body);
    }
    void ButtonSaveParametersClick(ShootingParamControls& c);
    void ButtonLoadParametersClick(ShootingParamControls& c);
    // The other flash box has just been set to c.otherFlash.checked.
    void chkInnaLampaClick(ShootingParamControls& c);
    void LogRemoteParameters(const RemoteParametersType& r);

private:
    void otherFlashOff(ShootingParamControls& c);
    // After a write the body refused in part: the refused lists show what the body kept, and
    // the operator hears of each refused value once.
    // `body`: the body's values read after the write; null: read here.
    void showRefused(ShootingParamControls& c, const RemoteParametersType& refused,
                     const RemoteParametersType* body = nullptr);
    // After a read: a list that shows a value the body refused shows the body's instead.
    void keepToRefusals(ShootingParamControls& c, const RemoteParametersType& body) const;

    ShootingParamsPort& m_port;
    // The values the connected body refused, each a parameter and its value.
    std::vector<std::pair<int, uint8_t>> m_refused;
};

}  // namespace vimago
