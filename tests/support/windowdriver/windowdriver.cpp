// The operator's hands for the tests that start a program itself: preloaded (LD_PRELOAD) into
// the child, inert unless VIMAGO_WINDOW_DRIVER names a file. Each line of that file is one thing
// the operator does, in order, each once it can be done:
//   click NAME   a click on the centre of the visible, enabled widget of that object name, once
//                no question is open over its window
//   type TEXT    the text typed into the question that is open, then Return
//   answer       from here on, every box or question that opens is answered with Return (its
//                default), as an operator who acknowledges each note; its text is appended to
//                "<file>.answered"
// Keys and clicks go through the window's QWindow (QTest), as the window system's do. The number
// of each line done is appended to "<file>.done". Lines may be added while the program runs.
// Built without the sanitizers, whose runtime is preloaded before it.
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

namespace {

struct Driver {
    QString file;
    int done = 0;  // lines done
    bool answering = false;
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
    if (verb == QLatin1String("answer")) {
        driver().answering = true;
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
        // From a turn of its own: a box the click opens runs its loop there, and the next look
        // answers it, as an operator's hand is not held by the box it brought up.
        QPointer<QWindow> window = top->windowHandle();
        QTimer::singleShot(0, top, [window, at] {
            if (window)
                QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
        });
        return true;
    }
    return false;
}

void append(const QString& file, const QByteArray& line)
{
    QFile f(file);
    if (f.open(QIODevice::Append))
        f.write(line + '\n');
}

void answerOpenQuestion()
{
    QWidget* question = QApplication::activeModalWidget();
    if (!question || !question->isVisible() || !question->windowHandle() || !question->windowHandle()->isExposed())
        return;
    QStringList texts;
    for (const QLabel* label : question->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts.append(label->text());
    append(driver().file + QStringLiteral(".answered"), texts.join(QLatin1Char(' ')).toUtf8());
    QTest::keyClick(question->windowHandle(), Qt::Key_Return);
}

void look()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;  // a copy without windows
    Driver& d = driver();
    if (d.answering)
        answerOpenQuestion();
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
    append(d.file + QStringLiteral(".done"), QByteArray::number(d.done));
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
