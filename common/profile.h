#pragma once
#include <QObject>
#include <QString>
#include <optional>

namespace vimago {

// One entry (key) of one section of an ini file. Nothing is cached: every read goes to the
// file and every write goes to the file at once. The file is touched only when Section, Entry
// and FileName are all set.
class TProfile : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString DefaultText READ defaultText WRITE setDefaultText)
    Q_PROPERTY(QString Entry READ entry WRITE setEntry)
    Q_PROPERTY(QString FileName READ fileName WRITE setFileName)
    Q_PROPERTY(QString Section READ section WRITE setSection)
    Q_PROPERTY(bool State READ state WRITE setState)
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(int Value READ value WRITE setValue)

public:
    static constexpr int kMaxText = 255;

    explicit TProfile(QObject* owner = nullptr);

    QString defaultText() const { return m_defaultText; }
    QString entry() const { return m_entry; }
    QString fileName() const { return m_fileName; }
    QString section() const { return m_section; }
    void setDefaultText(const QString& v);
    void setEntry(const QString& v);
    void setFileName(const QString& v);
    void setSection(const QString& v);

    bool ready() const;
    // The file the entry lives in: FileName, a bare name taken from the program folder.
    QString filePath() const;

    QString text() const;
    int value() const;
    bool state() const;
    // The writers return false when the write was refused or failed; lastError() says why.
    // Outside the ready state they do nothing and return true.
    bool setText(const QString& v);
    bool setValue(int v);
    bool setState(bool v);
    QString lastError() const { return m_lastError; }

    static bool isTrueText(const QString& text);

private:
    QString m_defaultText;
    QString m_entry;
    QString m_fileName = QStringLiteral("WIN.INI");
    QString m_section;
    QString m_lastError;
};

}  // namespace vimago
