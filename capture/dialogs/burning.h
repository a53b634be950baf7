#pragma once
#include "platform/burner.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace vimago {

class TExifPhoto;

// The operations of the burner control the burning dialog drives, in the control's own
// terms; the dialog gives the values, the control decides what they mean.
class IPanelBurnerX {
public:
    virtual ~IPanelBurnerX() = default;
    virtual int SetTimeouts(int stallMs, int scanMs) = 0;
    // "IniLangFN" names the control's language file; any other name is a folder on the disc
    // ("\" its root) that receives the file `value`. `flags` are reserved (0).
    virtual int AddItem(const QString& name, const QString& value, quint16 flags) = 0;
    virtual void SelectDrive(int index) = 0;  // -1: the first drive found
    virtual void Initialize() = 0;
    virtual void Reset() = 0;
    virtual void setDebugMessages(bool on) = 0;
};

// The burn of the burning dialog. Whoever shows the dialog holds it besides the dialog's
// burner control, so a running burn is not the widgets' to end: it outlives them, and it is
// stopped only on the operator's word (the control's cancel button, or a Yes to the question
// of AskToStop). The last holder to let go of a burn still running ends it as TBurner's
// destructor does: in order, waiting for it.
class TBurnJob {
public:
    enum class StopAnswer { NotRunning, Kept, Cancelling };

    // The burner's messages in the language in force.
    TBurnJob();
    TBurner& burner() { return m_burner; }
    bool busy() const { return m_burner.busy(); }
    // Nothing running: NotRunning, without asking. Else `agree` is asked: false keeps the
    // burn; true cancels it in order (the burner's finished() follows) unless it ended while
    // the question was open. `cancelling` runs just before the cancel: the burner may report
    // the end at once.
    StopAnswer AskToStop(const std::function<bool()>& agree,
                         const std::function<void()>& cancelling = {});
    // The operator's own cancel: asks xorriso to end the burn.
    void Cancel() { m_burner.cancel(); }

private:
    TBurner m_burner;
};

// What the burning dialog does, without its window.
class TBurningSession {
public:
    explicit TBurningSession(QString path) : m_path(std::move(path)) {}
    const QString& path() const { return m_path; }

    // The first two lines of the burn messages: the heading and the indented path.
    QStringList StartLines() const;
    // Sets the control up for this file, in the order the control expects.
    void StartBurner(IPanelBurnerX& burner, const QString& programFolder,
                     const QString& languageFileName) const;
    // The EXIF information lines of the file, or the one "no EXIF" line.
    QStringList ExifLines(TExifPhoto& exif) const;

    // The control's own start notice is not for the user.
    static bool ShowsMessage(const QString& message);
    // The control's language file: "Burner" + the program's language file name.
    static QString BurnerLanguageFile(const QString& programFolder,
                                      const QString& languageFileName);

private:
    QString m_path;
};

}  // namespace vimago
