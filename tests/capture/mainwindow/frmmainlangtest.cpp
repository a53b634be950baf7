/*
 * Sets up the main-window language tests. The constructor copies the named data files into the
 * program folder. create writes vimago.ini and builds the window, and start also shows it and
 * waits until it is exposed. The pick helpers act as the operator does, through menus, lists and
 * clicks. TearDown destroys the window first, then returns the process-wide language, Qt-text,
 * password and data-module state to its start.
 */
#include "tests/capture/mainwindow/frmmainlangtest.h"

#include "capture/datamodule/datamodule.h"
#include "capture/dialogs/passworddialog.h"
#include "capture/mainwindow/frmmain_form.h"
#include "capture/mainwindow/languageswitch.h"
#include "capture/widgets/imagebox.h"
#include "common/langfile.h"
#include "common/qttexts.h"
#include "tests/support/windowpointer.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

namespace vimago::test {

IniDocument shippedLanguage(const char* name)
{
    return IniDocument::fromText(readFile(sourceDataFile(QString::fromLatin1(name))));
}

MainWindowLanguage::MainWindowLanguage()
    : folder({"installation.ini", "Polish.ini", "English.ini", "French.ini", "Dutch.ini",
              "P_paszport.bmp", "P_PJ.bmp", "PhotoKal.bmp", "FExifTest.jpg", "VimagoKal.frf",
              "pomocvmEN.rtf"})
{
}

void MainWindowLanguage::TearDown()
{
    window.reset();
    FreePasswordDialog();
    OpenLanguageFile(QString());
    // Qt's own texts go back to English, and no language file name or name source is left.
    UseQtTexts(QLocale::English);
    SetLanguageFileName(QString());
    setLanguageFileNameSource(nullptr);
    DestroyDataModule();
}

TfrmMain& MainWindowLanguage::create(const QByteArray& settings)
{
    const QByteArray depth = QByteArray::number(QGuiApplication::primaryScreen()->depth());
    // The test's own keys first: the first of two equal keys counts.
    folder.write("vimago.ini", "[Ustawienia]\nColorDepth=" + depth +
                                   "\nDaneTeleAdresowe=Foto Studio\n" + settings +
                                   "\nLangs=_PL_FR_EN_NL\n");
    window = std::make_unique<TfrmMain>();
    return *window;
}

TfrmMain& MainWindowLanguage::start(const QByteArray& settings)
{
    TfrmMain& w = create(settings);
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    return w;
}

QString MainWindowLanguage::stored(const char* key) const
{
    // Reads the file again on each call, so it sees what the program has saved. A missing key
    // reads as "(absent)".
    return IniDocument::load(folder.file("vimago.ini"))
        .value(QStringLiteral("Ustawienia"), QLatin1String(key))
        .value_or(QStringLiteral("(absent)"));
}

void MainWindowLanguage::storePassword(const QString& password)
{
    // Stores only the SHA-1 hex of the password, under Haslo.
    folder.write("password.ini", "[Autoryzacja]\nHaslo=" + Sha1Hex(password).toUtf8() + "\n");
}

void MainWindowLanguage::pickLanguage(const QAction* item)
{
    ASSERT_TRUE(chooseFromMenu(window->Form().speedLanguage, item));
}

void MainWindowLanguage::pickSource(const QAction* item)
{
    // The source menu button is hidden until the photo-prepare page is opened.
    if (window->Form().btnExtra->isHidden())
        clickOn(window->Form().btnPhotoPrepare);
    ASSERT_TRUE(chooseFromMenu(window->Form().btnExtra, item));
}

void MainWindowLanguage::pickPrintout(const QString& name)
{
    const QComboBox* list = window->Form().cbPrintouts;
    const int index = list->findText(name);
    ASSERT_GE(index, 0) << name.toStdString();
    ASSERT_TRUE(chooseFromList(list, index)) << name.toStdString();
}

void MainWindowLanguage::levelEyes(QPoint leftEye, QPoint rightEye)
{
    const TMainForm& f = window->Form();
    // Scales photo coordinates to the view with integer division. Example: a 600x800 picture in a
    // 300x400 view puts the eye at (200, 300) on (100, 150).
    const auto onView = [&](QPoint photo) {
        const QSize shown = f.FotoView->Picture().size();
        return QPoint(photo.x() * f.FotoView->width() / shown.width(),
                      photo.y() * f.FotoView->height() / shown.height());
    };
    clickOn(f.btnLeftEye);
    clickOn(f.FotoView, onView(leftEye));
    clickOn(f.btnRightEye);
    clickOn(f.FotoView, onView(rightEye));
    // Rotation is on only after both eyes are marked.
    ASSERT_TRUE(f.btnRotate->isEnabled()) << "the eyes are not both marked";
    clickOn(f.btnRotate);
    ASSERT_TRUE(f.mnuPrzywrocZdjecie->isEnabled());
}

void MainWindowLanguage::closeWithEscape(QWidget& dialog)
{
    keyClick(&dialog, Qt::Key_Escape);
    // The dialog closed, so there is nothing to report.
    if (!dialog.isVisible())
        return;
    ADD_FAILURE() << "Escape left " << dialog.metaObject()->className() << " open";
    // Closed anyway, so a failing test does not leave it open.
    dialog.close();
}

}  // namespace vimago::test
