// The designer window's test outputs and print dialog, driven as the operator drives them.
#include "designer/drukmain.h"
#include "designer/printoutsfile.h"
#include "platform/messages.h"
#include "printout/reportpage.h"
#include "tests/designer/designertest.h"
#include "tests/printout/reportpdf_test.h"

#include <QAbstractButton>
#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>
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
