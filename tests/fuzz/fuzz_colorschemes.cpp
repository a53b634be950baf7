// Feeds arbitrary bytes to the reader of the colour schemes file ("ColorCor.INI") through the
// scheme buttons of the colour correction: the list, each scheme applied to the boxes and from
// them to a small picture, a scheme stored and one deleted.
#include "capture/dialogs/colorschemes.h"
#include "tests/capture/schemelisttest.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QMap>

namespace {

using namespace vimago;

// A view with no widgets: box texts and link states are kept in maps, and each change is passed to
// the correction logic, as widget signals would pass it.
class Boxes : public CorrectionView {
public:
    ColorCorrection* logic = nullptr;
    QString boxText(Box box) const override { return m_texts.value(box); }
    void setBoxText(Box box, const QString& text) override
    {
        // An unchanged text does not notify. A BoxChanged that writes boxes back would otherwise
        // call itself again.
        if (m_texts.value(box) == text)
            return;
        m_texts[box] = text;
        // logic is null until it is set after the correction is built, so box writes made during
        // construction reach no logic.
        if (logic)
            logic->BoxChanged(box);
    }
    bool linked(RgbLink link) const override { return m_links.value(link); }
    void setLinked(RgbLink link, bool on) override
    {
        // Unlike the box texts, a link notifies even when its state is unchanged.
        m_links[link] = on;
        if (logic)
            logic->LinkClicked(link);
    }
    bool shown() const override { return true; }
    void showPreview(const QImage&) override {}

private:
    QMap<Box, QString> m_texts;
    QMap<RgbLink, bool> m_links;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::QuietMessages quiet;
    const QString path = fuzz::writeInput(QStringLiteral("ColorCor.INI"), fuzz::bytesOf(data, size));
    if (path.isEmpty())
        return 0;
    Boxes boxes;
    ColorCorrection correction(boxes);
    boxes.logic = &correction;
    // A small single-colour picture keeps each applied correction cheap.
    QImage start(6, 5, QImage::Format_BGR888);
    start.fill(QColor(200, 120, 40));
    correction.SetStartPicture(start);
    correction.ResetValues();

    ColorSchemes schemes(path);
    test::SchemeList list;
    // The name prompt is always accepted with the answer "Fuzz", so AddSchema stores a scheme.
    ColorSchemeCommands commands(schemes, correction, list, [](const QString&, const QString&,
                                                               QString& answer) {
        answer = QStringLiteral("Fuzz");
        return true;
    });
    commands.LoadSchemaList();
    // The names are copied before AddSchema and DeleteSchema change the list.
    const QStringList names = list.names;
    // At most the first three schemes are applied, each one also run over the picture.
    for (qsizetype i = 0; i < names.size() && i < 3; ++i) {
        list.selectScheme(names[i]);
        commands.ApplySchema();
        QImage out;
        correction.ApplyCorrection(start, out);
    }
    commands.AddSchema();
    // Only when the file listed any scheme is the first one deleted.
    if (!names.isEmpty()) {
        list.selectScheme(names.first());
        commands.DeleteSchema();
    }
    return 0;
}
