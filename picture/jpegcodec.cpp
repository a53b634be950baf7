/*
 * Decodes and encodes JPEG streams with libjpeg, and lists a stream's marker segments without it.
 * Each decode or encode builds a heap job that holds libjpeg's structures and an ErrorManager.
 * initErrors must run first; runDecode or runEncode then calls setjmp, and any library error,
 * serious warning or scan overflow jumps back there, so the job's code and text become a
 * JpegError. Decoding writes rows straight into a QImage sized by prepareTarget, converting CMYK
 * with cmykToBgr. Encoding converts to BGR888 and collects output through memory-destination
 * callbacks that append 64 KiB chunks to a QByteArray.
 */
#include "picture/jpegcodec.h"

#include "common/langfile.h"
#include "platform/atomicfile.h"

#include <QFile>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

// libjpeg reports errors through error_exit, which must not return. We leave it with longjmp
// back into the one function per job that called setjmp. Those functions keep all of their
// state in the job structure (owned by the caller's frame) and hold no object with a
// destructor, so the jump skips nothing but libjpeg's own C frames.

namespace vimago {
namespace {

// Pictures larger than this are refused before anything is allocated (a header can claim
// 65500 x 65500).
constexpr unsigned long long kMaxJpegPixels = 200ull * 1000 * 1000;
// A progressive stream with endless scans would keep the decoder busy for minutes.
constexpr int kMaxScans = 1000;
// decodeJpegFile refuses files over 1 GiB (1 << 30 bytes) before readAll loads them, and reports
// them with the too-large wording.
constexpr qint64 kMaxJpegFileSize = qint64(1) << 30;

// pub comes first, so the jpeg_error_mgr pointer libjpeg passes back can be cast to the whole
// struct, as errorExit and progressMonitor do.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The library's text is formatted into message before the jump, so the failed job can still read
// both msg_code and the text after setjmp returns 1.
[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings that mean the picture is incomplete or garbled are errors for us; harmless ones
// (extraneous bytes before a marker and the like) are counted and decoding goes on.
void emitMessage(j_common_ptr cinfo, int level)
{
    // libjpeg passes -1 for warnings and 0 or more for trace messages; only warnings are looked
    // at.
    if (level >= 0)
        return;
    switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
        // The warning becomes a failure with its own msg_code, so a truncated stream gets the
        // truncated-file words from decodeFailure.
        errorExit(cinfo);
    default:
        ++cinfo->err->num_warnings;
    }
}

// The operator's words for a picture that cannot be read, the library's after them.
std::string decodeFailure(int code, const char* library)
{
    QString words;
    // Code 0, and any code not listed, gives the damaged-file wording.
    switch (code) {
    case JWRN_JPEG_EOF:
        words = MiscText(QStringLiteral("plik JPEG kończy się przed końcem zdjęcia"),
                         QStringLiteral("JpegTruncated"));
        break;
    case JERR_IMAGE_TOO_BIG:
        words = MiscText(QStringLiteral("zdjęcie JPEG jest zbyt duże"), QStringLiteral("JpegTooLarge"));
        break;
    case JERR_OUT_OF_MEMORY:
        words = MiscText(QStringLiteral("za mało pamięci na zdjęcie JPEG"),
                         QStringLiteral("JpegNoMemory"));
        break;
    default:
        words = MiscText(QStringLiteral("plik JPEG jest uszkodzony"), QStringLiteral("JpegDamaged"));
        break;
    }
    // An empty library text adds nothing; otherwise it follows in brackets, e.g. the damaged words
    // then "(Corrupt JPEG data: bad marker)".
    if (library[0])
        words += QStringLiteral(" (") + QString::fromLocal8Bit(library) + QLatin1Char(')');
    return words.toStdString();
}

// This must run before the job reaches libjpeg. The library's standard error_exit would end the
// process, and the empty message keeps decodeFailure from appending stale text.
void initErrors(ErrorManager& err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.emit_message = emitMessage;
    err.message[0] = '\0';
}

// This monitor is installed only for decoding. Past kMaxScans scans of a progressive stream it
// jumps to the job's setjmp with msg_code 0, so the error reads as a damaged file followed by the
// scan-count text.
void progressMonitor(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor)
        return;
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->progressive_mode && d->input_scan_number > kMaxScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        err->pub.msg_code = 0;
        std::snprintf(err->message, sizeof err->message,
                      "Progressive JPEG with more than %d scans", kMaxScans);
        std::longjmp(err->jump, 1);
    }
}

// ---------------------------------------------------------------------------------- decoding

struct DecodeJob {
    // The library's structures live in the heap job, not in runDecode's frame, so the longjmp
    // leaves nothing in that frame to unwind.
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    jpeg_progress_mgr progress{};
    const unsigned char* data = nullptr;
    size_t size = 0;
    JpegDecodeOptions options;
    bool headerOnly = false;
    QImage* target = nullptr;
    // bits and stride point into target's buffer; prepareTarget sets them once the output size is
    // known.
    unsigned char* bits = nullptr;
    qsizetype stride = 0;
    bool cmyk = false;
    bool adobeInverted = false;
    JpegInfo info;
};

// Called between libjpeg calls, never from inside them.
bool prepareTarget(DecodeJob* job)
{
    const int w = int(job->cinfo.output_width);
    const int h = int(job->cinfo.output_height);
    QImage& t = *job->target;
    // This must match out_color_space in runDecode: BGRX rows fill RGB32, and BGR rows fill
    // BGR888.
    const QImage::Format format = job->options.screenPixels ? QImage::Format_RGB32 : QImage::Format_BGR888;
    // A buffer another picture shares (the frame on show) is not written: it would be copied
    // first only to be overwritten.
    if (t.width() != w || t.height() != h || t.format() != format || !t.isDetached())
        t = QImage(w, h, format);
    // QImage gives a null picture when it cannot allocate. The failure is then reported as
    // libjpeg's out-of-memory code, and runDecode destroys the decompressor.
    if (t.isNull()) {
        job->err.pub.msg_code = JERR_OUT_OF_MEMORY;
        std::snprintf(job->err.message, sizeof job->err.message,
                      "Insufficient memory for a %d x %d picture", w, h);
        return false;
    }
    job->bits = t.bits();
    job->stride = t.bytesPerLine();
    return true;
}

// `step` 3 for 24-bit pixels, 4 for 32-bit ones (the fourth byte opaque).
void cmykToBgr(const unsigned char* src, unsigned char* dst, int width, bool inverted, int step)
{
    for (int x = 0; x < width; ++x, src += 4, dst += step) {
        // Adobe's writers store the inks inverted; others store them as they are.
        int c = src[0], m = src[1], y = src[2], k = src[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Each channel is the ink complement times the black complement over 255, rounded. For
        // example, y = 255 and k = 128 give (255·128 + 127) / 255 = 128. Bytes are written in
        // blue, green, red order.
        dst[0] = static_cast<unsigned char>((y * k + 127) / 255);
        dst[1] = static_cast<unsigned char>((m * k + 127) / 255);
        dst[2] = static_cast<unsigned char>((c * k + 127) / 255);
        if (step == 4)
            dst[3] = 0xFF;
    }
}

bool runDecode(DecodeJob* job)
{
    jpeg_decompress_struct* cinfo = &job->cinfo;
    cinfo->err = &job->err.pub;
    // setjmp returns nonzero when errorExit or progressMonitor jumps back. The code and text left
    // in job->err are what the callers turn into a JpegError.
    if (setjmp(job->err.jump)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_create_decompress(cinfo);
    job->progress.progress_monitor = progressMonitor;
    cinfo->progress = &job->progress;
    // libjpeg reads straight from the caller's buffer, which must stay alive until runDecode
    // returns.
    jpeg_mem_src(cinfo, job->data, static_cast<unsigned long>(job->size));
    jpeg_read_header(cinfo, TRUE);
    job->info.width = int(cinfo->image_width);
    job->info.height = int(cinfo->image_height);
    job->info.components = cinfo->num_components;
    // readJpegInfo stops here, before the pixel limit is checked, so even an oversized picture
    // reports its size.
    if (job->headerOnly) {
        jpeg_destroy_decompress(cinfo);
        return true;
    }
    // The product is taken in 64 bits. For example, 65500 × 65500 is about 4.29 billion pixels,
    // far over the 200-million limit, and it is refused before any output buffer exists.
    if (static_cast<unsigned long long>(cinfo->image_width) * cinfo->image_height > kMaxJpegPixels) {
        job->err.pub.msg_code = JERR_IMAGE_TOO_BIG;
        std::snprintf(job->err.message, sizeof job->err.message,
                      "JPEG picture too large (%u x %u)", cinfo->image_width,
                      cinfo->image_height);
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    job->cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    job->adobeInverted = cinfo->saw_Adobe_marker;
    // Format_RGB32 lies in memory as blue, green, red and a padding byte on little-endian machines.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    // CMYK and YCCK come out as four ink bytes for cmykToBgr; every other source comes out as BGRX
    // or BGR, matching the target format.
    cinfo->out_color_space = job->cmyk ? JCS_CMYK : job->options.screenPixels ? JCS_EXT_BGRX : JCS_EXT_BGR;
    const int denom = job->options.scaleDenom;
    // Any other value, 1 included, keeps the library's full scale. With 4, a 4000 x 3000 picture
    // comes out 1000 x 750.
    if (denom == 2 || denom == 4 || denom == 8) {
        cinfo->scale_num = 1;
        cinfo->scale_denom = static_cast<unsigned>(denom);
    }
    if (job->options.fast) {
        cinfo->dct_method = JDCT_IFAST;
        cinfo->do_fancy_upsampling = FALSE;
    }
    // output_width and output_height hold the scaled size only after this call, which is why the
    // target is sized afterwards.
    jpeg_start_decompress(cinfo);
    if (!prepareTarget(job)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    const int width = int(cinfo->output_width);
    if (job->cmyk) {
        // The one-row buffer belongs to the library's image pool, and jpeg_destroy_decompress
        // frees it. dst is taken from output_scanline before the read advances it.
        JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo),
                                                     JPOOL_IMAGE, cinfo->output_width * 4, 1);
        while (cinfo->output_scanline < cinfo->output_height) {
            unsigned char* dst = job->bits + job->stride * cinfo->output_scanline;
            jpeg_read_scanlines(cinfo, row, 1);
            cmykToBgr(row[0], dst, width, job->adobeInverted, job->options.screenPixels ? 4 : 3);
        }
    } else {
        // Rows go straight into the target, up to 16 per call. A 40-row picture takes calls of 16,
        // 16 and 8 rows.
        JSAMPROW rows[16];
        while (cinfo->output_scanline < cinfo->output_height) {
            const JDIMENSION first = cinfo->output_scanline;
            JDIMENSION n = cinfo->output_height - first;
            if (n > 16)
                n = 16;
            for (JDIMENSION i = 0; i < n; ++i)
                rows[i] = job->bits + job->stride * (first + i);
            jpeg_read_scanlines(cinfo, rows, n);
        }
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return true;
}

void decode(const unsigned char* data, size_t size, QImage& target,
            const JpegDecodeOptions& options)
{
    // Null or empty input fails before libjpeg starts, with the damaged-file wording for code 0.
    if (!data || size == 0)
        throw JpegError(decodeFailure(0, "Empty JPEG data"));
    auto job = std::make_unique<DecodeJob>();
    initErrors(job->err);
    job->data = data;
    job->size = size;
    job->options = options;
    job->target = &target;
    if (!runDecode(job.get()))
        throw JpegError(decodeFailure(job->err.pub.msg_code, job->err.message));
}

// ---------------------------------------------------------------------------------- encoding

constexpr size_t kOutputChunk = 64 * 1024;

// cinfo must stay the first member, because jobOf casts the library's pointer back to the job. The
// job is heap-allocated, which keeps the 64 KiB buffer off the stack.
struct EncodeJob {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    jpeg_destination_mgr dest{};
    QByteArray* out = nullptr;
    bool outOfMemory = false;
    const unsigned char* bits = nullptr;
    qsizetype stride = 0;
    int width = 0;
    int height = 0;
    const JpegEncodeOptions* options = nullptr;
    unsigned char buffer[kOutputChunk];
};

EncodeJob* jobOf(j_compress_ptr cinfo)
{
    // cinfo is the first member of EncodeJob.
    return reinterpret_cast<EncodeJob*>(cinfo);
}

// libjpeg calls this at the start and after every full chunk; it gives the library the whole
// buffer again.
void initDestination(j_compress_ptr cinfo)
{
    EncodeJob* job = jobOf(cinfo);
    job->dest.next_output_byte = job->buffer;
    job->dest.free_in_buffer = kOutputChunk;
}

// A failed QByteArray growth is caught here, so no C++ exception crosses libjpeg's C frames. The
// callers turn false into an out-of-memory error exit.
bool appendOutput(EncodeJob* job, size_t n)
{
    try {
        job->out->append(reinterpret_cast<const char*>(job->buffer), qsizetype(n));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// libjpeg calls this when the buffer is full: the whole chunk is appended, and TRUE tells the
// library the space is free again.
boolean emptyOutputBuffer(j_compress_ptr cinfo)
{
    EncodeJob* job = jobOf(cinfo);
    if (!appendOutput(job, kOutputChunk))
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 99);
    initDestination(cinfo);
    return TRUE;
}

// At finish, only the used part is appended. With 10,000 bytes still free, 65,536 − 10,000 =
// 55,536 bytes go out.
void termDestination(j_compress_ptr cinfo)
{
    EncodeJob* job = jobOf(cinfo);
    if (!appendOutput(job, kOutputChunk - job->dest.free_in_buffer))
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 99);
}

bool runEncode(EncodeJob* job)
{
    jpeg_compress_struct* cinfo = &job->cinfo;
    cinfo->err = &job->err.pub;
    if (setjmp(job->err.jump)) {
        jpeg_destroy_compress(cinfo);
        return false;
    }
    jpeg_create_compress(cinfo);
    job->dest.init_destination = initDestination;
    job->dest.empty_output_buffer = emptyOutputBuffer;
    job->dest.term_destination = termDestination;
    cinfo->dest = &job->dest;
    cinfo->image_width = static_cast<JDIMENSION>(job->width);
    cinfo->image_height = static_cast<JDIMENSION>(job->height);
    // The input is always BGR888, because encodeJpeg converts the picture before this runs.
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(cinfo);
    int quality = job->options->quality;
    // Clamped to 1..100, so 0 becomes 1 and 150 becomes 100.
    quality = quality < 1 ? 1 : (quality > 100 ? 100 : quality);
    jpeg_set_quality(cinfo, quality, TRUE);
    cinfo->optimize_coding = job->options->optimizeCoding ? TRUE : FALSE;
    cinfo->write_JFIF_header = job->options->writeJfif ? TRUE : FALSE;
    // Markers must be written after jpeg_start_compress and before the first scanline. With
    // writeJfif set, they follow the library's APP0.
    jpeg_start_compress(cinfo, TRUE);
    for (const JpegSegment& s : job->options->segments)
        jpeg_write_marker(cinfo, s.marker,
                          reinterpret_cast<const JOCTET*>(s.payload.constData()),
                          static_cast<unsigned>(s.payload.size()));
    JSAMPROW rows[16];
    while (cinfo->next_scanline < cinfo->image_height) {
        const JDIMENSION first = cinfo->next_scanline;
        JDIMENSION n = cinfo->image_height - first;
        if (n > 16)
            n = 16;
        for (JDIMENSION i = 0; i < n; ++i)
            rows[i] = const_cast<JSAMPROW>(job->bits + job->stride * (first + i));
        jpeg_write_scanlines(cinfo, rows, n);
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return true;
}

}  // namespace

// Decoding into a fresh QImage means prepareTarget always allocates.
QImage decodeJpeg(const unsigned char* data, size_t size, const JpegDecodeOptions& options)
{
    QImage picture;
    decode(data, size, picture, options);
    return picture;
}

QImage decodeJpeg(const QByteArray& data, const JpegDecodeOptions& options)
{
    return decodeJpeg(reinterpret_cast<const unsigned char*>(data.constData()),
                      size_t(data.size()), options);
}

void decodeJpegInto(const unsigned char* data, size_t size, QImage& target,
                    const JpegDecodeOptions& options)
{
    decode(data, size, target, options);
}

QImage decodeJpegFile(const QString& path, const JpegDecodeOptions& options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw JpegError((LangText(QStringLiteral("Nie można odczytać"), QStringLiteral("FileOpCannotRead")) +
                         QLatin1Char(' ') + path + QStringLiteral(": ") + file.errorString())
                            .toStdString());
    if (file.size() > kMaxJpegFileSize)
        throw JpegError(decodeFailure(JERR_IMAGE_TOO_BIG, QFile::encodeName(path).constData()));
    return decodeJpeg(file.readAll(), options);
}

// This takes the decode path with headerOnly set, so no pixels are decoded and no target is
// touched.
JpegInfo readJpegInfo(const QByteArray& data)
{
    if (data.isEmpty())
        throw JpegError(decodeFailure(0, "Empty JPEG data"));
    auto job = std::make_unique<DecodeJob>();
    initErrors(job->err);
    job->data = reinterpret_cast<const unsigned char*>(data.constData());
    job->size = size_t(data.size());
    job->headerOnly = true;
    if (!runDecode(job.get()))
        throw JpegError(decodeFailure(job->err.pub.msg_code, job->err.message));
    return job->info;
}

QByteArray encodeJpeg(const QImage& picture, const JpegEncodeOptions& options)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        throw JpegError("No picture to encode");
    if (picture.width() > JPEG_MAX_DIMENSION || picture.height() > JPEG_MAX_DIMENSION)
        throw JpegError("Picture too large for JPEG");
    // Every segment is checked before encoding starts: the payload may hold at most 65533 bytes,
    // and only APP0..APP15 and COM markers are accepted.
    for (const JpegSegment& s : options.segments) {
        if (s.payload.size() > kMaxSegmentPayload)
            throw JpegError("Marker segment too long for JPEG");
        if (!((s.marker >= JPEG_APP0 && s.marker <= JPEG_APP0 + 15) || s.marker == JPEG_COM))
            throw JpegError("Only APPn and comment segments can be added");
    }
    // A BGR888 picture is used as it is. Any other format is converted first, e.g. RGB32 to three
    // bytes per pixel.
    const QImage bgr = picture.format() == QImage::Format_BGR888
                           ? picture
                           : picture.convertToFormat(QImage::Format_BGR888);
    if (bgr.isNull())
        throw JpegError("Insufficient memory to convert the picture");
    QByteArray out;
    // Reserves a quarter byte per pixel plus 4 KiB; for example, 1000 × 1000 reserves 254,096
    // bytes. Output beyond that grows chunk by chunk.
    out.reserve(qsizetype(bgr.width()) * bgr.height() / 4 + 4096);
    auto job = std::make_unique<EncodeJob>();
    initErrors(job->err);
    job->out = &out;
    job->bits = bgr.constBits();
    job->stride = bgr.bytesPerLine();
    job->width = bgr.width();
    job->height = bgr.height();
    job->options = &options;
    // Encode failures carry libjpeg's text alone, without the localized words that decodeFailure
    // adds.
    if (!runEncode(job.get()))
        throw JpegError(job->err.message);
    return out;
}

// The whole stream is encoded in memory first, so an encoding error is thrown before the file is
// touched.
void encodeJpegFile(const QImage& picture, const QString& path, const JpegEncodeOptions& options)
{
    const QByteArray bytes = encodeJpeg(picture, options);
    AtomicFile file(path);
    if (!file.open() || !file.write(bytes) || !file.commit())
        throw JpegError((LangText(QStringLiteral("Nie można zapisać pliku: "), QStringLiteral("sCannotWriteFile")) +
                         path + QStringLiteral(" (") + file.errorString() + QLatin1Char(')'))
                            .toStdString());
}

// Checks for SOI (FF D8) followed by the 0xFF that must start the next marker.
bool looksLikeJpeg(const QByteArray& data)
{
    return data.size() >= 3 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xD8 &&
           uchar(data[2]) == 0xFF;
}

std::vector<JpegSegment> readJpegSegments(const QByteArray& data)
{
    if (!looksLikeJpeg(data))
        throw JpegError(decodeFailure(0, "Not a JPEG file (starts without SOI marker)"));
    std::vector<JpegSegment> segments;
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype n = data.size();
    qsizetype pos = 2;
    while (true) {
        if (pos >= n)
            throw JpegError(decodeFailure(JWRN_JPEG_EOF, "Premature end of JPEG file"));
        if (p[pos] != 0xFF)
            throw JpegError(decodeFailure(0, "Corrupt JPEG data: marker expected"));
        // Any run of 0xFF bytes before a marker code is fill and is skipped.
        while (pos < n && p[pos] == 0xFF)  // fill bytes
            ++pos;
        if (pos >= n)
            throw JpegError(decodeFailure(JWRN_JPEG_EOF, "Premature end of JPEG file"));
        const int marker = p[pos++];
        if (marker == 0xDA || marker == 0xD9)  // start of scan, end of image
            break;
        // TEM and RST0..RST7 carry no length, so only the marker byte is consumed.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))  // no length
            continue;
        if (marker == 0x00 || marker == 0xD8)
            throw JpegError(decodeFailure(0, "Corrupt JPEG data: bad marker"));
        if (pos + 2 > n)
            throw JpegError(decodeFailure(JWRN_JPEG_EOF, "Premature end of JPEG file"));
        // The length is big-endian and counts its own two bytes. For example, FF E1 00 10 gives
        // length 16: a 14-byte payload starting at pos + 2, with the next marker at pos + 16.
        const int length = (p[pos] << 8) | p[pos + 1];
        if (length < 2 || pos + length > n)
            throw JpegError(decodeFailure(0, "Corrupt JPEG data: bad segment length"));
        segments.push_back({marker, data.mid(pos + 2, length - 2)});
        pos += length;
    }
    return segments;
}

}  // namespace vimago
