// The operator's hands for the tests that start a program itself: preloaded (LD_PRELOAD) into
// the child, inert unless VIMAGO_WINDOW_DRIVER names a file. Each line of that file is one thing
// the operator does, in order, each once it can be done:
//   click NAME   a click on the centre of the visible, enabled widget of that object name, once
//                no question is open over its window
//   type TEXT    the text typed into the question that is open, then Return
// Keys and clicks go through the window's QWindow (QTest), as the window system's do. The number
// of each line done is appended to "<file>.done". Lines may be added while the program runs.
// Built without the sanitizers, whose runtime is preloaded before it.
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

namespace {

struct Driver {
    QString file;
    int done = 0;  // lines done
};

Driver& driver()
{
    static Driver d;
    return d;
}

QWidget* shownWidget(const QString& name)
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == name && w->isVisible() && w->isEnabled() && w->window()->windowHandle())
            return w;
    return nullptr;
}

// Whether the line could be done now; done if so.
bool act(const QString& line)
{
    const QString verb = line.section(QLatin1Char(' '), 0, 0);
    const QString argument = line.section(QLatin1Char(' '), 1);
    QWidget* question = QApplication::activeModalWidget();
    if (verb == QLatin1String("type")) {
        if (!question || !question->isVisible() || !question->windowHandle())
            return false;
        QWindow* window = question->windowHandle();
        for (const QChar c : argument)
            QTest::keyClick(window, c.toLatin1());
        QTest::keyClick(window, Qt::Key_Return);
        return true;
    }
    if (verb == QLatin1String("click")) {
        QWidget* widget = shownWidget(argument);
        if (!widget || (question && question != widget->window()))
            return false;
        QWidget* top = widget->window();
        const QPoint at = widget->mapTo(top, widget->rect().center());
        QWidget* under = top->childAt(at);
        if (!under || (under != widget && !widget->isAncestorOf(under)))
            return false;
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        return true;
    }
    return false;
}

void look()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;  // a copy without windows
    Driver& d = driver();
    QFile f(d.file);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = f.readAll().split('\n');
    f.close();
    if (d.done >= lines.size() || lines[d.done].trimmed().isEmpty())
        return;
    if (!act(QString::fromUtf8(lines[d.done].trimmed())))
        return;
    ++d.done;
    QFile log(d.file + QStringLiteral(".done"));
    if (log.open(QIODevice::Append))
        log.write(QByteArray::number(d.done) + '\n');
}

void startDriver()
{
    const QByteArray file = qgetenv("VIMAGO_WINDOW_DRIVER");
    if (file.isEmpty())
        return;
    driver().file = QFile::decodeName(file);
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [] { look(); });
    timer->start(20);
}

}  // namespace

// From the application object's construction on.
Q_COREAPP_STARTUP_FUNCTION(startDriver)
