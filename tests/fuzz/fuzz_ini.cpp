// Feeds arbitrary bytes to the ini module and to the language files: every section, key and
// value read, the text written again and read back the same, and the file opened as the
// language file and applied to a small window (captions, hints, list items and memo lines).
#include "common/langfile.h"
#include "platform/inifile.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include <cstdlib>

namespace {

QWidget* fuzzForm()
{
    // The form is built once, on the first call, and kept for the whole run. Translations from
    // earlier inputs therefore stay on its captions, items and lines.
    static QWidget* form = [] {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("FormFuzz"));
        auto* label = new QLabel(QStringLiteral("Label"), w);
        label->setObjectName(QStringLiteral("Label1"));
        auto* button = new QPushButton(QStringLiteral("Button"), w);
        button->setObjectName(QStringLiteral("Button1"));
        auto* combo = new QComboBox(w);
        combo->setObjectName(QStringLiteral("Combo1"));
        combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        auto* list = new QListWidget(w);
        list->setObjectName(QStringLiteral("List1"));
        list->addItems({QStringLiteral("x"), QStringLiteral("y")});
        auto* memo = new QPlainTextEdit(QStringLiteral("one\ntwo"), w);
        memo->setObjectName(QStringLiteral("Memo1"));
        return w;
    }();
    return form;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vimago::fuzz::ensureApplication<QApplication>();
    // VIMAGO_HOME points at the work folder, where writeInput places the input files.
    qputenv("VIMAGO_HOME", vimago::fuzz::workFolder().path().toLocal8Bit());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vimago;
    fuzz::QuietMessages quiet;
    const QByteArray bytes = fuzz::bytesOf(data, size);

    // The values read are discarded. Each section, key and entry only has to be read without
    // failing.
    const IniDocument doc = IniDocument::fromText(bytes);
    for (const QString& section : doc.sections()) {
        for (const QString& key : doc.keys(section))
            doc.value(section, key);
        doc.entries(section);
    }
    // What the module writes it reads back unchanged.
    const QByteArray written = doc.toBytes();
    // The check is that the written text is a fixed point: written bytes must read back and write
    // out the same. The raw input is not compared, since it need not be in the written form.
    if (IniDocument::fromText(written).toBytes() != written)
        std::abort();

    IniDocument edited = doc;
    const QStringList sections = doc.sections();
    if (!sections.isEmpty()) {
        const QString s = sections.first();
        // A value is only set when validateEntry returns no complaint. It must then read back as
        // "1" from the written text.
        if (validateEntry(s, QStringLiteral("Fuzz"), QStringLiteral("1")).isEmpty()) {
            edited.setValue(s, QStringLiteral("Fuzz"), QStringLiteral("1"));
            if (IniDocument::fromText(edited.toBytes()).value(s, QStringLiteral("Fuzz")) !=
                QStringLiteral("1"))
                std::abort();
        }
        // The edit works on a copy, so doc keeps the input's sections for the language step below.
        edited.removeSection(s);
    }

    // If the input cannot be written, the language step is skipped.
    if (fuzz::writeInput(QStringLiteral("Fuzz.ini"), bytes).isEmpty())
        return 0;
    // The value read is discarded. Only the read through the profile interface, with its length of
    // 256, is exercised.
    getProfileString(QStringLiteral("Misc"), QStringLiteral("Language"), QString(), 256,
                     fuzz::workFolder().filePath(QStringLiteral("Fuzz.ini")));
    const LanguageFilePtr lang = OpenLanguageFile(QStringLiteral("Fuzz.ini"));
    if (lang) {
        LangText(QStringLiteral("Błąd"), QStringLiteral("Error"));
        // Each key of the input's Misc section is looked up with an empty first text.
        for (const QString& key : doc.keys(QStringLiteral("Misc")))
            LangText(QString(), key);
        TranslateForms({fuzzForm()}, lang);
    }
    // Each run ends by opening with an empty name, rather than leaving this input's file as the
    // last one opened.
    OpenLanguageFile(QString());
    return 0;
}
