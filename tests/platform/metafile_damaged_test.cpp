/*
 * Feeds damaged WMF and EMF bytes to MetafilePicture and checks three things: each is refused with
 * a reason, the picture is left null, and it still renders transparent. Cases are assembled from
 * raw words with put16/put32 and the Wmf/Emf builders, and damagedFiles pairs each one with a
 * fragment its error must contain. Every truncation and random corruption of real files must load
 * or fail without crashing. The cross-checks against wmf2svg and fig2dev skip when those tools are
 * absent.
 */
#include "tests/platform/metafile_test.h"

using vimago::MetafilePicture;
using namespace vimago::test;

// Damaged files, and files checked against other readers and writers.

namespace {

// reason is matched as a substring of the error, so it can stay short while the full message names
// more.
struct Damaged {
    const char* name;
    QByteArray bytes;
    const char* reason;   // part of the expected error text
};

// A fixed seed gives the same bytes on every run, so a failure reproduces. Keeping the low byte of
// each 32-bit draw covers every byte value.
QByteArray randomBytes(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    QByteArray b(n, '\0');
    for (char& c : b)
        c = char(gen() & 0xFF);
    return b;
}

// Four zero words, the two counts, each entry of counts, then eight point words 0, 100, …, 700.
// The point data stays eight words whatever the counts claim, so large counts promise more than
// the record holds.
QByteArray emfPolyPolygon(quint32 polygons, quint32 total, QList<quint32> counts)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        put32(b, 0);
    put32(b, polygons);
    put32(b, total);
    for (quint32 c : counts)
        put32(b, c);
    for (int i = 0; i < 8; ++i)
        put32(b, 100 * i);
    return b;
}

std::vector<Damaged> damagedFiles()
{
    // A WMF record begins with a 32-bit size in 16-bit words and a 16-bit type. This one claims
    // 1000 words but holds five (4 + 2 + 2 + 2 bytes).
    QByteArray wmfPastEnd;
    put32(wmfPastEnd, 1000), put16(wmfPastEnd, 0x0213), put16(wmfPastEnd, 1),
        put16(wmfPastEnd, 2);
    // A size of zero words cannot even cover the record's own six-byte header.
    QByteArray wmfZero;
    put32(wmfZero, 0), put16(wmfZero, 0x0213);
    // Eight words is exactly what is written: the header, the count and four 16-bit values, or two
    // points. The count of 30000 asks for far more.
    QByteArray wmfHugeCount;
    put32(wmfHugeCount, 8), put16(wmfHugeCount, 0x0325), put16(wmfHugeCount, 30000);
    for (int v : {0, 0, 10, 10})
        put16(wmfHugeCount, v);
    QByteArray wmfNegativeCount;
    put32(wmfNegativeCount, 8), put16(wmfNegativeCount, 0x0324), put16(wmfNegativeCount, -5);
    for (int v : {0, 0, 10, 10})
        put16(wmfNegativeCount, v);
    // Five words: the header, a polygon count of 60000 and a single per-polygon count of 3, with
    // no points at all.
    QByteArray wmfPolygons;
    put32(wmfPolygons, 5), put16(wmfPolygons, 0x0538), put16(wmfPolygons, 60000),
        put16(wmfPolygons, 3);

    // bytes(false) leaves out the 22-byte placeable header, so goodWmf starts with the 18-byte
    // standard header that the cut at 18 + 8 counts from.
    const QByteArray goodWmf = Wmf().line({1, 1}, {9, 9}).bytes(false);
    const QByteArray goodEmf = Emf().line({1, 1}, {9, 9}).bytes();
    // Bytes 4–5 are the low half of the header record's 32-bit size, which follows its 32-bit
    // type. The header then claims at least 0xFFF0 bytes.
    QByteArray emfHugeHeader = goodEmf;
    emfHugeHeader[4] = char(0xF0), emfHugeHeader[5] = char(0xFF);

    // recRaw's third argument sets the record's size field: 0 is impossible and 4000 runs past the
    // end. The huge point count keeps 28 bytes of body: four zero words, 0x7FFFFFFF, and two zero
    // words. In the last polygon case, 3 + 0xFFFFFFFE wraps to 1 in 32 bits, below the total of 4,
    // yet the case still expects "too short".
    return {
        {"empty", QByteArray(), "empty"},
        {"random bytes", randomBytes(4096, 7), "not a Windows metafile"},
        {"placeable header alone", Wmf().bytes(true).left(22), "damaged"},
        {"WMF cut inside a record header", goodWmf.left(goodWmf.size() - 3), "cut short"},
        {"WMF cut inside a record", goodWmf.left(18 + 8), "past the end"},
        {"WMF record length past the end", Wmf().raw(wmfPastEnd).bytes(false), "past the end"},
        {"WMF zero-length record", Wmf().raw(wmfZero).bytes(false), "impossible length"},
        {"WMF huge point count", Wmf().raw(wmfHugeCount).bytes(false), "too short"},
        {"WMF negative point count", Wmf().raw(wmfNegativeCount).bytes(false), "too short"},
        {"WMF huge polygon count", Wmf().raw(wmfPolygons).bytes(false), "too short"},
        {"WMF without its end record", Wmf().line({1, 1}, {9, 9}).bytes(false, {}, false),
         "end record"},
        {"EMF header size past the end", emfHugeHeader, "header is damaged"},
        {"EMF zero-length record", Emf().recRaw(54, QByteArray(8, '\0'), 0).bytes(),
         "impossible length"},
        {"EMF record length past the end", Emf().recRaw(54, QByteArray(8, '\0'), 4000).bytes(),
         "past the end"},
        {"EMF huge point count",
         Emf().recRaw(4, emfPolyPolygon(0x7FFFFFFF, 0, {}).left(24 + 4)).bytes(), "too short"},
        {"EMF huge polygon count", Emf().recRaw(8, emfPolyPolygon(0xFFFFFFFF, 4, {4})).bytes(),
         "too short"},
        {"EMF polygon counts beyond the total",
         Emf().recRaw(8, emfPolyPolygon(2, 4, {3, 0xFFFFFFFE})).bytes(), "too short"},
        {"EMF without its end record", Emf().line({1, 1}, {9, 9}).bytes(false), "end record"},
        {"EMF cut inside a record", goodEmf.left(88 + 12), "past the end"},
    };
}

}  // namespace

// Each case starts from a loaded valid picture, so a failed load is seen to clear what was there,
// not merely to fail on an empty object.
TEST(MetafileDamaged, RefusedWithAReasonAndAnEmptyPicture)
{
    for (const Damaged& d : damagedFiles()) {
        SCOPED_TRACE(d.name);
        MetafilePicture pic = loaded(Wmf().line({1, 1}, {9, 9}).bytes(true));
        QString error;
        EXPECT_FALSE(pic.loadFromData(d.bytes, &error));
        EXPECT_TRUE(pic.isNull()) << "a failed load leaves no earlier picture behind";
        EXPECT_TRUE(error.contains(QLatin1String(d.reason))) << error.toStdString();
        // Rendering a null picture must still give an image, with every pixel 0, which is fully
        // transparent.
        const QImage img = pic.render({50, 50}, true);
        EXPECT_EQ(img.pixel(25, 25), 0u);
    }
}

TEST(MetafileDamaged, AnAbsurdlyComplexDrawingIsRefused)
{
    // 40 polylines of 30000 points each: over the element limit, in under 5 MB.
    QList<QPoint> zigzag;
    // Each point is two 16-bit coordinates: 40 × 30000 × 4 bytes is 4.8 MB for 1.2 million points.
    // That passes any size check, so only the element limit refuses it.
    for (int i = 0; i < 30000; ++i)
        zigzag.append(QPoint(i % 1000, (i * 7) % 1000));
    Wmf wmf;
    for (int i = 0; i < 40; ++i)
        wmf.polyline(0x0325, zigzag);
    MetafilePicture pic;
    QString error;
    EXPECT_FALSE(pic.loadFromData(wmf.bytes(true), &error));
    EXPECT_TRUE(error.contains(QLatin1String("too many elements"))) << error.toStdString();
    EXPECT_TRUE(pic.isNull());
}

// Unreadable content and a missing path must both report the file name on their own.
TEST(MetafileDamaged, ErrorNamesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kontur.wmf"));
    vimago::test::writeFile(path, randomBytes(100, 3));
    MetafilePicture pic;
    QString error;
    EXPECT_FALSE(pic.load(path, &error));
    EXPECT_TRUE(error.contains(QLatin1String("Kontur.wmf"))) << error.toStdString();
    EXPECT_FALSE(pic.load(dir.filePath(QStringLiteral("missing.emf")), &error));
    EXPECT_TRUE(error.contains(QLatin1String("missing.emf"))) << error.toStdString();
}

// Every strict prefix, including the empty one, must be refused. The random rounds only require no
// crash, since corrupted bytes may still parse.
TEST(MetafileDamaged, EveryTruncationAndRandomDamageIsSurvived)
{
    const auto lines = lineFiles();
    const QByteArray files[] = {lines[1].bytes, lines[5].bytes, lines[10].bytes,
                                vimago::test::readFile(vimago::test::sourceDataFile("Podstawowy.wmf"))};
    std::mt19937 gen(2024);
    for (const QByteArray& whole : files) {
        ASSERT_FALSE(whole.isEmpty());
        for (qsizetype n = 0; n < whole.size(); ++n) {
            MetafilePicture pic;
            EXPECT_FALSE(pic.loadFromData(whole.left(n))) << "cut at " << n;
        }
        for (int round = 0; round < 300; ++round) {
            QByteArray bytes = whole;
            for (int k = 0; k < 4; ++k)
                bytes[qsizetype(gen() % bytes.size())] = char(gen() & 0xFF);
            MetafilePicture pic;
            if (pic.loadFromData(bytes))
                pic.render({64, 64}, round % 2 == 0);   // whatever it holds must paint
        }
    }
}

// Counts the SVG elements wmf2svg writes for the shipped contour and for a helper-built file, so
// another reader sees the records the same way.
TEST(MetafileCrossCheck, LibwmfAcceptsOurWmfFiles)
{
    if (!haveTool(QStringLiteral("wmf2svg")))
        GTEST_SKIP() << "wmf2svg (libwmf-bin) not installed";
    QTemporaryDir dir;
    const QString made = dir.filePath(QStringLiteral("lines.wmf"));
    vimago::test::writeFile(made, lineFiles()[0].bytes);
    struct File {
        QString path;
        int ellipses, polylines, lines;
    };
    const File files[] = {{vimago::test::sourceDataFile("Podstawowy.wmf"), 1, 2, 2},
                          {made, 0, 0, 2}};
    for (const File& f : files) {
        SCOPED_TRACE(f.path.toStdString());
        const QString svg = dir.filePath(QStringLiteral("out.svg"));
        QByteArray err;
        ASSERT_EQ(runTool(QStringLiteral("wmf2svg"), {QStringLiteral("-o"), svg, f.path},
                          nullptr, &err), 0) << err.toStdString();
        const QString text = QString::fromUtf8(vimago::test::readFile(svg));
        EXPECT_EQ(text.count(QLatin1String("<ellipse")), f.ellipses);
        EXPECT_EQ(text.count(QLatin1String("<polyline")), f.polylines);
        EXPECT_EQ(text.count(QLatin1String("<line")), f.lines);
    }
}

TEST(MetafileCrossCheck, RendersAnEmfWrittenByFig2dev)
{
    if (!haveTool(QStringLiteral("fig2dev")))
        GTEST_SKIP() << "fig2dev not installed";
    // contour.fig, in units of 1/1200 inch: a line along y 1200 from x 1200 to 4800, one
    // down x 4800 to y 3600, an ellipse round (3000, 3000) with radii 1200 and 600.
    QTemporaryDir dir;
    const QString emf = dir.filePath(QStringLiteral("contour.emf"));
    QByteArray err;
    ASSERT_EQ(runTool(QStringLiteral("fig2dev"),
                      {QStringLiteral("-L"), QStringLiteral("emf"),
                       QStringLiteral(VIMAGO_SOURCE_DIR "/tests/platform/contour.fig"), emf},
                      nullptr, &err), 0) << err.toStdString();
    MetafilePicture pic;
    QString error;
    ASSERT_TRUE(pic.load(emf, &error)) << error.toStdString();
    EXPECT_EQ(pic.format(), MetafilePicture::Format::Emf);
    // Drawing units are the 1200-dpi device; the frame hugs the drawing and its pen.
    const QRectF b = pic.bounds();
    // The drawing spans 1200–4800 across and 1200–3600 down, reaching 3600 through the vertical
    // line's end and the ellipse's lowest point (3000 + 600). The expected frame lies 70 units
    // outside it on every side.
    EXPECT_NEAR(b.left(), 1130, 15);
    EXPECT_NEAR(b.top(), 1130, 15);
    EXPECT_NEAR(b.right(), 4870, 15);
    EXPECT_NEAR(b.bottom(), 3670, 15);
    // 374 × 254 is one pixel per ten units of the 3740 × 2540 frame, so stretching without keeping
    // the aspect still keeps it.
    const QSize size(374, 254);
    const QImage img = pic.render(size, false);
    // Linear map from drawing units to pixels. For example, (3000, 1200) goes to ((3000 − 1130) /
    // 3740 × 374, (1200 − 1130) / 2540 × 254) = (187, 7).
    auto at = [&](double x, double y) {
        return QPoint(int((x - b.left()) / b.width() * size.width()),
                      int((y - b.top()) / b.height() * size.height()));
    };
    EXPECT_TRUE(inkAt(img, at(3000, 1200)));
    EXPECT_TRUE(inkAt(img, at(4800, 2400)));
    EXPECT_TRUE(inkAt(img, at(1800, 3000))) << "ellipse, left";
    EXPECT_TRUE(inkAt(img, at(4200, 3000))) << "ellipse, right";
    EXPECT_TRUE(inkAt(img, at(3000, 2400))) << "ellipse, top";
    EXPECT_FALSE(inkAt(img, at(3000, 3000))) << "inside the unfilled ellipse";
    // (2000, 1800) lies below the top line and above the ellipse, whose top is at 2400.
    EXPECT_FALSE(inkAt(img, at(2000, 1800)));
}
