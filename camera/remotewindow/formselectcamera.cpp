/*
 * Builds a fixed dialog with a caption, a camera list and an OK button. The list starts empty, and
 * OK is the dialog's only way to accept. The caller therefore fills the list, runs the dialog and
 * reads the chosen item afterwards.
 */
#include "camera/remotewindow/formselectcamera.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vimago {

TFormSelectCamera::TFormSelectCamera(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormSelectCamera"));
    setWindowTitle(QStringLiteral("Select camera"));
    auto* column = new QVBoxLayout(this);
    LabelSelectCamera = new QLabel(QStringLiteral("Select camera to connect to:"), this);
    LabelSelectCamera->setObjectName(QStringLiteral("LabelSelectCamera"));
    ComboBoxCameras = new QComboBox(this);
    ComboBoxCameras->setObjectName(QStringLiteral("ComboBoxCameras"));
    ComboBoxCameras->setMinimumWidth(280);
    // Focusing the caption through a shortcut moves focus on to the list.
    LabelSelectCamera->setBuddy(ComboBoxCameras);
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    // As the default button, OK also answers the Enter key anywhere in the dialog.
    ButtonOK->setDefault(true);
    column->addWidget(LabelSelectCamera);
    column->addWidget(ComboBoxCameras);
    auto* buttons = new QHBoxLayout;
    // The stretch pushes OK to the right edge of its row.
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    column->addLayout(buttons);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace vimago
