// The designer window's test outputs and print dialog, driven as the operator drives them.
#include "designer/drukmain.h"
#include "designer/printoutsfile.h"
#include "platform/messages.h"
#include "printout/reportpage.h"
#include "tests/designer/designertest.h"
#include "platform/printers.h"
#include "tests/printout/reportpdf_test.h"
#include "tests/support/printjobs.h"
#include "tests/support/windowpointer.h"

#include <QAbstractButton>
#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <pugixml.hpp>

#include <functional>

using namespace vimago;

namespace {

struct EditionFiles {
    Edition edition;
    const char* executable;
    const char* printouts;
    const char* language;
};

const EditionFiles kEnglish{Edition::English, "VimagoDrukEN", "VimagoPrintoutsEN.xml", "English.ini"};
const EditionFiles kFrench{Edition::French, "VimagoDrukFR", "VimagoPrintoutsFR.xml", "French.ini"};
const EditionFiles kPolish{Edition::Polish, "VimagoDruk", "VimagoPrintoutsPL.xml", "Polish.ini"};

// A window on a copy of the shipped files; `prepare` changes the folder before the start.
struct Window {
    explicit Window(const EditionFiles& e,
                    const std::function<void(test::ProgramFolder&)>& prepare = {})
        : folder({e.printouts, e.language, "P_PaszportIcon.bmp", "Podstawowy.wmf"}),
          window(e.edition)
    {
        if (prepare) prepare(folder);
        ok = window.FormShow(e.executable);
        window.show();
    }
    void trigger(const char* action) { window.findChild<QAction*>(action)->trigger(); }
    template <class T>
    T* child(const char* name)
    {
        T* c = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(c) << name;
        return c;
    }

    test::ProgramFolder folder;
    RecordingMessages shown;
    ScopedMessageService service{&shown};
    TfrmMainDruk window;
    bool ok = false;
};

using vimago::test::leave;
using vimago::test::type;

void replaceAndLeave(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    type(edit, text);
    leave(edit);
}

// Answers every print dialog that comes up: reads its texts, then prints or cancels.
struct PrintDialogHand {
    explicit PrintDialogHand(bool print) : m_print(print)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || dialog == m_answered) return;
            m_answered = dialog;
            ++dialogs;
            title = dialog->windowTitle();
            if (auto* g = dialog->findChild<QGroupBox*>("printerGroup")) printerGroup = g->title();
            if (auto* b = dialog->findChild<QAbstractButton*>("properties")) properties = b->text();
            if (auto* b = dialog->findChild<QAbstractButton*>("printAll")) allPages = b->text();
            for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
                if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel)) cancelButton = cancel->text();
            if (m_print)
                dialog->accept();
            else
                dialog->reject();
        });
        m_timer.start();
    }
    int dialogs = 0;
    QString title, printerGroup, properties, allPages, cancelButton;

private:
    bool m_print;
    QTimer m_timer;
    QPointer<QPrintDialog> m_answered;
};

void useTestQueue(test::ProgramFolder& folder, const QString& queue)
{
    folder.write("vimago.ini", "[Ustawienia]\nUsePrinter=" + queue.toUtf8() + "\n");
}

// The choice box of a printer option in the print dialog's properties, found by its label.
QComboBox* ppdChoice(QWidget& properties, const QString& label)
{
    for (QFormLayout* form : properties.findChildren<QFormLayout*>()) {
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem* name = form->itemAt(row, QFormLayout::LabelRole);
            QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
            auto* text = name ? qobject_cast<QLabel*>(name->widget()) : nullptr;
            if (!text || text->text() != label || !field || !field->widget()) continue;
            if (auto* box = qobject_cast<QComboBox*>(field->widget())) return box;
            if (auto* box = field->widget()->findChild<QComboBox*>()) return box;
        }
    }
    return nullptr;
}

// The button of a standard kind that `window` shows itself (not one of a hidden window inside
// it).
QPushButton* shownButton(QWidget* window, QDialogButtonBox::StandardButton which)
{
    for (QDialogButtonBox* box : window->findChildren<QDialogButtonBox*>()) {
        QPushButton* b = box->button(which);
        if (b && b->window() == window && b->isVisible()) return b;
    }
    return nullptr;
}

// The operator's hand on the print dialog: the printer's options under "Properties", the
// two-sided choice under "Options", then Print.
struct PrintOptionsHand {
    PrintOptionsHand(QList<std::pair<QString, QString>> choices, const char* duplex)
        : m_choices(std::move(choices)), m_duplex(duplex)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { step(); });
        m_timer.start();
    }
    QString printer;           // the queue the dialog opened on
    QString shownMediaType;    // the media type the properties showed first
    QStringList missing;       // choices the properties did not offer
    bool printed = false;

private:
    void step()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
            if (m_propertiesAsked && !m_propertiesDone) return;
            if (!m_propertiesAsked) {
                m_propertiesAsked = true;
                if (auto* printers = dialog->findChild<QComboBox*>("printers"))
                    printer = printers->currentText();
                for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
                    for (QAbstractButton* b : box->buttons())
                        if (box->buttonRole(b) == QDialogButtonBox::ResetRole && b->window() == dialog
                            && b->isVisible())
                            test::clickOn(b);  // "Options >>"
                // The dialog's own choice, not its namesake in the printer's properties (a
                // window of its own, still hidden).
                QAbstractButton* radio = nullptr;
                for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>(m_duplex))
                    if (b->window() == dialog) radio = b;
                if (auto* tabs = radio ? radio->parentWidget() : nullptr) {
                    while (tabs && !qobject_cast<QTabWidget*>(tabs)) tabs = tabs->parentWidget();
                    if (auto* t = qobject_cast<QTabWidget*>(tabs)) {
                        for (int i = 0; i < t->count(); ++i)
                            if (t->widget(i)->isAncestorOf(radio))
                                test::clickOn(t->tabBar(), t->tabBar()->tabRect(i).center());
                    }
                }
                // On its round mark: a radio button takes no click beyond its text.
                if (radio) test::clickOn(radio, QPoint(6, radio->height() / 2));
                EXPECT_TRUE(radio && radio->isChecked()) << m_duplex;
                // The properties open a dialog of their own: pressed outside this handler.
                auto* properties = dialog->findChild<QAbstractButton*>("properties");
                EXPECT_TRUE(properties);
                if (properties)
                    QTimer::singleShot(0, properties, [properties] { test::clickOn(properties); });
                return;
            }
            if (!printed) {
                printed = true;
                if (QPushButton* ok = shownButton(dialog, QDialogButtonBox::Ok)) test::clickOn(ok);
            }
            return;
        }
        const bool properties =
            qstrcmp(modal->metaObject()->className(), "QPrintPropertiesDialog") == 0;
        if (properties && !m_propertiesDone) {
            m_propertiesDone = true;
            if (QComboBox* media = ppdChoice(*modal, "Media Type"))
                shownMediaType = media->currentText();
            for (const auto& [label, choice] : m_choices) {
                QComboBox* box = ppdChoice(*modal, label);
                const int index = box ? box->findText(choice) : -1;
                if (index < 0) {
                    missing << label + ": " + choice;
                    continue;
                }
                box->setCurrentIndex(index);
            }
            if (QPushButton* ok = shownButton(modal, QDialogButtonBox::Ok)) test::clickOn(ok);
        }
    }

    QList<std::pair<QString, QString>> m_choices;
    const char* m_duplex;
    bool m_propertiesAsked = false;
    bool m_propertiesDone = false;
    QTimer m_timer;
};

}  // namespace

// The test print's dialog speaks the edition's language: the English and French editions
// take their language file's texts, the Polish one keeps its own whatever its file says.
TEST(DesignerPrintDialog, SpeaksTheEditionsLanguage)
{
    struct Case {
        const EditionFiles& edition;
        const char* title;
        const char* printer;
        const char* properties;
        const char* all;
        const char* cancel;
    } cases[] = {
        {kEnglish, "Print", "Printer", "Properties", "All", "Cancel"},
        {kFrench, "Imprimer", "Imprimante", "Propriétés", "Toutes", "Annuler"},
        {kPolish, "Drukuj", "Drukarka", "Właściwości", "Wszystkie", "Anuluj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition.language);
        Window w(c.edition, [](test::ProgramFolder& folder) {
            // The Polish edition's dialog reads nothing from its file.
            QByteArray polish = folder.read("Polish.ini");
            if (polish.isEmpty()) return;
            polish.replace("53041=Drukarka", "53041=Z pliku");
            folder.write("Polish.ini", polish);
        });
        ASSERT_TRUE(w.ok);
        // A printer to print on, whether the machine has a print server or not.
        ScopedPrinterList printers(QList<PrinterEntry>{{"Studio_Photo", "Studio photo printer"}});
        PrintDialogHand hand(false);
        w.trigger("actnTestujWydruk");
        ASSERT_EQ(hand.dialogs, 1);
        EXPECT_EQ(hand.title, c.title);
        EXPECT_EQ(hand.printerGroup, c.printer);
        EXPECT_EQ(hand.properties, c.properties);
        EXPECT_EQ(hand.allPages, c.all);
        EXPECT_EQ(hand.cancelButton, c.cancel);
        EXPECT_TRUE(w.shown.shown.empty()) << w.shown.texts().join('\n').toStdString();
    }
}

// A test print after a preview that failed is refused with the build's reason and nothing
// reaches the printer; mended, the same template prints.
TEST(DesignerPrintDialog, APageThatCouldNotBeBuiltIsNotPrinted)
{
    const auto server = test::testPrintServer();
    struct Case {
        const char* title;  // the template's name, and so the print job's
        int entry;
        std::function<void(Window&)> spoil;
        std::function<void(Window&)> mend;
    } cases[] = {
        {"RefusedZeroWidth", 0,
         [](Window& w) { replaceAndLeave(w.child<QLineEdit>("ePhotoWidth"), "0"); },
         [](Window& w) { replaceAndLeave(w.child<QLineEdit>("ePhotoWidth"), "35"); }},
        {"RefusedDpi", 4,  // "BMP sheet": a file kind, printed on paper too
         [](Window& w) {
             auto* dpi = w.child<QSpinBox>("ePrintDPI");
             dpi->setValue(5000);
             leave(dpi);
         },
         [](Window& w) {
             auto* dpi = w.child<QSpinBox>("ePrintDPI");
             dpi->setValue(300);
             leave(dpi);
         }},
        {"RefusedNoPhoto", 0,
         [](Window& w) { ASSERT_TRUE(QFile::remove(w.folder.file("P_PaszportIcon.bmp"))); },
         [](Window& w) {
             ASSERT_TRUE(QFile::copy(test::sourceDataFile("P_PaszportIcon.bmp"),
                                     w.folder.file("P_PaszportIcon.bmp")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Window w(kEnglish, [&](test::ProgramFolder& folder) {
            if (server) useTestQueue(folder, server->queue);
        });
        ASSERT_TRUE(w.ok);
        w.child<QComboBox>("cbPrintouts")->setCurrentIndex(c.entry);
        replaceAndLeave(w.child<QLineEdit>("ePrintName"), c.title);
        ASSERT_EQ(w.window.session().report().Title, c.title);
        const QStringList before = server ? test::pdfFilesIn(server->outputDir) : QStringList();

        c.spoil(w);
        {
            PrintDialogHand hand(true);
            w.trigger("actnTestujWydruk");
            EXPECT_EQ(hand.dialogs, 0);
        }
        const QString reason = w.window.session().report().BuildError;
        ASSERT_FALSE(reason.isEmpty());
        EXPECT_EQ(w.shown.texts(), QStringList{"ERROR! Test print failed: " + reason});

        if (!server) continue;
        w.shown.shown.clear();
        c.mend(w);
        {
            PrintDialogHand hand(true);
            w.trigger("actnTestujWydruk");
            EXPECT_EQ(hand.dialogs, 1);
        }
        EXPECT_TRUE(w.shown.shown.empty()) << w.shown.texts().join('\n').toStdString();
        // The queue prints in order: once the mended page is there, a blank one sent before
        // it would be there too.
        const QString pdf = test::waitForNewPdf(server->outputDir, before, c.title);
        ASSERT_FALSE(pdf.isEmpty()) << "nothing arrived in " << server->outputDir.toStdString();
        QStringList arrived;
        for (const QString& name : test::pdfFilesIn(server->outputDir))
            if (!before.contains(name) && name.contains(c.title)) arrived << name;
        EXPECT_EQ(arrived.size(), 1) << arrived.join(", ").toStdString();
    }
}

// What the operator picks under the print dialog's properties and options reaches the print
// job, over the queue's defaults the user saved with lpoptions; the page keeps its own paper
// and size. The job is read back from the print server.
TEST(DesignerPrintDialog, ChosenOptionsAndSavedDefaultsReachTheJob)
{
    const auto server = test::testPrintServer();
    if (!server || server->photoQueue.isEmpty())
        GTEST_SKIP() << "no test print server with a photo queue (scripts/cups-test-server start)";
    struct Case {
        const char* title;
        QStringList saved;  // lpoptions -o
        QList<std::pair<QString, QString>> chosen;  // label and choice under the properties
        const char* duplex;
        QMap<QString, QString> expected;  // in the job
    } cases[] = {
        {"PhotoOptionsChosen",
         {"MediaType=Photo", "media=A4"},
         {{"Quality", "Photo"}, {"Paper Source", "Photo Tray"}, {"Color Mode", "Grayscale"}},
         "duplexLong",
         {{"MediaType", "Photo"}, {"cupsPrintQuality", "High"}, {"InputSlot", "PhotoTray"},
          {"ColorModel", "Gray"}, {"sides", "two-sided-long-edge"}, {"print-scaling", "none"}}},
        // Set back to the printer's own default in the dialog, the saved default gives way.
        {"PhotoDefaultSetBack",
         {"MediaType=Photo", "cupsPrintQuality=High"},
         {{"Media Type", "Plain Paper"}},
         "noDuplex",
         {{"MediaType", "Plain"}, {"cupsPrintQuality", "High"}, {"sides", "one-sided"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        test::SavedPrinterDefaults saved(server->photoQueue, c.saved);
        Window w(kPolish,
                 [&](test::ProgramFolder& folder) { useTestQueue(folder, server->photoQueue); });
        ASSERT_TRUE(w.ok);
        w.child<QComboBox>("cbPrintouts")->setCurrentIndex(0);
        replaceAndLeave(w.child<QLineEdit>("ePrintName"), c.title);
        {
            PrintOptionsHand hand(c.chosen, c.duplex);
            test::clickOn(w.child<QWidget>("btnTestujWydruk"));
            EXPECT_TRUE(hand.printed);
            EXPECT_EQ(hand.printer.toStdString(), server->photoQueue.toStdString());
            EXPECT_EQ(hand.shownMediaType.toStdString(), "Photo Paper")
                << "the dialog shows the saved default";
            EXPECT_TRUE(hand.missing.isEmpty()) << hand.missing.join(", ").toStdString();
        }
        EXPECT_TRUE(w.shown.shown.empty()) << w.shown.texts().join('\n').toStdString();
        const QMap<QString, QString> job = test::jobAttributes(server->photoQueue, c.title);
        ASSERT_FALSE(job.isEmpty()) << "no job on the server";
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_EQ(job.value(it.key(), "(none)").toStdString(), it.value().toStdString())
                << it.key().toStdString();
        const TReport& report = w.window.session().report();
        ASSERT_FALSE(report.Pages.empty());
        EXPECT_EQ(job.value("PageSize").toStdString(),
                  cupsPageSizeOption(report.Pages.front()->PageLayout()).toStdString());
        EXPECT_FALSE(job.value("media").contains("a4", Qt::CaseInsensitive))
            << job.value("media").toStdString();
    }
}

// A job the print server refuses is a failed print: the operator is told, in the language of
// the program, which printer refused it and why.
TEST(DesignerPrintDialog, AJobTheServerRefusesIsReportedAsAFailure)
{
    const auto server = test::testPrintServer();
    if (!server || server->photoQueue.isEmpty())
        GTEST_SKIP() << "no test print server with a photo queue (scripts/cups-test-server start)";
    // CUPS's own tools, which a user's PATH may leave out.
    const auto tool = [](const char* name) {
        const QString found = QStandardPaths::findExecutable(name);
        return found.isEmpty() ? QStringLiteral("/usr/sbin/") + name : found;
    };
    ASSERT_EQ(test::runTool(tool("cupsreject"), {"-r", "Out of photo paper", server->photoQueue}),
              0);
    struct Accept {
        QString tool, queue;
        ~Accept() { test::runTool(tool, {queue}); }
    } acceptAgain{tool("cupsaccept"), server->photoQueue};
    Window w(kPolish,
             [&](test::ProgramFolder& folder) { useTestQueue(folder, server->photoQueue); });
    ASSERT_TRUE(w.ok);
    w.child<QComboBox>("cbPrintouts")->setCurrentIndex(0);
    replaceAndLeave(w.child<QLineEdit>("ePrintName"), "PhotoRefused");
    {
        PrintDialogHand hand(true);
        test::clickOn(w.child<QWidget>("btnTestujWydruk"));
        EXPECT_EQ(hand.dialogs, 1);
    }
    ASSERT_EQ(w.shown.shown.size(), 1u) << w.shown.texts().join('\n').toStdString();
    EXPECT_EQ(w.shown.shown[0].kind, MsgKind::Error);
    const QString text = w.shown.shown[0].text;
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("Drukarka nie przyjęła wydruku: ") +
                                server->photoQueue))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(")") && text.contains("accepting jobs"))
        << "the server's reason: " << text.toStdString();
    EXPECT_TRUE(test::jobAttributes(server->photoQueue, "PhotoRefused").isEmpty());
}

// With the print server unreachable the test print says so instead of opening Qt's dialog,
// whose only choice then is a file in the home folder. The program runs itself with the print
// server at a socket where none listens (libcups reads its server once a process).
TEST(DesignerPrintDialog, AnUnreachablePrintServerIsTold)
{
    if (qEnvironmentVariableIsSet("VIMAGO_DEAD_PRINT_SERVER_CHILD")) {
        const struct {
            const EditionFiles& edition;
            const char* text;
        } cases[] = {
            {kEnglish, "No printer can be reached: the print server does not answer or no "
                       "printer is installed."},
            {kPolish, "Żadna drukarka nie jest dostępna: serwer wydruku nie odpowiada albo nie "
                      "ma zainstalowanej drukarki."},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.edition.language);
            Window w(c.edition);
            ASSERT_TRUE(w.ok);
            w.child<QComboBox>("cbPrintouts")->setCurrentIndex(0);
            PrintDialogHand hand(true);
            test::clickOn(w.child<QWidget>("btnTestujWydruk"));
            EXPECT_EQ(hand.dialogs, 0);
            ASSERT_EQ(w.shown.shown.size(), 1u);
            EXPECT_EQ(w.shown.shown[0].kind, MsgKind::Error);
            EXPECT_EQ(w.shown.shown[0].text.toStdString(), c.text);
        }
        return;
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A socket file that nothing listens on, as a stopped server leaves it.
    const QByteArray socketPath = QFile::encodeName(dir.filePath("cups.sock"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(socketPath.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);

    const QByteArray oldServer = qgetenv("CUPS_SERVER");
    const bool hadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    qputenv("CUPS_SERVER", socketPath);
    qputenv("VIMAGO_DEAD_PRINT_SERVER_CHILD", "1");
    QByteArray out, err;
    const int rc = test::runTool(QCoreApplication::applicationFilePath(),
                                 {"--gtest_filter=DesignerPrintDialog.AnUnreachablePrintServerIsTold"},
                                 &out, &err, 120000);
    qunsetenv("VIMAGO_DEAD_PRINT_SERVER_CHILD");
    if (hadServer)
        qputenv("CUPS_SERVER", oldServer);
    else
        qunsetenv("CUPS_SERVER");
    EXPECT_EQ(rc, 0) << out.toStdString() << err.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

// A file holding only the default template has no current template: the test outputs do
// nothing, as the list operations do.
TEST(DesignerTestOutputs, DoNothingWithoutACurrentTemplate)
{
    Window w(kEnglish, [](test::ProgramFolder& folder) {
        pugi::xml_document doc;
        QString error;
        ASSERT_TRUE(LoadPrintoutsDocument(doc, folder.file("VimagoPrintoutsEN.xml"), &error));
        pugi::xml_node root = doc.document_element();
        for (pugi::xml_node p = root.child("Printout"); p;) {
            pugi::xml_node next = p.next_sibling("Printout");
            if (std::string_view(p.attribute("PrintoutName").value()) != "Defa1.0.000")
                root.remove_child(p);
            p = next;
        }
        ASSERT_TRUE(doc.save_file(folder.file("VimagoPrintoutsEN.xml").toLocal8Bit().constData()));
    });
    ASSERT_TRUE(w.ok);
    ASSERT_EQ(w.child<QComboBox>("cbPrintouts")->count(), 0);
    ASSERT_FALSE(w.window.session().CurrentPrintout());
    PrintDialogHand hand(true);
    w.trigger("actnPlikGraficzny");
    w.trigger("actnTestujWydruk");
    EXPECT_EQ(hand.dialogs, 0);
    EXPECT_FALSE(QFile::exists(w.folder.file("TestRuzaVad.bmp")));
    EXPECT_FALSE(QFile::exists(w.folder.file("TestRuzaVad.jpg")));
    EXPECT_TRUE(w.shown.shown.empty()) << w.shown.texts().join('\n').toStdString();
    EXPECT_FALSE(w.window.session().Unsaved());
}

// A preset chosen from the DPI list counts also when it is the one the list shows: the
// number typed since then gives way to it.
TEST(DesignerDpiPresets, ChoosingTheShownPresetReplacesATypedValue)
{
    Window w(kEnglish);
    ASSERT_TRUE(w.ok);
    w.child<QComboBox>("cbPrintouts")->setCurrentIndex(4);  // "BMP sheet ... 300 dpi"
    auto* dpi = w.child<QSpinBox>("ePrintDPI");
    auto* presets = w.child<QComboBox>("elPrintDPI");
    ASSERT_EQ(presets->currentText(), "300");
    ASSERT_EQ(dpi->value(), 300);
    dpi->selectAll();
    type(dpi, "350");
    ASSERT_EQ(dpi->value(), 350);

    // The list opened and its shown entry taken with Enter, as the operator chooses it.
    presets->showPopup();
    QAbstractItemView* view = presets->view();
    ASSERT_TRUE(view->isVisible());
    view->setCurrentIndex(presets->model()->index(presets->findText("300"), 0));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    EXPECT_EQ(dpi->value(), 300);
    leave(dpi);
    EXPECT_EQ(QString(FirstDescendant(w.window.session().CurrentPrintout(), "PrintDPI")
                          .attribute("Value")
                          .value()),
              "300");

    // Another preset still counts as before.
    presets->showPopup();
    view->setCurrentIndex(presets->model()->index(presets->findText("600"), 0));
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(view, &again);
    EXPECT_EQ(dpi->value(), 600);
}

// A studio's notes in its printouts file (comments, a processing instruction, a document
// type) stay through the upgrade at the start and through a save.
TEST(DesignerPrintoutsFile, NotesSurviveTheUpgradeAndASave)
{
    for (const char* version : {"01.60.000", "01.50.000"}) {
        SCOPED_TRACE(version);
        Window w(kEnglish, [&](test::ProgramFolder& folder) {
            QByteArray xml = folder.read("VimagoPrintoutsEN.xml");
            const qsizetype root = xml.indexOf("<VimagoPrint");
            ASSERT_GE(root, 0);
            xml.insert(root, "<!DOCTYPE VimagoPrint>\n<!-- studio: keep the A4 sheet -->\n"
                             "<?studio-note checked=\"2026\"?>\n");
            xml.replace("version=\"01.60.000\"", "version=\"" + QByteArray(version) + "\"");
            const qsizetype first = xml.indexOf("<Printout", xml.indexOf("<Printout") + 1);
            xml.insert(first, "<!-- passport: the customer's favourite -->");
            folder.write("VimagoPrintoutsEN.xml", xml);
        });
        ASSERT_TRUE(w.ok);
        auto notesKept = [&](const char* when) {
            const QByteArray saved = w.folder.read("VimagoPrintoutsEN.xml");
            EXPECT_TRUE(saved.contains("<!DOCTYPE VimagoPrint>")) << when;
            EXPECT_TRUE(saved.contains("<!-- studio: keep the A4 sheet -->")) << when;
            EXPECT_TRUE(saved.contains("<?studio-note checked=\"2026\"?>")) << when;
            EXPECT_TRUE(saved.contains("<!-- passport: the customer's favourite -->")) << when;
            EXPECT_TRUE(saved.contains("version=\"01.60.000\"")) << when;
        };
        if (QByteArray(version) != "01.60.000") notesKept("upgraded at the start");
        replaceAndLeave(w.child<QLineEdit>("eMargin"), "4.5");
        w.trigger("actnZapiszDoPliku");
        EXPECT_FALSE(w.window.session().Unsaved());
        notesKept("saved");
        EXPECT_EQ(w.window.session().templates().EntryCount(), 8);
    }
}
