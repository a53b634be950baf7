#pragma once
#include "tests/support/childpeak.h"

#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QString>
#include <QTemporaryDir>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace vimago::test {

// A fresh program folder for one test: VIMAGO_HOME points at it while the object lives.
// Files named in `copyFromData` are copied from the shipped data/ folder.
class ProgramFolder {
public:
    explicit ProgramFolder(const QStringList& copyFromData = {});
    ~ProgramFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    bool m_hadHome = false;
};

// A fresh folder for the user's settings: XDG_CONFIG_HOME points at it while the object lives.
class ConfigHome {
public:
    ConfigHome();
    ~ConfigHome();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldConfig;
    bool m_hadConfig = false;
};

// Runs `act` on the modal window of type T as soon as the event loop has opened it (also one
// opened over another modal window, or after the clicks that open it ran the event loop).
// Without one in `timeoutMs` the test fails, and the modal window then up is closed so that the
// test goes on.
template <class T>
void whenModal(std::function<void(T&)> act, int timeoutMs = 60000)
{
    auto* hand = new QTimer;
    hand->setInterval(5);
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(hand, &QTimer::timeout, [hand, deadline, act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* window = qobject_cast<T*>(modal);
        if (window && window->isVisible()) {
            hand->stop();
            hand->deleteLater();
            act(*window);
            return;
        }
        if (!deadline.hasExpired())
            return;
        hand->stop();
        hand->deleteLater();
        ADD_FAILURE() << "no modal " << T::staticMetaObject.className();
        if (modal)
            modal->close();
    });
    hand->start();
}

QString sourceDataFile(const QString& name);   // data/NAME in the source tree
QString binFile(const QString& name);          // NAME in build/bin

// Runs a program with arguments (no shell); returns its exit code, stdout in *out.
int runTool(const QString& program, const QStringList& args, QByteArray* out = nullptr,
            QByteArray* err = nullptr, int timeoutMs = 60000);
bool haveTool(const QString& program);

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);


// The four shipped language files.
inline constexpr const char* kLanguages[] = {"Polish.ini", "English.ini", "French.ini", "Dutch.ini"};

// Presses and releases a key on `target`, as the operator does.
inline void key(QWidget* target, int code)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Types `text` into `target` key by key.
inline void type(QWidget* target, const QString& text)
{
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
    }
}

// File names a settings file may hold that both programs refuse to take from the program
// folder: they reach out of it, or name another file where the settings were written.
inline constexpr const char* kNamesOutsideTheProgramFolder[] = {
    "../VimagoPrintoutsEN.xml", "/etc/passwd", "sub\\Studio.xml", "..", ".",
    "a..b.xml",                 "C:Studio.xml",
};

}  // namespace vimago::test
