#pragma once
// The main window on a program folder of its own with the shipped language, picture and
// password files, driven through its window as the operator drives it; message boxes recorded.
// The fixture of the frmmain_lang*_test files.
#include "capture/mainwindow/frmmain.h"
#include "capture/mainwindow/frmmain_topics.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vimago::test {

// A shipped language file as the source tree has it.
IniDocument shippedLanguage(const char* name);

// The settings dialog and the photo browser as a test answers them.
struct StandInDialogs : TModalDialogs {
    std::function<bool(bool passwordFree)> settings = [](bool) { return false; };
    std::function<bool(QImage& picture, int& rotation)> browser = [](QImage&, int&) { return false; };
    bool RunSettingsDialog(bool passwordFree) override { return settings(passwordFree); }
    bool RunPhotoBrowser(QImage& picture, int& rotation) override { return browser(picture, rotation); }
};

class MainWindowLanguage : public ::testing::Test {
protected:
    MainWindowLanguage();
    void TearDown() override;

    // The window on these settings, not yet shown; the language menu offers the four languages
    // unless the settings name others.
    TfrmMain& create(const QByteArray& settings = "IsCamera=0\n");
    // Created and shown, as the program starts: the stored language and its printouts.
    TfrmMain& start(const QByteArray& settings = "IsCamera=0\n");
    QString stored(const char* key) const;
    void storePassword(const QString& password);

    // The operator's picks: from the status bar's language menu, from the photo panel's menu
    // (its panel brought up first), a printout from the list.
    void pickLanguage(const QAction* item);
    void pickSource(const QAction* item);
    void pickPrintout(const QString& name);
    // The eyes marked at two pixels of the photo shown and levelled with the rotate button.
    void levelEyes(QPoint leftEye, QPoint rightEye);
    // Escape on the dialog's own window; a failure, and the dialog closed, when it stays.
    static void closeWithEscape(QWidget& dialog);

    ProgramFolder folder;
    RecordingMessages recorder;
    ScopedMessageService service{&recorder};
    StandInDialogs dialogs;
    std::unique_ptr<TfrmMain> window;
};

}  // namespace vimago::test
