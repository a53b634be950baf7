#pragma once
// The camera choice shown when more than one camera is connected.
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace vimago {

class TFormSelectCamera : public QDialog {
    Q_OBJECT
public:
    explicit TFormSelectCamera(QWidget* parent = nullptr);

    QLabel* LabelSelectCamera;
    QComboBox* ComboBoxCameras;
    QPushButton* ButtonOK;
};

}  // namespace vimago
