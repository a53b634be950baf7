/*
 * Reads EXIF metadata from JPEG files and from TIFF-structured files, chosen by extension and then
 * checked by leading bytes, through exiv2. Each tag becomes a name, a label and a printable value,
 * and a JPEG's first IPTC and comment segments are kept. ProcessFile builds a fresh Impl and swaps
 * it in only on success, so any failure leaves the reader cleared. SetUserComment edits the held
 * tags, and ExifSegment rebuilds an APP1 payload for a new picture size, throwing ExifError when
 * it cannot fit. TExifPhoto wraps the reader: ReadExif or UseReadExif fills Info and UserComment,
 * and SaveJpegWithExif writes Bitmap as a JPEG carrying the rebuilt segments.
 */
#include "picture/exifphoto.h"

#include "common/langfile.h"
#include "platform/messages.h"
#include "picture/jpegcodec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <mutex>

// exiv2 0.27 still declares std::auto_ptr typedefs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace vimago {
namespace {

// The explicit length keeps the two trailing NUL bytes that a C-string constructor would stop at;
// the prefix is stripped from APP1 on reading and prepended again on writing.
const QByteArray kExifHeader("Exif\0\0", 6);
// Only APP13 segments that begin with this prefix are kept as the IPTC segment.
const QByteArray kPhotoshopHeader("Photoshop 3.0\0", 14);
// Character codes of the user comment are exactly 8 bytes long, matching the raw.left(8)
// comparison in decodeComment.
const QByteArray kAsciiCode("ASCII\0\0\0", 8);
const QByteArray kUnicodeCode("UNICODE\0", 8);
const QByteArray kJisCode("JIS\0\0\0\0\0", 8);
const char* const kCommentKey = "Exif.Photo.UserComment";
// Larger files are no photos of ours; reading them whole could exhaust memory.
constexpr qint64 kMaxExifFileSize = qint64(1) << 30;

enum class Kind { None, Jpeg, Tiff };

// The parser is picked by extension alone; the content is checked afterwards by looksLikeJpeg or
// looksLikeTiff. A ".nef" file takes the TIFF path.
Kind kindByExtension(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == "jpg" || ext == "jpeg" || ext == "jpe")
        return Kind::Jpeg;
    if (ext == "tif" || ext == "tiff" || ext == "nef")
        return Kind::Tiff;
    return Kind::None;
}

bool looksLikeTiff(const QByteArray& data)
{
    // The two TIFF byte-order marks: "II" for little-endian and "MM" for big-endian, each followed
    // by 42 in that byte order.
    return data.startsWith(QByteArray("II*\0", 4)) || data.startsWith(QByteArray("MM\0*", 4));
}

void quietLibrary()
{
    // call_once mutes exiv2's process-wide log a single time, however many readers are constructed
    // and from whichever threads.
    static std::once_flag once;
    std::call_once(once, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
}

long long toInteger(const Exiv2::Exifdatum& d)
{
#if EXIV2_TEST_VERSION(0, 28, 0)
    return static_cast<long long>(d.toInt64());
#else
    return static_cast<long long>(d.toLong());
#endif
}

QByteArray rawValue(const Exiv2::Exifdatum& d, Exiv2::ByteOrder order)
{
    QByteArray bytes(qsizetype(d.size()), '\0');
    // An empty value gives an empty array without calling copy on a null buffer.
    if (!bytes.isEmpty())
        d.copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), order);
    return bytes;
}

QString textFromBytes(QByteArray bytes)
{
    // Trailing NULs are dropped first. Bytes that are not valid UTF-8 fall back to Latin-1, which
    // maps every byte to one character. For example, "caf\xE9\0" becomes "café".
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// The EXIF 2.2 comment: an 8-byte character code, then the text.
QString decodeComment(const QByteArray& raw, Exiv2::ByteOrder order)
{
    // Too short to hold a character code, so the whole value is treated as text.
    if (raw.size() < 8)
        return textFromBytes(raw);
    const QByteArray code = raw.left(8);
    QByteArray body = raw.mid(8);
    if (code == kUnicodeCode) {
        // UTF-16 follows the file's byte order unless a byte-order mark overrides it. For example,
        // body 00 41 00 42 read big-endian gives "AB". An odd trailing byte is ignored by the loop
        // bound.
        bool big = order == Exiv2::bigEndian;
        if (body.startsWith("\xFE\xFF")) {
            big = true;
            body.remove(0, 2);
        } else if (body.startsWith("\xFF\xFE")) {
            big = false;
            body.remove(0, 2);
        }
        QString text;
        for (qsizetype i = 0; i + 1 < body.size(); i += 2) {
            const uchar a = uchar(body[i]), b = uchar(body[i + 1]);
            text.append(QChar(big ? char16_t(a << 8 | b) : char16_t(b << 8 | a)));
        }
        while (text.endsWith(QChar(0)))
            text.chop(1);
        return text;
    }
    // Every other character code is decoded as UTF-8 with a Latin-1 fallback.
    return textFromBytes(body);
}

// Pure ASCII text gets the ASCII code. Anything else is written as UTF-16 in the file's byte order
// with no byte-order mark, which decodeComment reads back using that same order. Empty text gives
// the 8-byte code alone.
QByteArray encodeComment(const QString& text, Exiv2::ByteOrder order)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return kAsciiCode + text.toLatin1();
    QByteArray out = kUnicodeCode;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (order == Exiv2::bigEndian) {
            out.append(char(u >> 8));
            out.append(char(u & 0xFF));
        } else {
            out.append(char(u & 0xFF));
            out.append(char(u >> 8));
        }
    }
    return out;
}

// Width and height from a JPEG's frame header, when there is one.
QSize frameSize(const std::vector<JpegSegment>& segments)
{
    for (const JpegSegment& s : segments) {
        // These are the SOF markers C0 to CF, excluding C4 (DHT), C8 and CC (DAC).
        const bool sof = s.marker >= 0xC0 && s.marker <= 0xCF && s.marker != 0xC4 &&
                         s.marker != 0xC8 && s.marker != 0xCC;
        if (sof && s.payload.size() >= 5) {
            const auto* p = reinterpret_cast<const uchar*>(s.payload.constData());
            // After the precision byte, the payload holds the height and then the width, both
            // big-endian. For example, 08 01 E0 02 80 gives 640 x 480.
            return QSize(p[3] << 8 | p[4], p[1] << 8 | p[2]);
        }
    }
    return {};
}

// Encodes the block; the source bytes allow an update in place, which keeps maker-note
// offsets as the camera wrote them.
QByteArray encodeBlock(const Exiv2::ExifData& data, const QByteArray& source,
                       Exiv2::ByteOrder order)
{
    Exiv2::Blob blob;
    if (!source.isEmpty()) {
        // encode writes into the buffer it is given, so it works on a copy and the reader's source
        // block stays intact.
        QByteArray work = source;  // updated in place by a non-intrusive write
        const Exiv2::WriteMethod wm = Exiv2::ExifParser::encode(
            blob, reinterpret_cast<const Exiv2::byte*>(work.constData()),
            static_cast<uint32_t>(work.size()), order, data);
        // The in-place result is used only when exiv2 reports a non-intrusive write. Otherwise the
        // blob holds a full encoding, which the final return takes.
        if (wm == Exiv2::wmNonIntrusive)
            return work;
    } else {
        Exiv2::ExifParser::encode(blob, order, data);
    }
    return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
}

// The IFD0 tags of a TIFF source describe that file's pixels, not the JPEG's.
void dropImageStructure(Exiv2::ExifData& data)
{
    static const char* const keys[] = {
        "Exif.Image.NewSubfileType", "Exif.Image.SubfileType", "Exif.Image.ImageWidth",
        "Exif.Image.ImageLength", "Exif.Image.BitsPerSample", "Exif.Image.Compression",
        "Exif.Image.PhotometricInterpretation", "Exif.Image.FillOrder",
        "Exif.Image.StripOffsets", "Exif.Image.SamplesPerPixel", "Exif.Image.RowsPerStrip",
        "Exif.Image.StripByteCounts", "Exif.Image.PlanarConfiguration", "Exif.Image.Predictor",
        "Exif.Image.ColorMap", "Exif.Image.TileWidth", "Exif.Image.TileLength",
        "Exif.Image.TileOffsets", "Exif.Image.TileByteCounts", "Exif.Image.SubIFDs",
        "Exif.Image.ExtraSamples", "Exif.Image.SampleFormat", "Exif.Image.PageNumber"};
    for (const char* key : keys) {
        auto it = data.findKey(Exiv2::ExifKey(key));
        // A key may occur more than once, and erase invalidates the iterator, so the search
        // restarts after each erase.
        while (it != data.end()) {
            data.erase(it);
            it = data.findKey(Exiv2::ExifKey(key));
        }
    }
}

// Tags a block that fits keeps: every large one (besides the image-structure tags that
// never go into a JPEG's block) and the comment when it was set.
std::vector<std::string> largeKeys(const Exiv2::ExifData& data, bool withComment,
                                   bool fromTiff)
{
    // These tags are never required to survive, even when they are large.
    static const char* const structural[] = {
        "Exif.Image.StripOffsets", "Exif.Image.StripByteCounts", "Exif.Image.RowsPerStrip",
        "Exif.Image.TileOffsets", "Exif.Image.TileByteCounts", "Exif.Image.SubIFDs"};
    std::vector<std::string> keys;
    for (const Exiv2::Exifdatum& e : data) {
        const std::string key = e.key();
        // Only values over 4096 bytes are checked. The comment is also checked, whatever its size,
        // once SetUserComment has changed it.
        bool skip = e.size() <= 4096 && !(withComment && key == kCommentKey);
        for (const char* s : structural)
            skip = skip || key == s;
        // A TIFF or raw file also carries its image IFDs, which a JPEG block never takes.
        if (fromTiff) {
            const std::string group = e.groupName();
            skip = skip || !(group == "Photo" || group == "GPSInfo" || group == "Iop");
        }
        if (!skip)
            keys.push_back(key);
    }
    return keys;
}

// With no keys to check, the block is not decoded at all. Otherwise it is parsed back and every
// listed key must still be present.
bool keepsAll(const QByteArray& block, const std::vector<std::string>& keys)
{
    if (keys.empty())
        return true;
    Exiv2::ExifData check;
    Exiv2::ExifParser::decode(check, reinterpret_cast<const Exiv2::byte*>(block.constData()),
                              static_cast<uint32_t>(block.size()));
    for (const std::string& key : keys)
        if (check.findKey(Exiv2::ExifKey(key)) == check.end())
            return false;
    return true;
}

}  // namespace

// ------------------------------------------------------------------------------ TExifReader

struct TExifReader::Impl {
    // Set only at the end of a successful ProcessFile; every public method that builds output
    // checks it first.
    bool hasExif = false;
    bool fromTiff = false;
    Exiv2::ExifData exif;
    // Byte order for decoding and encoding the comment and for re-encoding the block. It defaults
    // to little-endian when the parser gives none.
    Exiv2::ByteOrder order = Exiv2::littleEndian;
    QByteArray sourceBlock;  // the TIFF structure of the source's APP1, for in-place updates
    // Makes the comment a tag that must survive encoding, in largeKeys.
    bool commentChanged = false;
    QByteArray iptc;
    QByteArray comment;
    bool hasIptc = false;
    bool hasComment = false;
    // One entry per exif datum, in the library's order, filled by ProcessFile.
    std::vector<Tag> tags;
    QString storedComment;
    QString fileName;
    qint64 fileSize = 0;
    // Taken from the JPEG frame header or from the TIFF's IFD0. It stays default-constructed when
    // neither is found.
    QSize pictureSize;
};

TExifReader::TExifReader() : d(std::make_unique<Impl>())
{
    // Muting the library log here means every reader's use of exiv2 happens with logging off.
    quietLibrary();
}

TExifReader::~TExifReader() = default;

void TExifReader::Clear()
{
    // Drops all read state at once, including the IPTC and comment segments.
    d = std::make_unique<Impl>();
}

bool TExifReader::HasExif() const
{
    return d->hasExif;
}

const std::vector<TExifReader::Tag>& TExifReader::Tags() const
{
    return d->tags;
}

QString TExifReader::StoredComment() const
{
    return d->storedComment;
}

bool TExifReader::HasIptcSegment() const
{
    return d->hasIptc;
}

bool TExifReader::HasCommentSegment() const
{
    return d->hasComment;
}

QByteArray TExifReader::IptcSegment() const
{
    return d->iptc;
}

QByteArray TExifReader::CommentSegment() const
{
    return d->comment;
}

bool TExifReader::ProcessFile(const QString& path)
{
    // Clearing first means every early return below leaves an empty reader.
    Clear();
    const Kind kind = kindByExtension(path);
    if (kind == Kind::None)
        return false;
    QFile file(path);
    // Files over 1 GiB are refused before readAll.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxExifFileSize)
        return false;
    const QByteArray data = file.readAll();
    // The new state is built aside and moved into d only after every step succeeds.
    auto fresh = std::make_unique<Impl>();
    Impl& r = *fresh;
    r.fileName = QFileInfo(path).fileName();
    r.fileSize = data.size();
    try {
        if (kind == Kind::Jpeg) {
            // A file with a JPEG name that is something else has no EXIF for us.
            if (!looksLikeJpeg(data))
                return false;
            const std::vector<JpegSegment> segments = readJpegSegments(data);
            r.pictureSize = frameSize(segments);
            for (const JpegSegment& s : segments) {
                // Only the first APP1 carrying the EXIF header, the first matching APP13 and the
                // first COM segment are kept; later ones are ignored.
                if (s.marker == 0xE1 && r.sourceBlock.isEmpty() && s.payload.startsWith(kExifHeader))
                    r.sourceBlock = s.payload.mid(kExifHeader.size());
                else if (s.marker == 0xED && !r.hasIptc && s.payload.startsWith(kPhotoshopHeader))
                    r.iptc = s.payload, r.hasIptc = true;
                else if (s.marker == 0xFE && !r.hasComment)
                    r.comment = s.payload, r.hasComment = true;
            }
            // A JPEG without an EXIF APP1 fails, and its IPTC and comment segments are discarded
            // with it.
            if (r.sourceBlock.isEmpty())
                return false;
            r.order = Exiv2::ExifParser::decode(
                r.exif, reinterpret_cast<const Exiv2::byte*>(r.sourceBlock.constData()),
                static_cast<uint32_t>(r.sourceBlock.size()));
        } else {
            if (!looksLikeTiff(data))
                return false;
            r.fromTiff = true;
            Exiv2::IptcData iptc;
            Exiv2::XmpData xmp;
            // The whole file is parsed as TIFF. The IPTC and XMP it yields are not kept, and
            // sourceBlock stays empty, so writing always re-encodes.
            r.order = Exiv2::TiffParser::decode(
                r.exif, iptc, xmp, reinterpret_cast<const Exiv2::byte*>(data.constData()),
                static_cast<uint32_t>(data.size()));
            // Every TIFF has an IFD0; only an EXIF sub-IFD makes it a photo with EXIF.
            bool photo = false;
            for (const Exiv2::Exifdatum& e : r.exif)
                photo = photo || e.groupName() == "Photo";
            if (!photo)
                return false;
            auto w = r.exif.findKey(Exiv2::ExifKey("Exif.Image.ImageWidth"));
            auto h = r.exif.findKey(Exiv2::ExifKey("Exif.Image.ImageLength"));
            if (w != r.exif.end() && h != r.exif.end())
                r.pictureSize = QSize(int(toInteger(*w)), int(toInteger(*h)));
        }
        if (r.order == Exiv2::invalidByteOrder)
            r.order = Exiv2::littleEndian;
        if (r.exif.empty())
            return false;
        for (const Exiv2::Exifdatum& e : r.exif) {
            Tag tag;
            tag.name = QString::fromStdString(e.tagName());
            tag.description = QString::fromStdString(e.tagLabel());
            // The user comment is decoded here so that its character code and byte order are
            // honoured. Other tags use the library's printer, which gets the full data for
            // context.
            if (e.key() == kCommentKey || tag.name == "UserComment")
                tag.value = decodeComment(rawValue(e, r.order), r.order);
            else
                tag.value = QString::fromStdString(e.print(&r.exif));
            r.tags.push_back(tag);
        }
        auto c = r.exif.findKey(Exiv2::ExifKey(kCommentKey));
        if (c != r.exif.end())
            r.storedComment = decodeComment(rawValue(*c, r.order), r.order);
    } catch (const std::exception&) {
        // Damaged metadata (exiv2's errors, our segment scanner's): no EXIF.
        return false;
    }
    // Only here does the reader become valid.
    r.hasExif = true;
    d = std::move(fresh);
    return true;
}

QString TExifReader::Summary() const
{
    // Without EXIF the summary is empty.
    if (!d->hasExif)
        return {};
    auto text = [this](const char* key) {
        auto it = d->exif.findKey(Exiv2::ExifKey(key));
        return it == d->exif.end() ? QString() : QString::fromStdString(it->print(&d->exif));
    };
    QString date = text("Exif.Photo.DateTimeOriginal");
    if (date.isEmpty())
        date = text("Exif.Image.DateTime");
    QString flash = text("Exif.Photo.Flash");
    if (flash.isEmpty())
        flash = QStringLiteral("unknown");
    // The KB figure is rounded to the nearest unit. For example, 1536000 bytes gives (1536000 +
    // 512) / 1024 = 1500.
    return QStringLiteral("%1, %2 KB, %3, %4 x %5 pixels, flash: %6")
        .arg(d->fileName)
        .arg((d->fileSize + 512) / 1024)
        .arg(date)
        .arg(d->pictureSize.width())
        .arg(d->pictureSize.height())
        .arg(flash);
}

void TExifReader::SetUserComment(const QString& text)
{
    // Without EXIF there is no block to hold a comment, so the call does nothing.
    if (!d->hasExif)
        return;
    const QByteArray bytes = encodeComment(text, d->order);
    Exiv2::CommentValue value;
    value.read(reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
               static_cast<long>(bytes.size()), d->order);
    // operator[] creates the tag when the file had none. The value carries the character code read
    // in the file's byte order.
    d->exif[kCommentKey].setValue(&value);
    d->storedComment = text;
    d->commentChanged = true;
    // Only an existing UserComment entry in the tag list is updated; none is added.
    for (Tag& tag : d->tags)
        if (tag.name == "UserComment")
            tag.value = text;
}

QByteArray TExifReader::ExifSegment(int width, int height) const
{
    // ExifError is also thrown below when the rebuilt block does not fit.
    if (!d->hasExif)
        throw ExifError("No EXIF block was read");
    try {
        return buildSegment(width, height);
    } catch (const ExifError&) {
        throw;
    } catch (const std::exception& e) {
        throw ExifError(std::string("Cannot write the EXIF data: ") + e.what());
    }
}

QByteArray TExifReader::buildSegment(int width, int height) const
{
    // Works on a copy, so the held data keeps the source's values across calls with different
    // sizes.
    Exiv2::ExifData data = d->exif;
    // Only tags already present are updated. A SHORT tag stays SHORT while the value fits;
    // otherwise it is written as LONG, so 70000 turns it into a LONG tag.
    auto setDimension = [&data](const char* key, int v) {
        auto it = data.findKey(Exiv2::ExifKey(key));
        if (it == data.end())
            return;
        if (it->typeId() == Exiv2::unsignedShort && v <= 0xFFFF)
            *it = static_cast<uint16_t>(v);
        else
            *it = static_cast<uint32_t>(v);
    };
    if (d->fromTiff) {
        // For a TIFF source the IFD0 size and layout tags are dropped rather than set, because
        // they describe the TIFF's own pixels.
        dropImageStructure(data);
    } else {
        setDimension("Exif.Image.ImageWidth", width);
        setDimension("Exif.Image.ImageLength", height);
    }
    setDimension("Exif.Photo.PixelXDimension", width);
    setDimension("Exif.Photo.PixelYDimension", height);
    // The written picture is already upright, and the source's thumbnail shows the whole
    // original scene: a viewer would turn the photo again, or show what was cut away.
    auto orientation = data.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (orientation != data.end())
        *orientation = static_cast<uint16_t>(1);
    // If erasing the thumbnail changes the tag count, a thumbnail existed and the in-place update
    // is not used.
    const auto tags = data.count();
    Exiv2::ExifThumb(data).erase();
    // An update in place would keep the removed thumbnail's bytes.
    const bool inPlace = data.count() == tags;

    // Room left in one segment payload after the 6-byte EXIF prefix.
    const int room = kMaxSegmentPayload - int(kExifHeader.size());
    // exiv2 makes an oversized block fit by dropping large tags of its choice; a block that
    // loses any of ours does not fit.
    const std::vector<std::string> wanted = largeKeys(data, d->commentChanged, d->fromTiff);
    QByteArray block = encodeBlock(data, inPlace ? d->sourceBlock : QByteArray(), d->order);
    bool fits = block.size() <= room && keepsAll(block, wanted);
    // A failed in-place update gets a second try as a full re-encode.
    if (!fits && inPlace) {
        block = encodeBlock(data, {}, d->order);
        fits = block.size() <= room && keepsAll(block, wanted);
    }
    // The message is looked up by its key and names the file and the room in bytes.
    if (!fits)
        throw ExifError(MiscText(QString::fromUtf8("Dane EXIF pliku %1 z komentarzem użytkownika nie "
                                                   "mieszczą się w pliku JPEG (najwyżej %2 bajtów)"),
                                 QStringLiteral("ExifDoesNotFit"))
                            .arg(d->fileName)
                            .arg(room)
                            .toStdString());
    return kExifHeader + block;
}

// ------------------------------------------------------------------------------- TExifPhoto

ExifTexts exifTexts(Edition edition)
{
    // French and Polish have their own texts; Capture and English fall through to the English ones
    // below.
    switch (edition) {
    case Edition::French:
        return {QStringLiteral("Attention! La photo a été prise par caméra avec date / heurre "
                               "mal configurée. Entrée de date erronée dans Exif"),
                QStringLiteral("-ERREUR----------------"),
                QStringLiteral("Entrée de date erronée dans EXIF"),
                QStringLiteral("----Info----------------"),
                QStringLiteral("----EXIF Info-----------")};
    case Edition::Polish:
        return {QStringLiteral("OSTRZEŻENIE! Zdjęcie zostało zrobione aparatem ze źle "
                               "ustawionym czasem. Powoduje to błędny wpis w Exif"),
                QStringLiteral("-BŁĄD-----------------"),
                QStringLiteral("Błędna data/czas w EXIF"),
                QStringLiteral("----Info----------------"),
                QStringLiteral("----EXIF Info-----------")};
    case Edition::Capture:
    case Edition::English:
        break;
    }
    return {QStringLiteral("Warning! Photo was taken using camera with wrong date/time set. "
                           "Wrong date entry in Exif"),
            QStringLiteral("-ERROR----------------"),
            QStringLiteral("Wrong date entry in EXIF"),
            QStringLiteral("----Info----------------"),
            QStringLiteral("----EXIF Info-----------")};
}

TExifPhoto::TExifPhoto(Edition e) : ImgData(std::make_unique<TExifReader>()), edition(e) {}

TExifPhoto::~TExifPhoto() = default;

int TExifPhoto::ReadExif(bool fillInfo, bool warnWrongDate)
{
    // The result of ProcessFile is not needed, because UseReadExif asks HasExif.
    ImgData->ProcessFile(FileName);
    return UseReadExif(fillInfo, warnWrongDate);
}

int TExifPhoto::UseReadExif(bool fillInfo, bool warnWrongDate)
{
    // Without EXIF, Info is cleared and -1 returned; UserComment keeps its earlier value.
    if (!ImgData->HasExif()) {
        Info.clear();
        return -1;
    }
    const ExifTexts texts = exifTexts(edition);
    bool wrongDate = false;
    for (const TExifReader::Tag& tag : ImgData->Tags()) {
        // A DateTime value containing "0000", such as a zeroed date, marks a wrong date. The
        // warning shows for each such tag when asked for.
        if (tag.name == QLatin1String("DateTime") && tag.value.contains(QLatin1String("0000"))) {
            wrongDate = true;
            if (warnWrongDate)
                messages().show(MsgKind::Warning, QString(), texts.wrongDateMessage,
                                MsgButtons::Ok);
        } else if (tag.name == QLatin1String("UserComment")) {
            // If several UserComment tags exist, the last one wins.
            UserComment = tag.value;
        }
    }
    if (fillInfo) {
        Info.clear();
        if (wrongDate) {
            // The error lines come before the info header, the summary and one "label = value"
            // line per tag.
            Info << texts.errorHeader << texts.wrongDateLine;
        }
        Info << texts.infoHeader << ImgData->Summary() << texts.exifHeader;
        for (const TExifReader::Tag& tag : ImgData->Tags())
            Info << tag.description + QStringLiteral(" = ") + tag.value;
    }
    return 0;
}

int TExifPhoto::SaveJpegWithExif(const QString& fileName)
{
    // Without EXIF nothing is written and -1 is returned, before the picture is checked.
    if (!ImgData->HasExif())
        return -1;
    if (!Bitmap || Bitmap->isNull())
        throw ExifError("No picture to write");
    // The comment is changed only when it was edited, so an unchanged comment neither becomes a
    // required tag nor blocks the in-place update.
    if (ImgData->StoredComment() != UserComment)
        ImgData->SetUserComment(UserComment);
    // Start of image, the EXIF block, the source's IPTC and comment segments, then the
    // encoder's own tables: no JFIF header of our own.
    JpegEncodeOptions options;
    options.quality = kQuality;
    options.writeJfif = false;
    // ExifSegment runs before anything is encoded, so its ExifError leaves no file written.
    options.segments.push_back({0xE1, ImgData->ExifSegment(Bitmap->width(), Bitmap->height())});
    if (ImgData->HasIptcSegment())
        options.segments.push_back({0xED, ImgData->IptcSegment()});
    if (ImgData->HasCommentSegment())
        options.segments.push_back({0xFE, ImgData->CommentSegment()});
    // The return value does not reflect how encodeJpegFile fares.
    encodeJpegFile(*Bitmap, fileName, options);
    return 0;
}

}  // namespace vimago
