// Feeds arbitrary bytes to the installation's files: the input is "installation.ini", then after
// a line holding only a form feed, "password.ini". The data module is made from the installation
// file (the cipher key from its key text) and enciphers and deciphers a text; the settings
// password is asked as the settings button asks it, the operator typing a fixed password. The
// settings open without a question only while the password file holds the installation's
// default digest, and with the question only for the password of the stored digest.
#include "capture/datamodule/datamodule.h"
#include "capture/dialogs/passworddialog.h"
#include "capture/dialogs/settingsguard.h"
#include "common/profile.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QApplication>
#include <QLineEdit>

#include <cstdlib>

namespace {

using namespace vimago;

const QString kTyped = QStringLiteral("Zakład2024");

// The dialog answered at once, as an operator typing the password and pressing OK.
class TypedPassword : public TPasswordDlg {
public:
    int exec() override
    {
        ePassword->setText(kTyped);
        return Accepted;
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApplication<QApplication>();
    qputenv("VIMAGO_HOME", fuzz::workFolder().path().toLocal8Bit());
    setPasswordDialogFactory([] { return std::make_unique<TypedPassword>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::QuietMessages quiet;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const qsizetype split = bytes.indexOf("\n\f\n");
    const QByteArray installation = split < 0 ? bytes : bytes.left(split + 1);
    const QByteArray password = split < 0 ? QByteArray() : bytes.mid(split + 3);
    if (fuzz::writeInput(QStringLiteral("installation.ini"), installation).isEmpty())
        return 0;
    if (split < 0)
        QFile::remove(fuzz::workFolder().filePath(QStringLiteral("password.ini")));
    else if (fuzz::writeInput(QStringLiteral("password.ini"), password).isEmpty())
        return 0;

    QString error;
    if (CreateDataModule(&error) != CipherKeyReady())
        std::abort();
    if (CipherKeyReady()) {
        const QString text = QStringLiteral("   +0000078");
        if (DecryptText(EncryptText(text)) != text)
            std::abort();
    }

    TProfile entry;
    bool free = false;
    const bool opens = CheckPassword(entry, free);
    const QString stored = entry.text();
    const QString defaultDigest = DefaultPasswordDigest();
    const bool isDefault = !defaultDigest.isEmpty() && stored == defaultDigest;
    if (opens != (isDefault || (!stored.isEmpty() && stored == Sha1Hex(kTyped))) ||
        free != isDefault)
        std::abort();
    DestroyDataModule();
    return 0;
}
