#include "common/formparts.h"
#include "common/widgetmessages.h"
#include "designer/drukmain.h"
#include "designer/designerstart.h"
#include "designer/designertexts.h"
#include "designer/printoutsfile.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "printout/reportpreview.h"
#include "tests/designer/designertest.h"
#include "tests/support/pump.h"
#include "tests/support/screensize.h"
#include "tests/support/windowpointer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <QPointer>
#include <QAbstractItemView>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

using namespace vimago;

namespace {

struct EditionCase {
    Edition edition;
    const char* executable;
    const char* printouts;
    const char* language;
    const char* tag;
};

const EditionCase kEditions[] = {
    {Edition::Polish, "VimagoDruk", "VimagoPrintoutsPL.xml", "Polish.ini", "pl"},
    {Edition::English, "VimagoDrukEN", "VimagoPrintoutsEN.xml", "English.ini", "en"},
    {Edition::French, "VimagoDrukFR", "VimagoPrintoutsFR.xml", "French.ini", "fr"},
};

QStringList filesOf(const EditionCase& e)
{
    return {e.printouts, e.language, "P_PaszportIcon.bmp", "Podstawowy.wmf"};
}

template <class T>
T* child(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(c) << name;
    return c;
}

using vimago::test::leave;
using vimago::test::type;

void replaceText(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    type(edit, text);
}

QString artifactFolder()
{
    const QString dir = QStringLiteral(VIMAGO_BIN_DIR "/../test-artifacts");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// Not blank: many colours, and neither one colour nor empty.
int distinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// A started window on a copy of the shipped files, messages recorded.
struct Started {
    explicit Started(const EditionCase& e = kEditions[1])
        : folder(filesOf(e)), window(e.edition)
    {
        ok = window.FormShow(e.executable);
        window.show();
    }
    test::ProgramFolder folder;
    RecordingMessages shown;
    ScopedMessageService service{&shown};
    TfrmMainDruk window;
    bool ok = false;
};

}  // namespace

// The real window on a program folder: the list, the preview page, an edit that leaves the
// margins, and the save that keeps the last edit although no control was left.
TEST(DesignerWindow, EndToEnd)
{
    Started s;
    ASSERT_TRUE(s.ok);
    TfrmMainDruk& w = s.window;
    auto* list = child<QComboBox>(w, "cbPrintouts");
    ASSERT_EQ(list->count(), 8);
    EXPECT_EQ(list->itemText(0), "Passport 35x45 (2x2)");
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(child<QLabel>(w, "lblTemplateXMLFile")->text(), "VimagoPrintoutsEN.xml");
    EXPECT_EQ(w.windowTitle(), "Vimago - designing printout templates");
    EXPECT_EQ(child<QLabel>(w, "sbStatusPanel0")->text(), "v. 1.0");
    ASSERT_EQ(w.preview()->Report(), &w.session().report());
    EXPECT_EQ(w.preview()->PageCount(), 1);
    EXPECT_EQ(w.session().report().Pages[0]->SizeMm(), QSizeF(100, 150));
    EXPECT_EQ(child<QLineEdit>(w, "eWidth")->text(), "100");
    EXPECT_EQ(child<QLabel>(w, "lblWidth")->text(), "Page width [mm]");
    EXPECT_EQ(child<QSpinBox>(w, "ePhotoBackgrFrom")->maximum(), 255);

    child<QCheckBox>(w, "chkNoErrosWarn")->setChecked(true);
    auto* width = child<QLineEdit>(w, "eWidth");
    replaceText(width, "60,5");
    EXPECT_TRUE(w.session().RefreshPending());
    leave(width);
    EXPECT_EQ(child<QLabel>(w, "sbStatusPanel1")->text(), "WARNING! Out of margins");
    EXPECT_EQ(child<QLabel>(w, "sbStatusPanel0")->text(), "  Changes!");
    EXPECT_EQ(w.session().report().Pages[0]->SizeMm(), QSizeF(60.5, 150));

    // An edit still in its control is saved with the file.
    replaceText(width, "100");
    replaceText(child<QLineEdit>(w, "eMargin"), "4.5");
    w.findChild<QAction*>("actnZapiszDoPliku")->trigger();
    pugi::xml_document saved;
    QString error;
    ASSERT_TRUE(LoadPrintoutsDocument(saved, s.folder.file("VimagoPrintoutsEN.xml"), &error));
    TemplateList savedList;
    savedList.Reset(saved);
    EXPECT_EQ(QString(FirstDescendant(savedList.EntryElement(0), "Margin").attribute("Value").value()),
              "4.5");
    EXPECT_EQ(QString(FirstDescendant(savedList.EntryElement(0), "Width").attribute("Value").value()),
              "100");
    EXPECT_FALSE(w.session().Unsaved());
    EXPECT_EQ(child<QLabel>(w, "sbStatusPanel1")->text(), "");
}

TEST(DesignerWindow, OutputKindArrangesTheBands)
{
    Started s;
    auto* dest = child<QComboBox>(s.window, "ePrintDest");
    struct Case {
        int index;
        QStringList visible;
    };
    const Case cases[] = {
        {4, {"smbHeader", "smbJpegPhoto", "smbCommon", "JvScrollMaxBand1"}},
        {1, {"smbHeader", "smbPrintDPI", "smbPrintout", "smbCommon", "JvScrollMaxBand1"}},
        {0, {"smbHeader", "smbPrintout", "smbCommon", "JvScrollMaxBand1"}},
    };
    for (const Case& c : cases) {
        dest->setCurrentIndex(c.index);
        QApplication::processEvents();
        QStringList visible;
        QList<std::pair<int, QString>> byPosition;
        for (const QString& band : TPropertyPanel::BandNames()) {
            QWidget* b = s.window.findChild<QWidget*>(band);
            if (b->isVisible()) byPosition.push_back({b->y(), band});
        }
        std::sort(byPosition.begin(), byPosition.end());
        for (const auto& p : byPosition) visible << p.second;
        EXPECT_EQ(visible, c.visible) << c.index;
    }
}

// Renaming in place: the list entry changes and stays selected.
TEST(DesignerWindow, RenamingKeepsTheEntrySelected)
{
    Started s;
    auto* list = child<QComboBox>(s.window, "cbPrintouts");
    list->setCurrentIndex(3);
    auto* name = child<QLineEdit>(s.window, "ePrintName");
    replaceText(name, "Studio 3x4");
    leave(name);
    EXPECT_EQ(list->itemText(3), "Studio 3x4");
    EXPECT_EQ(list->currentIndex(), 3);
    EXPECT_EQ(list->count(), 8);
}

// Enter and the arrows move the focus and never edit the text.
TEST(DesignerWindow, KeysMoveTheFocus)
{
    Started s;
    s.window.activateWindow();
    QApplication::setActiveWindow(&s.window);
    auto* width = child<QLineEdit>(s.window, "eWidth");
    width->setFocus();
    QApplication::processEvents();
    if (!width->hasFocus()) GTEST_SKIP() << "the platform gives no focus";
    struct Case {
        Qt::Key key;
        const char* next;
    };
    const Case cases[] = {{Qt::Key_Return, "eMargin"}, {Qt::Key_Left, "eWidth"},
                          {Qt::Key_Right, "eMargin"}, {Qt::Key_Enter, "ePhotoCols"}};
    for (const Case& c : cases) {
        QWidget* from = QApplication::focusWidget();
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(from, &press);
        QApplication::processEvents();
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->objectName(), c.next);
    }
    EXPECT_EQ(width->text(), "100");
}

// Closing with unsaved changes asks; No keeps the window, Yes closes it.
TEST(DesignerWindow, CloseConfirmation)
{
    Started s;
    auto* margin = child<QLineEdit>(s.window, "eMargin");
    replaceText(margin, "6");  // still in the control when the window closes
    s.shown.answers = {MsgResult::No};
    EXPECT_FALSE(s.window.close());
    EXPECT_TRUE(s.window.isVisible());
    ASSERT_EQ(s.shown.shown.size(), 1u);
    EXPECT_EQ(s.shown.shown[0].buttons, MsgButtons::YesNoDefaultNo);
    s.shown.answers = {MsgResult::Yes};
    s.window.findChild<QAction*>("actnZamknij")->trigger();
    EXPECT_FALSE(s.window.isVisible());
    EXPECT_EQ(s.shown.shown.size(), 2u);
}

// An unreadable printouts file leaves nothing to edit or save.
TEST(DesignerWindow, UnreadableFileOffersNothing)
{
    test::ProgramFolder folder{{"P_PaszportIcon.bmp"}};
    folder.write("VimagoPrintoutsEN.xml", "<VimagoPrint><Printout");
    RecordingMessages shown;
    ScopedMessageService service(&shown);
    TfrmMainDruk w(Edition::English);
    EXPECT_TRUE(w.FormShow("VimagoDrukEN"));
    EXPECT_EQ(child<QComboBox>(w, "cbPrintouts")->count(), 0);
    EXPECT_FALSE(w.findChild<QAction*>("actnZapiszDoPliku")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w, "btnSaveChanges")->isEnabled());
    w.findChild<QAction*>("actnZapiszDoPliku")->trigger();
    EXPECT_EQ(folder.read("VimagoPrintoutsEN.xml"), QByteArray("<VimagoPrint><Printout"));
}

// Each edition's window at its design size, kept as a picture for the eye, with the sizes
// the editions differ in.
TEST(DesignerWindow, EditionScreenshots)
{
    for (const EditionCase& e : kEditions) {
        Started s(e);
        ASSERT_TRUE(s.ok) << e.tag;
        TfrmMainDruk& w = s.window;
        w.resize(814, 615);
        QApplication::processEvents();
        const DesignerLayout sizes = DesignerLayoutOf(e.edition);
        // The design's sizes, wider only where the captions need it in this font: no wider
        // than the widest caption's button.
        auto* column = child<QWidget>(w, "CategoryButtons1");
        int widestButton = sizes.actionButtonWidth;
        for (const QToolButton* b : column->findChildren<QToolButton*>())
            widestButton = std::max(widestButton, b->sizeHint().width());
        for (const QToolButton* b : column->findChildren<QToolButton*>())
            EXPECT_EQ(b->width(), widestButton) << b->objectName().toStdString();
        EXPECT_GE(child<QWidget>(w, "btnZapiszDoPliku")->width(), sizes.actionButtonWidth);
        // Two buttons side by side with the grid's spacing and margins (4 and 2 + 2 pixels).
        EXPECT_GE(column->width(), sizes.actionColumnWidth);
        EXPECT_LE(column->width(), std::max(sizes.actionColumnWidth, 2 * widestButton + 8));
        auto* save = child<QPushButton>(w, "btnSaveChanges");
        EXPECT_GE(save->width(), sizes.saveButtonWidth);
        EXPECT_LE(save->width(), std::max(sizes.saveButtonWidth, save->sizeHint().width()));
        EXPECT_EQ(save->font().bold(), sizes.saveButtonBold);
        EXPECT_EQ(save->text(), designerText(e.edition, designer_text::SaveChanges));
        EXPECT_EQ(child<QWidget>(w, "scrlProperties")->width(), 329);
        EXPECT_EQ(child<QWidget>(w, "bgTop")->height(), 81);
        const QImage shot = w.grab().toImage();
        EXPECT_EQ(shot.size(), QSize(814, 615));
        EXPECT_GT(distinctColours(shot), 50) << e.tag;
        const QString path = artifactFolder() + QStringLiteral("/designer-%1.png").arg(e.tag);
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
    }
}

// Each edition at its design size: every text fits its control and every control takes the
// clicks at its centre.
TEST(DesignerWindow, TextsFitAndControlsTakeTheirClicks)
{
    for (const EditionCase& e : kEditions) {
        SCOPED_TRACE(e.tag);
        Started s(e);
        ASSERT_TRUE(s.ok);
        TfrmMainDruk& w = s.window;
        w.resize(814, 615);
        QApplication::processEvents();
        EXPECT_EQ(test::clippedTexts(&w).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(test::coveredControls(&w).join(QLatin1Char('\n')).toStdString(), "");
    }
}

// What the X server shows of a window: neither black nor one colour, with light ground and
// dark text.
::testing::AssertionResult showsText(const QImage& shot)
{
    if (shot.isNull()) return ::testing::AssertionFailure() << "no picture";
    int black = 0, light = 0, dark = 0, all = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const int grey = qGray(shot.pixel(x, y));
            ++all;
            if (shot.pixel(x, y) == qRgb(0, 0, 0)) ++black;
            if (grey > 200) ++light;
            if (grey < 100) ++dark;
        }
    if (black * 3 > all || light * 2 < all || dark == 0 || distinctColours(shot) < 3)
        return ::testing::AssertionFailure() << black << " black, " << light << " light, " << dark
                                             << " dark of " << all;
    return ::testing::AssertionSuccess();
}

// The windows a click opens, each grabbed from the screen once the X server shows it: the
// modal window, then (where it has one) its printer list opened; then closed.
std::vector<QImage> shotsOfWhatOpens(QWidget* button)
{
    std::vector<QImage> shots;
    QPointer<QWidget> modal;
    QPointer<QComboBox> printers;
    const auto shown = [](QWidget* w) {
        return w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed();
    };
    const auto grab = [](QWidget* w) { return w->screen()->grabWindow(w->winId()).toImage(); };
    QTimer hand;
    hand.setInterval(10);
    QObject::connect(&hand, &QTimer::timeout, [&] {
        if (!modal) {
            QWidget* now = QApplication::activeModalWidget();
            if (!shown(now)) return;
            modal = now;
            shots.push_back(grab(now));
            printers = now->findChild<QComboBox*>(QStringLiteral("printers"));
            if (!printers || !printers->isVisible()) {
                now->close();
                return;
            }
            test::clickOn(printers);
            return;
        }
        if (!printers) return;
        QWidget* popup = printers->view()->window();
        if (!shown(popup)) return;
        shots.push_back(grab(popup));
        printers->hidePopup();
        printers = nullptr;
        modal->close();
    });
    hand.start();
    test::clickOn(button);
    hand.stop();
    return shots;
}

// The same under a real X server when one can be started: the test program runs itself
// under xvfb-run and grabs the screen.
TEST(DesignerWindow, EditionScreenshotsUnderXvfb)
{
    if (qEnvironmentVariableIsSet("VIMAGO_DESIGNER_XVFB_CHILD")) {
        for (const EditionCase& e : kEditions) {
            Started s(e);
            ASSERT_TRUE(s.ok);
            s.window.move(0, 0);
            for (int i = 0; i < 500 && !(s.window.windowHandle() && s.window.windowHandle()->isExposed()); ++i) {
                QApplication::processEvents(QEventLoop::AllEvents, 20);
                QThread::msleep(5);
            }
            for (int i = 0; i < 20; ++i) QApplication::processEvents();
            const QImage shot =
                s.window.screen()->grabWindow(s.window.winId()).toImage();
            EXPECT_GT(distinctColours(shot), 50) << e.tag;
            EXPECT_TRUE(shot.save(artifactFolder() + QStringLiteral("/designer-%1-xvfb.png").arg(e.tag)));

            // The boxes its buttons open paint at once: the new template's rename box, the
            // test print's dialog (or the box saying no printer is reached) and its printer list.
            WidgetMessages boxes;
            ScopedMessageService onScreen(&boxes);
            for (const char* button : {"btnNowySzablon", "btnTestujWydruk"}) {
                SCOPED_TRACE(button);
                const std::vector<QImage> shots = shotsOfWhatOpens(child<QWidget>(s.window, button));
                ASSERT_FALSE(shots.empty());
                for (size_t i = 0; i < shots.size(); ++i) {
                    EXPECT_TRUE(showsText(shots[i])) << e.tag << " " << i;
                    EXPECT_TRUE(shots[i].save(artifactFolder() + QStringLiteral("/designer-%1-%2-%3-xvfb.png")
                                                                  .arg(e.tag, QLatin1String(button))
                                                                  .arg(i)));
                }
            }
        }
        return;
    }
    if (qEnvironmentVariableIsSet("VIMAGO_NO_XVFB") || !test::haveTool("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed";
    qputenv("VIMAGO_DESIGNER_XVFB_CHILD", "1");
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The X platform's system libraries keep allocations of their own to the end; in a
    // sanitizer build the child leaves them out of its leak report, beside what the suite's
    // own suppressions leave out.
    QTemporaryDir temp;
    const QString suppressions = temp.filePath("lsan.supp");
    test::writeFile(suppressions, "leak:libdbus-1.so\nleak:libfontconfig.so\nleak:libxcb\n"
                                      + test::readFile(QStringLiteral(VIMAGO_SOURCE_DIR "/tests/lsan.supp")));
    const QByteArray oldLsan = qgetenv("LSAN_OPTIONS");
    qputenv("LSAN_OPTIONS", "suppressions=" + suppressions.toLocal8Bit());
    QByteArray out, err;
    const int rc = test::runTool("xvfb-run", {"-a", "-s", "-screen 0 1024x768x24",
                                              QCoreApplication::applicationFilePath(),
                                              "--gtest_filter=DesignerWindow.EditionScreenshotsUnderXvfb"},
                                 &out, &err, 120000);
    qunsetenv("VIMAGO_DESIGNER_XVFB_CHILD");
    qputenv("LSAN_OPTIONS", oldLsan);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    EXPECT_EQ(rc, 0) << out.toStdString() << err.toStdString();
    for (const EditionCase& e : kEditions)
        EXPECT_TRUE(QFile::exists(artifactFolder() + QStringLiteral("/designer-%1-xvfb.png").arg(e.tag)));
}

// The list actions reach the operations and keep the list control in step.
TEST(DesignerWindow, ListActionsKeepTheListInStep)
{
    Started s;
    auto* list = child<QComboBox>(s.window, "cbPrintouts");
    s.window.findChild<QAction*>("actnNowySzablon")->trigger();
    ASSERT_EQ(list->count(), 9);
    EXPECT_EQ(list->currentIndex(), 8);
    EXPECT_EQ(list->currentText(), s.window.session().templates().EntryName(8));
    EXPECT_EQ(s.window.session().CurrentPrintout(), s.window.session().templates().EntryElement(8));
    EXPECT_EQ(child<QLineEdit>(s.window, "ePrintName")->text(), list->currentText());
    EXPECT_TRUE(s.window.session().Unsaved());

    list->setCurrentIndex(2);
    const QString third = list->itemText(3);
    s.shown.answers = {MsgResult::Yes};
    s.window.findChild<QAction*>("actnUsunSzablon")->trigger();
    ASSERT_EQ(list->count(), 8);
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(list->itemText(2), third);
    EXPECT_EQ(s.window.session().CurrentPrintout(), s.window.session().templates().EntryElement(0));
}

// Every language file carries the window's section, and every key names a component of the
// window; the English file says what the English window shows.
TEST(DesignerWindow, LanguageFileSections)
{
    TfrmMainDruk english(Edition::English);
    english.LocalizeCaptions();
    for (const char* file : {"English.ini", "French.ini", "Polish.ini", "Dutch.ini"}) {
        const IniDocument ini = IniDocument::load(test::sourceDataFile(file));
        const QStringList keys = ini.keys("frmMainDruk");
        EXPECT_GE(keys.size(), 30) << file;
        for (const QString& key : keys) {
            const QStringList parts = key.split('.');
            ASSERT_GE(parts.size(), 2) << file << " " << key.toStdString();
            EXPECT_EQ(parts[0], "frmMainDruk");
            if (parts.size() == 3) {
                EXPECT_TRUE(english.findChild<QObject*>(parts[1])) << file << " " << key.toStdString();
            }
            EXPECT_FALSE(ini.value("frmMainDruk", key)->isEmpty()) << file << " " << key.toStdString();
        }
    }
    const IniDocument en = IniDocument::load(test::sourceDataFile("English.ini"));
    EXPECT_EQ(en.value("frmMainDruk", "frmMainDruk.Caption"), english.windowTitle());
    EXPECT_EQ(en.value("frmMainDruk", "frmMainDruk.chkRefresAuto.Caption"),
              english.findChild<QCheckBox*>("chkRefresAuto")->text());
}

// On a 1024 x 768 screen each edition's window, placed as the program places it, and the boxes
// its buttons open lie inside the screen's free area, frame included.
TEST(DesignerWindow, WindowsFitASmallScreen)
{
    if (!test::runsOnScreen(QSize(1024, 768)))
        return;
    for (const EditionCase& e : kEditions) {
        SCOPED_TRACE(e.tag);
        Started s(e);
        ASSERT_TRUE(s.ok);
        CentreOnScreen(&s.window);
        ASSERT_TRUE(test::pumpUntil([&] { return s.window.windowHandle()->isExposed(); }));
        EXPECT_EQ(test::windowsOffScreen({&s.window}).join('\n').toStdString(), "");
        WidgetMessages boxes;
        ScopedMessageService onScreen(&boxes);
        for (const char* button : {"btnNowySzablon", "btnTestujWydruk"}) {
            bool opened = false;
            test::whenModal<QDialog>([&](QDialog& dialog) {
                opened = true;
                QApplication::processEvents();
                EXPECT_EQ(test::windowsOffScreen({&dialog}).join('\n').toStdString(), "") << button;
                dialog.reject();
            });
            test::clickOn(child<QWidget>(s.window, button));
            EXPECT_TRUE(opened) << button;
        }
    }
}
