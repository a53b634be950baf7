#pragma once
#include <QDialog>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTextEdit;
class QToolButton;

namespace vimago {
class RadioGroup;

namespace test {

// A small window with one translatable control of every kind, in Polish, as a window
// definition would create it.
struct LangWindow {
    std::unique_ptr<QDialog> window;
    QMenu* miFile;
    QAction* miOpen;
    QAction* N1;
    QAction* miSelf;
    QLabel* lblName;
    QLabel* outStatus;
    QLabel* OutUpper;
    QLabel* lblSame;
    QPushButton* btnSave;
    QToolButton* sbZoom;
    QGroupBox* gbOptions;
    QCheckBox* chkExif;
    QRadioButton* rbFlat;
    QLineEdit* eName;
    RadioGroup* rgOutput;
    QPlainTextEdit* mInfo;
    QPlainTextEdit* mNotes;
    QTextEdit* mBound;
    QComboBox* cbPaper;
    QTabWidget* pcPages;
    QWidget* tsGeneral;
    QLabel* lblInside;
    QSpinBox* seCopies;
};

LangWindow makeLangWindow();

}  // namespace test
}  // namespace vimago
