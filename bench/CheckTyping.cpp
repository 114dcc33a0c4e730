/*
 * Times how the check page's paste area answers typing and pasting, on a shown TForm1. For typing,
 * one generated configuration goes into both the form's editor and a plain one, and single keys
 * are timed in the two by turns through the same helper, from posting the event to the repaint.
 * For pasting, a new form takes the caller's text from the clipboard in one synchronous key event,
 * and only then does a probe watch how long events wait. A key never drawn or a truncated paste
 * throws BenchError.
 */
#include "CheckTyping.h"

#include "CheckPage.h"
#include "CheckTextEdit.h"
#include "DesignFont.h"
#include "ResponsivenessProbe.h"
#include "Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace {

// An application.yml of about 1 MiB: the pool's settings block repeated under numbered data
// sources, the way a large multi-tenant file looks.
QString largeConfiguration()
{
    const QString block = QStringLiteral(
        "  ds%1:\n"
        "    url: jdbc:mysql://db-%1.example.internal:3306/app?useUnicode=true\n"
        "    username: app_user_%1\n"
        "    password: oBtvKcVaMvkF3D3OQFMFWy2iUoCG+TDSkO5/L5zbWVGj0HzBdrTHM0k+UnrR6zcD3Cvz0V3r\n"
        "    initial-size: 5\n"
        "    max-active: 20\n"
        "    filters: stat,wall,config\n");
    QString text = QStringLiteral("spring:\n  datasource:\n    druid:\n      filter:\n"
                                  "        config:\n          enabled: true\ntenants:\n");
    // The size is tested before each block, so the text ends on a whole block, at 1,048,576
    // characters or just over. Every %1 in a block takes the same i: ds7 gets the host db-7 and
    // the user app_user_7.
    for (int i = 0; text.size() < 1024 * 1024; ++i)
        text += block.arg(i);
    return text;
}

// Posts one key press and release to the widget with focus, as the window system would, and
// spins the event loop until the viewport has been drawn.
double typeOne(QWidget* viewport, QWidget* target, QChar character)
{
    bool painted = false;
    struct PaintWatch : QObject
    {
        bool* painted;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                *painted = true;
            // False lets the paint go on to the viewport; true would swallow it and the character
            // would not appear.
            return false;
        }
    } watch;
    watch.painted = &painted;
    viewport->installEventFilter(&watch);
    const Clock::time_point start = Clock::now();
    // The event queue takes over posted events and deletes them, so they must be on the heap.
    QCoreApplication::postEvent(
        target, new QKeyEvent(QEvent::KeyPress, character.unicode(), Qt::NoModifier, character));
    QCoreApplication::postEvent(
        target, new QKeyEvent(QEvent::KeyRelease, character.unicode(), Qt::NoModifier, character));
    const Clock::time_point giveUp = start + std::chrono::seconds(10);
    while (!painted && Clock::now() < giveUp)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    const double ms = toMs(Clock::now() - start);
    viewport->removeEventFilter(&watch);
    if (!painted)
        throw BenchError("the typed character was not drawn within 10 s");
    return ms;
}

} // namespace

TypingSamples measureCheckTyping(int pairs)
{
    const QString text = largeConfiguration();

    TForm1 form;
    form.showCentred();
    form.PageControl1->setCurrentWidget(form.TabSheet4);
    auto* page = form.TabSheet4->findChild<CheckTextEdit*>(QStringLiteral("CheckConfig"));
    if (!page)
        throw BenchError("no paste area on the check page");
    page->setText(text);
    if (page->isHeld())
        throw BenchError("the 1 MiB text was not editable");
    page->setFocus();
    page->moveCursor(QTextCursor::End);

    QWidget plainWindow;
    plainWindow.resize(form.size());
    auto* plain = new QPlainTextEdit(&plainWindow);
    plain->setGeometry(page->geometry());
    plain->setFont(page->font());
    plain->setLineWrapMode(page->lineWrapMode());
    plain->setPlainText(text);
    plain->moveCursor(QTextCursor::End);
    // Beside the form, not over it: typeOne waits for a paint event, which a covered window may
    // not get.
    plainWindow.move(form.pos() + QPoint(form.width() + 10, 0));
    plainWindow.show();
    settle(1000); // the first check of the whole text ends

    // A pause over the typing pause before each key: the page starts a check of the whole
    // text, which is running when the key comes.
    const int pause = int(CheckPage::TypingPause.count()) + 60;
    int typed = 0;
    auto typeInto = [&](QPlainTextEdit* edit) {
        edit->setFocus();
        settle(pause);
        // Both editors draw on one counter, so the letters run on across them: 0 gives a, 25 gives
        // z, 26 gives a again.
        return typeOne(edit->viewport(), edit, QChar(u'a' + typed++ % 26));
    };
    TypingSamples samples;
    samples.textMiB = text.size() / (1024.0 * 1024.0);
    samples.ms = runInterleaved(
        pairs, [&] { return typeInto(page); }, [&] { return typeInto(plain); });
    return samples;
}

QString oneMegabyte()
{
    return largeConfiguration();
}

QString oneLongLine()
{
    // The first line, 1,048,578 characters with its "# ", is a comment; the only setting is the
    // short line after it.
    return QStringLiteral("# ") + QString(1024 * 1024, QLatin1Char('x')) +
           QStringLiteral("\npassword=abc\n");
}

QString eightMegabytes()
{
    QString text = largeConfiguration();
    // Each round appends the first 1,048,576 characters again. Seven characters-blocks of that
    // size make 7,340,032, still short of 8,000,000, so the loop ends with eight, about 8.39
    // million.
    while (text.size() < 8 * 1000 * 1000)
        text += text.left(1024 * 1024);
    return text;
}

PasteFigures measureCheckPaste(const QString& text)
{
    TForm1 form;
    form.showCentred();
    form.PageControl1->setCurrentWidget(form.TabSheet4);
    auto* area = form.TabSheet4->findChild<CheckTextEdit*>(QStringLiteral("CheckConfig"));
    if (!area)
        throw BenchError("no paste area on the check page");
    area->setFocus();
    settle(300);
    QGuiApplication::clipboard()->setText(text);
    settle(100);

    PasteFigures figures;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("v"));
    const Clock::time_point start = Clock::now();
    // sendEvent returns once the key has been handled, so the time covers the paste itself but not
    // work it leaves to the event loop. That is the probe's part, started afterwards.
    QApplication::sendEvent(area, &press);
    figures.pasteMs = toMs(Clock::now() - start);
    if (area->text().size() != text.size())
        throw BenchError("the paste did not arrive whole");
    ResponsivenessProbe probe;
    probe.start();
    settle(3000);
    figures.worstDelayMs = toMs(probe.stop());
    return figures;
}
