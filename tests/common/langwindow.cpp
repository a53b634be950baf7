/*
 * Builds the Polish test window used by the language-file tests. A small helper names each object
 * as it is created. makeLangWindow places each kind of translatable control on one dialog,
 * together with the cases the template writer must skip. The returned struct owns only the dialog;
 * every other pointer refers to a child that Qt deletes with it.
 */
#include "tests/common/langwindow.h"

#include "common/radiogroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

namespace vimago::test {

namespace {

// Sets the object name and hands back the same pointer, so creating and naming fit in one
// expression; the name is what keys the control in ini files.
template <class T>
T* named(T* object, const char* name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

}  // namespace

LangWindow makeLangWindow()
{
    LangWindow t;
    t.window = std::make_unique<QDialog>();
    QDialog* w = t.window.get();
    w->setObjectName("frmTest");
    // The title differs from the object name, so the window caption is written to templates.
    w->setWindowTitle(QStringLiteral("Okno testowe"));

    // The menu bar itself stays unnamed.
    auto* menuBar = new QMenuBar(w);
    t.miFile = named(new QMenu(QStringLiteral("&Plik"), menuBar), "miFile");
    menuBar->addMenu(t.miFile);
    t.miOpen = named(t.miFile->addAction(QStringLiteral("&Otwórz...")), "miOpen");
    t.miOpen->setStatusTip(QStringLiteral("Otwiera zdjęcie"));
    // A separator action, which the template must leave out.
    t.N1 = named(t.miFile->addSeparator(), "N1");
    // Its caption equals its own name, like lblSame below, and the template skips such captions.
    t.miSelf = named(t.miFile->addAction(QStringLiteral("miSelf")), "miSelf");

    // The token is part of the Polish text itself, so tests can check its conversion to LF.
    t.lblName = named(new QLabel(QStringLiteral("Imię*|*i nazwisko"), w), "lblName");
    t.lblName->setToolTip(QStringLiteral("Wpisz dane"));
    // outStatus and OutUpper differ only in the case of their prefix, which decides whether the
    // template writes them.
    t.outStatus = named(new QLabel(QStringLiteral("stan"), w), "outStatus");
    t.OutUpper = named(new QLabel(QStringLiteral("Górny"), w), "OutUpper");
    t.lblSame = named(new QLabel(QStringLiteral("lblSame"), w), "lblSame");
    t.btnSave = named(new QPushButton(QStringLiteral("&Zapisz"), w), "btnSave");
    // A real line break, so reading this tooltip by name gives it back with the token.
    t.btnSave->setToolTip(QStringLiteral("Zapisuje\nplik"));
    t.sbZoom = named(new QToolButton(w), "sbZoom");
    t.sbZoom->setText(QStringLiteral("Lupa"));
    t.sbZoom->setToolTip(QStringLiteral("Powiększenie"));

    t.gbOptions = named(new QGroupBox(QStringLiteral("Opcje"), w), "gbOptions");
    t.chkExif = named(new QCheckBox(QStringLiteral("Zapisz EXIF"), t.gbOptions), "chkExif");
    t.rbFlat = named(new QRadioButton(QStringLiteral("Płasko"), t.gbOptions), "rbFlat");
    t.eName = named(new QLineEdit(t.gbOptions), "eName");
    t.eName->setToolTip(QStringLiteral("Nazwisko klienta"));

    t.rgOutput = named(new RadioGroup(QStringLiteral("Wyjście"),
                                      {QStringLiteral("Drukarka"), QStringLiteral("Plik BMP"),
                                       QStringLiteral("Plik JPEG")},
                                      w),
                       "rgOutput");
    t.mInfo = named(new QPlainTextEdit(w), "mInfo");
    t.mInfo->setPlainText(QStringLiteral("Pierwsza linia\nDruga linia"));
    t.mNotes = named(new QPlainTextEdit(w), "mNotes");
    // The first line equals the control's name.
    t.mNotes->setPlainText(QStringLiteral("mNotes\nukryta"));
    t.mBound = named(new QTextEdit(w), "mBound");
    t.mBound->setPlainText(QStringLiteral("związana"));
    // The DataField dynamic property marks this memo as data-bound.
    t.mBound->setProperty("DataField", QStringLiteral("Opis"));
    t.cbPaper = named(new QComboBox(w), "cbPaper");
    t.cbPaper->addItems({QStringLiteral("A4"), QStringLiteral("10 x 15 cm")});

    t.pcPages = named(new QTabWidget(w), "pcPages");
    // Created without a parent; addTab reparents it, so the dialog still owns it.
    t.tsGeneral = named(new QWidget, "tsGeneral");
    t.pcPages->addTab(t.tsGeneral, QStringLiteral("Ogólne"));
    t.lblInside = named(new QLabel(QStringLiteral("W zakładce"), t.tsGeneral), "lblInside");

    t.seCopies = named(new QSpinBox(w), "seCopies");
    t.seCopies->setToolTip(QStringLiteral("Liczba kopii"));
    // A named plain widget with no text, kept out of the struct; only its absence from the
    // template is checked.
    named(new QWidget(w), "pnlTitle");
    return t;
}

}  // namespace vimago::test
