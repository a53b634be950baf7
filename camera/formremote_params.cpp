// The "&Parameters" page's shooting-parameter controls.
#include "camera/formremote.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace vimago {

// Until the page's own controls exist: the buttons that the window switches, and the
// operations the window and the main window call, doing no more than reading the camera.
void TFormRemote::BuildParametersPage()
{
    auto* column = new QVBoxLayout(ParametersPanel);
    ButtonGetCamSet = new QPushButton(QStringLiteral("&Get camera settings"), ParametersPanel);
    ButtonGetCamSet->setObjectName(QStringLiteral("ButtonGetCamSet"));
    ButtonSetCameraSettings = new QPushButton(QStringLiteral("&Set camera settings"), ParametersPanel);
    ButtonSetCameraSettings->setObjectName(QStringLiteral("ButtonSetCameraSettings"));
    ButtonSaveParameters = new QPushButton(QStringLiteral("Save &parameters to file"), ParametersPanel);
    ButtonSaveParameters->setObjectName(QStringLiteral("ButtonSaveParameters"));
    ButtonLoadParameters = new QPushButton(QStringLiteral("&Load parameters from file"), ParametersPanel);
    ButtonLoadParameters->setObjectName(QStringLiteral("ButtonLoadParameters"));
    for (QPushButton* b : {ButtonGetCamSet, ButtonSetCameraSettings, ButtonSaveParameters,
                           ButtonLoadParameters})
        column->addWidget(b);
}

void TFormRemote::FillParameterCombos() {}

void TFormRemote::ButtonGetCamSetClick(QObject*)
{
    RemoteParametersType params{};
    CamRemote->GetRemoteParameters(params);
}

void TFormRemote::ButtonSetCameraSettingsClick(QObject*) {}

void TFormRemote::ButtonLoadParametersClick(QObject*) {}

void TFormRemote::ButtonSaveParametersClick(QObject*) {}

void TFormRemote::SetRemoteParameters(bool) {}

}  // namespace vimago
