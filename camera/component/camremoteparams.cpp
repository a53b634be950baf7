// Writing the shooting parameters, and the parameter file.
#include "camera/component/camremote.h"

#include "platform/atomicfile.h"
#include "camera/binding/camerrors.h"
#include "camera/session/probecache.h"

#include <QDir>
#include <QFile>

#include <QtEndian>

#include <cstring>

namespace vimago {

namespace {

const QString kParamFileSuffix = QStringLiteral("v3RemoteParamFile.dta");

ECamException invalidFile(const QString& path)
{
    return ECamException(QStringLiteral("Camera remote parameters file ") + path
                         + QStringLiteral(" is of invalid data format. Please create a ")
                         + QStringLiteral("new file."));
}

}  // namespace

QString RemoteParametersFilePath(const QString& folder, const QString& cameraModelName)
{
    const QString suffix = QLatin1Char(' ') + kParamFileSuffix;
    const QString name =
        SanitizeCameraFileName(cameraModelName, int(QFile::encodeName(suffix).size()));
    return QDir(folder).filePath(name + suffix);
}

RemoteParametersType TCamRemote::SetRemoteParameters(const RemoteParametersType& params)
{
    requireRemote();
    requireCamera();
    if (!eos())
        return {};
    RemoteParametersType copy = params;
    // The values the shooting mode sets by itself are left to the camera.
    switch (copy.ImageMode) {
    case RemoteFormatShootingModeAuto:
    case RemoteFormatShootingModeProgram:
    case RemoteFormatShootingModeADep:
        copy.Av = RemoteFormatAVNotUsed;
        copy.Tv = RemoteFormatTVNotUsed;
        break;
    case RemoteFormatShootingModeAV: copy.Tv = RemoteFormatTVNotUsed; break;
    case RemoteFormatShootingModeTV: copy.Av = RemoteFormatAVNotUsed; break;
    case RemoteFormatShootingModeManual:
        copy.ExposureCompensation = RemoteFormatExposureCompNotUsed;
        break;
    default: break;
    }
    // The mode dial is the operator's: the shooting mode is never written.
    copy.ImageMode = RemoteFormatShootingModeNotUsed;
    // The session's result is returned unchanged, so a caller sees what the camera reports after
    // the write rather than the masked copy.
    return m_session->SetRemoteParameters(copy);
}

void TCamRemote::SaveParametersToFile(const QString& path)
{
    requireRemote();
    // Read before the file is touched: a camera that fails leaves the old file as it was.
    RemoteParametersType params{};
    GetRemoteParameters(params);

    // File layout: a 4-byte little-endian stamp, then the raw bytes of the parameter structure, so
    // the file is 4 + sizeof params bytes long.
    QByteArray bytes(4, '\0');
    qToLittleEndian<int32_t>(RemoteParametersFileStamp, bytes.data());
    bytes.append(reinterpret_cast<const char*>(&params), qsizetype(sizeof params));
    QString why;
    // The write goes through WriteFileAtomically, and its failure text is appended to the thrown
    // message.
    if (!WriteFileAtomically(path, bytes, &why))
        throw EInOutError(QStringLiteral("Cannot create file \"") + QDir::toNativeSeparators(path)
                          + QStringLiteral("\". ") + why);
}

void TCamRemote::LoadParametersFromFile(const QString& path)
{
    requireRemote();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"") + QDir::toNativeSeparators(path)
                          + QStringLiteral("\". ") + file.errorString());
    // At most kRemoteParametersFileSize bytes are read; anything beyond is ignored.
    const QByteArray bytes = file.read(kRemoteParametersFileSize);
    // A file under 4 bytes or with a different stamp is rejected before any camera call.
    if (bytes.size() < 4 || qFromLittleEndian<int32_t>(bytes.constData()) != RemoteParametersFileStamp)
        throw invalidFile(path);

    // The camera's current values come first, so fields missing from a short file keep what the
    // camera already has.
    RemoteParametersType params{};
    GetRemoteParameters(params);
    // The camera's current mode is kept over the file's, since the stored mode is never meant to
    // be applied.
    const RemoteFormatShootingModeType mode = params.ImageMode;
    // A short file overwrites only the fields it holds.
    std::memcpy(&params, bytes.constData() + 4, size_t(bytes.size() - 4));
    params.ImageMode = mode;
    // Going through SetRemoteParameters clears the values the current mode sets by itself: in AV
    // mode the file's Tv is dropped and its Av kept.
    SetRemoteParameters(params);
}

}  // namespace vimago
