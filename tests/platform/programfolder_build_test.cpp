#include "platform/codepage.h"
#include "platform/inifile.h"
#include "tests/support/programfolderbuild.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace vimago;

namespace {

class ProgramFolderBuild : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(tree.configure()); }

    void build(QByteArray* output = nullptr) { tree.build(output); }
    QString inFolder(const char* name) const { return tree.inFolder(name); }
    QString inData(const char* name) const { return tree.inData(name); }

    test::ProgramFolderBuild tree;
};

QStringList lines(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.split(u'\n');
}

// True when every line of `part` stands in `whole` in the same order.
template <class List>
bool inOrder(const List& part, const List& whole)
{
    qsizetype at = 0;
    for (const auto& line : part) {
        while (at < whole.size() && whole[at] != line)
            ++at;
        if (at == whole.size())
            return false;
        ++at;
    }
    return true;
}

// The language file as an older version shipped it (without a few keys and a whole window),
// then edited by the studio: burning enabled on the photo browser's load button, a note.
QString olderEditedLanguage(const QString& shipped, const QStringList& droppedKeys, const QString& droppedSection)
{
    QStringList out;
    bool inDropped = false;
    for (const QString& line : lines(shipped)) {
        if (line.startsWith(u'['))
            inDropped = line == u'[' + droppedSection + u']';
        if (inDropped)
            continue;
        if (std::any_of(droppedKeys.begin(), droppedKeys.end(),
                        [&](const QString& key) { return line.startsWith(key + u'='); }))
            continue;
        if (line.startsWith(QStringLiteral("frmReadImage.btnReadFile.Caption=")))
            out << QStringLiteral("; burning enabled by the studio") << QStringLiteral("frmReadImage.btnReadFile.Caption=\"  Burn\"");
        else
            out << line;
    }
    return out.join(u'\n') + u'\n';
}

}  // namespace

TEST_F(ProgramFolderBuild, KeepsWhatTheStudioEditedAndRestoresWhatIsMissing)
{
    ASSERT_NO_FATAL_FAILURE(build());
    for (const char* name : {"VimagoPrintoutsPL.xml", "Polish.ini", "English.ini", "BurnerPolish.ini"})
        EXPECT_TRUE(test::readFile(inFolder(name)) == test::readFile(inData(name))) << name;
    EXPECT_TRUE(QFileInfo::exists(inFolder("vimago.ini")));
    EXPECT_TRUE(QFileInfo::exists(inFolder("password.ini")));

    // The designer saved a template, the studio enabled burning in its language file, someone
    // removed a file of the folder.
    const QByteArray printouts = test::readFile(inFolder("VimagoPrintoutsPL.xml"))
                                     .replace("</", "<!-- studio's template -->\n</");
    test::writeFile(inFolder("VimagoPrintoutsPL.xml"), printouts);
    const QByteArray language = test::readFile(inFolder("Polish.ini")) + "\n; burning enabled\n";
    test::writeFile(inFolder("Polish.ini"), language);
    ASSERT_TRUE(QFile::remove(inFolder("English.ini")));

    ASSERT_NO_FATAL_FAILURE(build());
    EXPECT_TRUE(test::readFile(inFolder("VimagoPrintoutsPL.xml")) == printouts);
    EXPECT_TRUE(test::readFile(inFolder("Polish.ini")) == language);
    EXPECT_TRUE(test::readFile(inFolder("English.ini")) == test::readFile(inData("English.ini")));

    // A new version of the suite changes shipped files: the unedited copy follows, the edited
    // one stays the studio's until it is removed from the folder.
    const QByteArray newFrench = test::readFile(inData("French.ini")) + "\n; new version\n";
    test::writeFile(inData("French.ini"), newFrench);
    test::writeFile(inData("Polish.ini"), test::readFile(inData("Polish.ini")) + "\n; new version\n");
    ASSERT_NO_FATAL_FAILURE(build());
    EXPECT_TRUE(test::readFile(inFolder("French.ini")) == newFrench);
    EXPECT_TRUE(test::readFile(inFolder("Polish.ini")) == language);

    ASSERT_TRUE(QFile::remove(inFolder("Polish.ini")));
    ASSERT_NO_FATAL_FAILURE(build());
    EXPECT_TRUE(test::readFile(inFolder("Polish.ini")) == test::readFile(inData("Polish.ini")));
}

// A folder that earlier builds filled before they kept a record, or whose record was lost: a
// file that differs from data/ may be the studio's, so it stays and the build names it; the
// others follow data/ as before.
TEST_F(ProgramFolderBuild, WithoutARecordKeepsEveryDifferingFileAndNamesIt)
{
    ASSERT_NO_FATAL_FAILURE(build());
    const QByteArray printouts = test::readFile(inFolder("VimagoPrintoutsPL.xml"))
                                     .replace("</VimagoPrint>", "<!-- studio's template -->\n</VimagoPrint>");
    test::writeFile(inFolder("VimagoPrintoutsPL.xml"), printouts);
    const QByteArray burner = test::readFile(inFolder("BurnerEnglish.ini")) + "; studio's note\n";
    test::writeFile(inFolder("BurnerEnglish.ini"), burner);
    ASSERT_TRUE(QFile::remove(inFolder("Dutch.ini")));
    ASSERT_TRUE(QFile::remove(tree.record()));

    QByteArray output;
    ASSERT_NO_FATAL_FAILURE(build(&output));
    EXPECT_TRUE(test::readFile(inFolder("VimagoPrintoutsPL.xml")) == printouts);
    EXPECT_TRUE(test::readFile(inFolder("BurnerEnglish.ini")) == burner);
    EXPECT_TRUE(test::readFile(inFolder("Dutch.ini")) == test::readFile(inData("Dutch.ini")));
    for (const char* name : {"VimagoPrintoutsPL.xml", "BurnerEnglish.ini"})
        EXPECT_TRUE(output.contains("Kept " + inFolder(name).toUtf8())) << name << "\n" << output.constData();
    EXPECT_FALSE(output.contains("Kept " + inFolder("Dutch.ini").toUtf8())) << output.constData();
    ASSERT_TRUE(QFileInfo::exists(tree.record()));

    // From the new record on, the kept files stay the studio's and the others follow data/.
    const QByteArray newDutch = test::readFile(inData("Dutch.ini")) + "; new version\n";
    test::writeFile(inData("Dutch.ini"), newDutch);
    test::writeFile(inData("BurnerEnglish.ini"), test::readFile(inData("BurnerEnglish.ini")) + "; new version\n");
    ASSERT_NO_FATAL_FAILURE(build(&output));
    EXPECT_TRUE(test::readFile(inFolder("Dutch.ini")) == newDutch);
    EXPECT_TRUE(test::readFile(inFolder("BurnerEnglish.ini")) == burner);
    EXPECT_TRUE(test::readFile(inFolder("VimagoPrintoutsPL.xml")) == printouts);
    EXPECT_TRUE(output.contains("Kept " + inFolder("BurnerEnglish.ini").toUtf8())) << output.constData();
}

// A kept language file gets the keys a newer version ships and it lacks, in whatever encoding
// and line ends the studio's file has; everything of the studio's stays where and as it was.
TEST_F(ProgramFolderBuild, KeptLanguageFileGainsTheKeysItLacks)
{
    ASSERT_NO_FATAL_FAILURE(build());
    enum Encoding { Utf8, Cp1250 };
    const struct {
        const char* file;
        Encoding encoding;
        bool crlf;
        bool becomesUtf8;  // the added texts do not fit Windows-1250
    } cases[] = {
        {"English.ini", Utf8, false, false},
        {"Polish.ini", Cp1250, true, false},
        {"French.ini", Cp1250, false, true},
    };
    const QStringList dropped{QStringLiteral("DefaultPrintoutInfo"), QStringLiteral("BurnerNotStarted"),
                              QStringLiteral("NotRemoteMode")};
    const QString droppedSection = QStringLiteral("frmPrinterDefaults");
    QMap<QString, QByteArray> studio;
    for (const auto& c : cases) {
        QString text = olderEditedLanguage(QString::fromUtf8(test::readFile(inData(c.file))), dropped, droppedSection);
        if (c.crlf)
            text.replace(u'\n', QStringLiteral("\r\n"));
        studio[c.file] = c.encoding == Utf8 ? text.toUtf8() : toCp1250(text);
        test::writeFile(inFolder(c.file), studio[c.file]);
    }

    QByteArray output;
    ASSERT_NO_FATAL_FAILURE(build(&output));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray before = studio[c.file];
        const QByteArray after = test::readFile(inFolder(c.file));
        const IniDocument was = IniDocument::fromText(before);
        const IniDocument is = IniDocument::fromText(after);
        const IniDocument shipped = IniDocument::fromText(test::readFile(inData(c.file)));
        EXPECT_TRUE(output.contains("Added to " + inFolder(c.file).toUtf8())) << output.constData();

        // Every value of the studio's as it was, the burner's caption with its blanks.
        for (const QString& section : was.sections())
            for (const auto& [key, value] : was.entries(section))
                EXPECT_EQ(is.value(section, key), value) << key.toStdString();
        EXPECT_EQ(is.value(QStringLiteral("frmReadImage"), QStringLiteral("frmReadImage.btnReadFile.Caption")),
                  QStringLiteral("  Burn"));
        // The missing ones as shipped, and no other line.
        for (const QString& key : dropped) {
            EXPECT_EQ(is.value(QStringLiteral("Misc"), key), shipped.value(QStringLiteral("Misc"), key)) << key.toStdString();
            EXPECT_TRUE(output.contains("[Misc] " + key.toUtf8()));
        }
        for (const auto& [key, value] : shipped.entries(droppedSection))
            EXPECT_EQ(is.value(droppedSection, key), value) << key.toStdString();
        const qsizetype droppedLines = dropped.size() + 1 + shipped.entries(droppedSection).size();

        // The studio's lines stay in their order: as bytes where the encoding stays, as text
        // where it had to become UTF-8.
        if (c.becomesUtf8) {
            EXPECT_TRUE(QString::fromUtf8(after).toUtf8() == after);
            EXPECT_TRUE(inOrder(lines(fromCp1250(before)), lines(QString::fromUtf8(after))));
            EXPECT_TRUE(output.contains(inFolder(c.file).toUtf8() + " is now in UTF-8")) << output.constData();
        } else {
            const QList<QByteArray> beforeLines = before.split('\n');
            const QList<QByteArray> afterLines = after.split('\n');
            EXPECT_TRUE(inOrder(beforeLines, afterLines));
            EXPECT_EQ(afterLines.size(), beforeLines.size() + droppedLines);
            if (c.encoding == Cp1250) {
                EXPECT_EQ(decodeUtf8OrCp1250(after), fromCp1250(after));
            }
        }
        EXPECT_EQ(after.count("\r\n"), c.crlf ? after.count('\n') : 0);
    }

    // Once merged, a build leaves the files as they are and adds nothing.
    QMap<QString, QByteArray> merged;
    for (const auto& c : cases)
        merged[c.file] = test::readFile(inFolder(c.file));
    ASSERT_NO_FATAL_FAILURE(build(&output));
    EXPECT_FALSE(output.contains("Added to")) << output.constData();
    for (const auto& c : cases)
        EXPECT_TRUE(test::readFile(inFolder(c.file)) == merged[c.file]) << c.file;
}

namespace {

// The elements of the default template, with their attributes, in their order.
QStringList defaultTemplateOf(const QByteArray& printouts)
{
    QXmlStreamReader xml(printouts);
    QStringList out;
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (!depth && xml.name() == u"Printout" && xml.attributes().value(QStringLiteral("PrintoutName")) == u"Defa1.0.000")
                depth = 1;
            else if (depth)
                ++depth;
            if (depth) {
                QString element = xml.name().toString();
                for (const auto& a : xml.attributes())
                    element += u' ' + a.name().toString() + u'=' + a.value().toString();
                out << element;
            }
        } else if (xml.isEndElement() && depth) {
            --depth;
        } else if (xml.isCharacters() && depth && !xml.isWhitespace()) {
            out << xml.text().toString();
        }
    }
    return xml.hasError() ? QStringList{xml.errorString()} : out;
}

}  // namespace

// A kept printouts file without a default template (which the designer copies for every new
// one) gets the shipped one; the studio's templates stay as they are, and a file that has one,
// or is of another format version, is not touched.
TEST_F(ProgramFolderBuild, KeptPrintoutsFileGainsOnlyAMissingDefaultTemplate)
{
    ASSERT_NO_FATAL_FAILURE(build());
    auto withoutDefault = [](QByteArray text) {
        const qsizetype from = text.indexOf("  <Printout PrintoutName=\"Defa1.0.000\"");
        const qsizetype to = text.indexOf("</Printout>", from) + int(sizeof("</Printout>\n")) - 1;
        return text.remove(from, to - from);
    };
    const QByteArray studioTemplate = "\t<Printout PrintoutName=\"Studio\"><PrintName Desc=\"Printout name\" Value=\"Studio\"/></Printout>\n";
    const struct {
        const char* file;
        QByteArray studio;
        bool gains;
    } cases[] = {
        {"VimagoPrintoutsEN.xml",
         withoutDefault(test::readFile(inData("VimagoPrintoutsEN.xml"))).replace("</VimagoPrint>", studioTemplate + "</VimagoPrint>"),
         true},
        {"VimagoPrintoutsFR.xml",
         withoutDefault(test::readFile(inData("VimagoPrintoutsFR.xml"))).replace("\n", "\r\n"), true},
        {"VimagoPrintoutsNL.xml",
         test::readFile(inData("VimagoPrintoutsNL.xml")).replace("</VimagoPrint>", studioTemplate + "</VimagoPrint>"),
         false},
        {"VimagoPrintoutsPL.xml",
         withoutDefault(test::readFile(inData("VimagoPrintoutsPL.xml"))).replace("01.60.000", "01.50.000"), false},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.studio.isEmpty());
        test::writeFile(inFolder(c.file), c.studio);
    }
    QByteArray output;
    ASSERT_NO_FATAL_FAILURE(build(&output));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray after = test::readFile(inFolder(c.file));
        if (!c.gains) {
            EXPECT_TRUE(after == c.studio);
            continue;
        }
        EXPECT_EQ(defaultTemplateOf(after), defaultTemplateOf(test::readFile(inData(c.file))));
        EXPECT_TRUE(output.contains("Added to " + inFolder(c.file).toUtf8())) << output.constData();
        // Everything else keeps its bytes: the template goes in whole before the end tag.
        const qsizetype end = c.studio.lastIndexOf("</VimagoPrint>");
        EXPECT_TRUE(after.startsWith(c.studio.left(end))) << after.constData();
        EXPECT_TRUE(after.endsWith(c.studio.mid(end)));
        EXPECT_EQ(after.count("\r\n") > 0, c.studio.count("\r\n") > 0);
    }
    EXPECT_TRUE(output.contains("Kept " + inFolder("VimagoPrintoutsPL.xml").toUtf8() + " without the shipped default template"))
        << output.constData();
}

// A file the merge cannot write whole stays as it was, with no temporary file left beside it:
// here the kernel refuses the write past a file size limit, as a full disk would.
TEST(ShippedMerge, AFailedWriteLeavesTheStudioFileWhole)
{
    if (!test::haveTool(QStringLiteral("bash")))
        GTEST_SKIP() << "no bash";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString kept = dir.filePath(QStringLiteral("English.ini"));
    const QByteArray studio = olderEditedLanguage(QString::fromUtf8(test::readFile(test::sourceDataFile(QStringLiteral("English.ini")))),
                                                  {QStringLiteral("DefaultPrintoutInfo")}, QString())
                                  .toUtf8();
    test::writeFile(kept, studio);
    QByteArray out, err;
    const int code = test::runTool(QStringLiteral("bash"),
                                   {QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; ulimit -f 8; exec \"$0\" \"$@\""),
                                    test::shippedMergeTool(), test::sourceDataFile(QStringLiteral("English.ini")), kept},
                                   &out, &err);
    EXPECT_EQ(code, 1) << out.constData() << err.constData();
    EXPECT_TRUE(err.contains(kept.toUtf8())) << err.constData();
    EXPECT_TRUE(test::readFile(kept) == studio);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("English.ini")});

    // Without the limit the same file is merged.
    ASSERT_EQ(test::runTool(test::shippedMergeTool(), {test::sourceDataFile(QStringLiteral("English.ini")), kept}, &out, &err), 0)
        << err.constData();
    EXPECT_EQ(IniDocument::load(kept).value(QStringLiteral("Misc"), QStringLiteral("DefaultPrintoutInfo")),
              IniDocument::load(test::sourceDataFile(QStringLiteral("English.ini")))
                  .value(QStringLiteral("Misc"), QStringLiteral("DefaultPrintoutInfo")));
}

// scripts/run builds this target: the programs, their libraries and the program folder's files,
// none of the test programs or benchmarks.
TEST(ProgramsTarget, BuildsTheProgramsAndNothingOfTheTests)
{
    const QString build = QStringLiteral(VIMAGO_BIN_DIR "/..");
    if (!QFileInfo::exists(build + QStringLiteral("/build.ninja")) || !test::haveTool(QStringLiteral("ninja")))
        GTEST_SKIP() << "the build is not a Ninja build";
    QByteArray out, err;
    ASSERT_EQ(test::runTool(QStringLiteral("ninja"),
                            {QStringLiteral("-C"), build, QStringLiteral("-t"), QStringLiteral("commands"),
                             QStringLiteral("vimago_programs")},
                            &out, &err),
              0)
        << out.constData() << err.constData();
    const QString commands = QString::fromUtf8(out);
    for (const char* program : {"bin/Vimago ", "bin/VimagoDruk ", "bin/VimagoDrukEN ",
                                "bin/VimagoDrukFR ", "bin/VimagoDrukNL ",
                                "bin/libEDSDK.so", "bin/libEdsImage.so", "/data "})
        EXPECT_TRUE(commands.contains(QString::fromUtf8(program))) << program;
    for (const QString& line : commands.split(u'\n'))
        EXPECT_FALSE(line.contains(QStringLiteral("tests/")) || line.contains(QStringLiteral("bench/")) ||
                     line.contains(QStringLiteral("fuzz")))
            << line.left(300).toStdString();
}
