/*
 * Checks what the message box functions ask, show and return, along three routes. An automatic
 * answer receives the finished request and stands in for the user, so button order, icons and text
 * format are tested on data alone. With a ShellFixture alive, the box is mounted as a card in the
 * shell and a hook presses keys on it. Where the shell cannot take it, the box gets a window,
 * which a polling timer finds and dismisses. showMessage returns only once the box is answered, so
 * the answer has to be arranged before the call.
 */
#include "quickitems.h"
#include "shellfixture.h"

#include "ridudegui/controls/messagebox.h"
#include "ridudegui/controls/shelloverlayhost.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QQuickView>
#include <QTimer>

using namespace velomira::ui;
using velomira::ridudegui::ShellOverlayHost;

namespace {

// Records the links the dialog hands to the desktop.
class LinkRecorder : public QObject
{
    Q_OBJECT

public:
    // Takes over the refused schemes as well as the permitted ones: a link let through by mistake
    // is then recorded and counted here, and does not start a program on the machine running the
    // test.
    LinkRecorder()
    {
        for (const char* scheme : {"https", "http", "mailto", "velomira", "file", "javascript"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "handle");
    }
    // URL handlers are registered for the whole application and point at this object, so they have
    // to be removed before it goes.
    ~LinkRecorder() override
    {
        for (const char* scheme : {"https", "http", "mailto", "velomira", "file", "javascript"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;

public slots:
    // Looked up by the name given as a string in the constructor, so it has to stay a slot with
    // this name and a single QUrl parameter.
    void handle(const QUrl& url) { opened << url; }
};

// Writes the buttons in display order with a star after each default, so that one string checks
// order, labels and default: OK followed by a default Cancel gives "OK Cancel*", and an empty list
// gives an empty string.
QString describe(const QVariantList& buttons)
{
    QStringList parts;
    for (const QVariant& button : buttons) {
        const QVariantMap map = button.toMap();
        parts << map.value("text").toString() + (map.value("isDefault").toBool() ? "*" : "");
    }
    return parts.join(' ');
}

// Answers the next box through the dialog itself: runs act on the mounted
// card (in the shell) once it is shown.
void whenMounted(std::function<void(QQuickItem*)> act)
{
    // The zero timer lets the hook return first and runs act from the event loop. With root as its
    // context, the call is dropped if the card is destroyed before then. act is captured by value
    // because whenMounted has returned by the time it runs.
    ShellOverlayHost::instance().setMountedHook([act](QQuickItem* root, const ShellOverlayHost::CloseFunction&) {
        QTimer::singleShot(0, root, [act, root] { act(root); });
    });
}

} // namespace

class TstMessageBox : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every data row, also a failed one. The automatic answer outlives the test
    // function, while the callbacks set here refer to its locals; left in place, it would also
    // answer the boxes that later tests want to see mounted.
    void cleanup() { setMessageBoxAutoAnswer({}); }

    // The last column is the value that stands for dismissing the box. The rows show Cancel chosen
    // when it is offered, and otherwise No, Abort or Close; OK alone has no such button and gives
    // NoButton.
    void standardButtons_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("dismissed");
        QTest::newRow("yes no, no default") << int(Yes | No) << int(NoButton) << "Yes* No" << int(No);
        QTest::newRow("ok cancel, default ok") << int(Ok | Cancel) << int(Ok) << "OK* Cancel" << int(Cancel);
        QTest::newRow("ok abort") << int(Ok | Abort) << int(NoButton) << "OK* Abort" << int(Abort);
        QTest::newRow("ok alone") << int(Ok) << int(Ok) << "OK*" << int(NoButton);
        // The flags are or-ed into one number, so the order they are written in is lost: Cancel |
        // Save still shows Save first.
        QTest::newRow("fixed order") << int(Cancel | Save) << int(Cancel) << "Save Cancel*" << int(Cancel);
        // A default that is not among the buttons falls to the first one shown, here Retry.
        QTest::newRow("default not offered") << int(Retry | Close) << int(Yes) << "Retry* Close" << int(Close);
        // Only the OK bit of the default Ok | Cancel is among the buttons offered, so OK gets the
        // star.
        QTest::newRow("default with extra bits") << int(Ok | No) << int(Ok | Cancel) << "OK* No" << int(No);
        QTest::newRow("no buttons") << 0 << int(NoButton) << "" << int(NoButton);
        QTest::newRow("all ten") << int(Ok | Save | Yes | No | Abort | Retry | Ignore | Close | Cancel | Discard)
                                 << int(Discard) << "OK Save Yes Retry Discard* No Cancel Abort Close Ignore"
                                 << int(Cancel);
    }

    void standardButtons()
    {
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(QString, shown);
        QFETCH(int, dismissed);
        MessageBoxRequest seen;
        setMessageBoxAutoAnswer([&](const MessageBoxRequest& request) {
            seen = request;
            // A negative answer counts as dismissing the box, so showMessage returns the escape
            // value instead of it: No for a Yes | No box.
            return -1;
        });
        const int result = showMessage(Warning, nullptr, "T", "text", Buttons(buttons), Button(defaultButton));
        QCOMPARE(result, dismissed);
        QCOMPARE(seen.escapeValue, dismissed);
        QCOMPARE(describe(seen.buttons), shown);
        QCOMPARE(seen.icon, Warning);
    }

    void shortcutsCarryTheirIcon_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("icon");
        QTest::newRow("information") << 0 << int(Information);
        QTest::newRow("warning") << 1 << int(Warning);
        QTest::newRow("critical") << 2 << int(Critical);
        QTest::newRow("question") << 3 << int(Question);
    }

    void shortcutsCarryTheirIcon()
    {
        QFETCH(int, which);
        QFETCH(int, icon);
        MessageBoxRequest seen;
        setMessageBoxAutoAnswer([&](const MessageBoxRequest& request) {
            seen = request;
            return Ok;
        });
        using Fn = int (*)(QWidget*, const QString&, const QString&, Buttons, Button);
        // The shortcuts share one signature, so a table can call each by index. The order here has
        // to match the numbers in the data rows.
        const Fn functions[] = {information, warning, critical, question};
        QCOMPARE(functions[which](nullptr, "T", "x", Ok, NoButton), int(Ok));
        QCOMPARE(int(seen.icon), icon);
        QVERIFY(seen.informativeText.isEmpty());
    }

    void customButtons()
    {
        MessageBoxRequest seen;
        int answer = 0;
        setMessageBoxAutoAnswer([&](const MessageBoxRequest& request) {
            seen = request;
            return answer;
        });
        // Values need not be unique: both buttons with 7 get the star when 7 is the default.
        const QList<MessageButton> buttons{{"Keep", 7}, {"Drop", 9}, {"Also keep", 7}, {"Negative", -5}};
        answer = 9;
        QCOMPARE(showMessageCustom(Question, nullptr, "T", "x", buttons, 7, 100), 9);
        QCOMPARE(describe(seen.buttons), "Keep* Drop Also keep* Negative");
        // -5 belongs to a button, yet as a negative answer it is taken for a dismissal and becomes
        // the escape value 100.
        answer = -5;
        QCOMPARE(showMessageCustom(Question, nullptr, "T", "x", buttons, 7, 100), 100);
        // 0 is not negative, so it comes back unchanged although no button here has it. The
        // default 3 matches no button either, and unlike with the standard buttons the first one
        // does not get the star instead.
        answer = 0;
        QCOMPARE(showMessageCustom(Question, nullptr, "T", "x", buttons, 3, 100), 0);
        QCOMPARE(describe(seen.buttons), "Keep Drop Also keep Negative");
    }

    // One flag covers both texts: a tag in either makes the request rich. A bare < or & is not
    // taken for a tag, and a tag that comes only after a line break does not count, so the first
    // and last rows expect false.
    void richText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("informative");
        QTest::addColumn<bool>("rich");
        QTest::newRow("plain") << "a < b & c\nnext" << "" << false;
        QTest::newRow("tag in text") << "<b>bold</b>" << "" << true;
        QTest::newRow("tag in informative only") << "line\nbreak" << "<a href=\"https://x.org\">x</a>" << true;
        QTest::newRow("tag after line break") << "first\n<b>x</b>" << "" << false;
    }

    void richText()
    {
        QFETCH(QString, text);
        QFETCH(QString, informative);
        QFETCH(bool, rich);
        MessageBoxRequest seen;
        setMessageBoxAutoAnswer([&](const MessageBoxRequest& request) {
            seen = request;
            return Ok;
        });
        showMessage(Information, nullptr, "T", text, Ok, Ok, informative);
        QCOMPARE(seen.richText, rich);
    }

    // In each row the text ends at 437: 81 + 356 with a glyph, 25 + 412 without. The glyph and its
    // gap thus take 56 from the left side of the text. An empty title hides the heading but leaves
    // the text's position and width alone.
    void inShellCardLayout_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<qreal>("textX");
        QTest::addColumn<qreal>("textWidth");
        QTest::addColumn<bool>("heading");
        // The card's 1 px border, its padding, the glyph and the gap beside it.
        QTest::newRow("glyph and title") << int(Information) << "Heads up" << 81.0 << 356.0 << true;
        QTest::newRow("no glyph") << int(NoIcon) << "Heads up" << 25.0 << 412.0 << true;
        QTest::newRow("no title") << int(Critical) << "" << 81.0 << 356.0 << false;
    }

    void inShellCardLayout()
    {
        QFETCH(int, icon);
        QFETCH(QString, title);
        QFETCH(qreal, textX);
        QFETCH(qreal, textWidth);
        QFETCH(bool, heading);
        ShellFixture shell;
        // Runs while showMessage below is still waiting, so the locals captured by reference are
        // alive.
        whenMounted([&](QQuickItem* root) {
            QCOMPARE(root->width(), 460.0);
            QCOMPARE(root->x(), (800 - 460) * 0.5);
            QQuickItem* text = textItemShowing(root, "Message");
            QVERIFY(text);
            QCOMPARE(text->mapToItem(root, QPointF()).x(), textX);
            QCOMPARE(text->width(), textWidth);
            QCOMPARE(root->property("headingShown").toBool(), heading);
            QCOMPARE(root->property("radius").toReal(), 22.0);
            QTest::keyClick(shell.view.get(), Qt::Key_Escape);
        });
        QCOMPARE(showMessage(Icon(icon), nullptr, title, "Message", Ok | Cancel, Ok), int(Cancel));
        QVERIFY(!shell.shortcutFired());
    }

    // The focus starts on the default button, so Space alone answers Save. One Tab moves on to
    // Discard, the next in display order, and Escape gives Cancel without the focus having moved
    // there.
    void keysAnswerTheBox_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("expected");
        QTest::newRow("space on default") << QList<int>{Qt::Key_Space} << int(Save);
        QTest::newRow("tab then space") << QList<int>{Qt::Key_Tab, Qt::Key_Space} << int(Discard);
        QTest::newRow("escape") << QList<int>{Qt::Key_Escape} << int(Cancel);
    }

    void keysAnswerTheBox()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, expected);
        ShellFixture shell;
        whenMounted([&](QQuickItem* root) {
            QQuickItem* focused = shell.view->activeFocusItem();
            // The default has to be the same item in three respects: it has the window's focus, it
            // carries the accent, and the card names it as its defaultButton.
            QVERIFY(focused && focused->property("accent").toBool());
            QCOMPARE(focused->property("text").toString(), QStringLiteral("Save"));
            QCOMPARE(root->property("defaultButton").value<QQuickItem*>(), focused);
            for (int key : keys)
                QTest::keyClick(shell.view.get(), Qt::Key(key));
        });
        QCOMPARE(showMessage(Question, nullptr, "T", "Save changes?", Save | Discard | Cancel, Save), expected);
        // Closing the box must take its card out of the overlay and give the focus back to the
        // shell's editor.
        QCOMPARE(shell.overlay->childItems().size(), 0);
        QVERIFY(shell.editor->hasActiveFocus());
    }

    void outsideTextInPlainBoxShownAsTyped()
    {
        ShellFixture shell;
        // Read as HTML, the tag would vanish from the title and make Qt Quick try to load the
        // picture.
        const QString name = "Ride <img src=\"http://127.0.0.1:1/x.png\"> & co";
        whenMounted([&](QQuickItem* root) {
            QQuickItem* title = textItemShowing(root, name);
            QVERIFY(title);
            QCOMPARE(title->property("textFormat").toInt(), 0 /* Text.PlainText */);
            QTest::keyClick(shell.view.get(), Qt::Key_Escape);
        });
        // The tag comes after a line break, so the box stays plain text and
        // the title (outside text as well) is never read as HTML.
        showMessageCustom(Warning, nullptr, name, "Could not load\n" + name, {{"OK", 1}}, 1, 0);
    }

    // opened says whether the link reaches a handler, dismissed whether activating it closes the
    // box. The permitted schemes are velomira, https and mailto, but an https link without a host
    // is refused all the same.
    void links_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("dismissed");
        QTest::newRow("app scheme") << "velomira:settings/sensors" << true << true;
        QTest::newRow("https") << "https://example.org/help" << true << false;
        QTest::newRow("mailto") << "mailto:help@example.org" << true << false;
        QTest::newRow("http refused") << "http://example.org" << false << false;
        QTest::newRow("file refused") << "file:///etc/passwd" << false << false;
        QTest::newRow("script refused") << "javascript:alert(1)" << false << false;
        QTest::newRow("https without host refused") << "https:///etc/passwd" << false << false;
    }

    void links()
    {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        QFETCH(bool, dismissed);
        ShellFixture shell;
        LinkRecorder recorder;
        // The warning is part of what is expected: if a refused link logs nothing, this message
        // stays outstanding and QTest fails the row.
        if (!opened)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^link not opened"));
        whenMounted([&](QQuickItem* root) {
            // Activating the link may close the card, so the overlay is asked whether it still
            // holds root. Only then is Space queued, to press the default OK; for a link that
            // dismissed the box no key is sent and showMessage returns Cancel.
            QMetaObject::invokeMethod(root, "activateLink", Q_ARG(QVariant, link));
            if (shell.overlay->childItems().contains(root))
                QMetaObject::invokeMethod(root, [&] { QTest::keyClick(shell.view.get(), Qt::Key_Space); },
                                          Qt::QueuedConnection);
        });
        const QString text = QString("See <a href=\"%1\">this</a>.").arg(link);
        // Only a link of the app's own scheme dismisses the box; after any
        // other the box stays open and its default button answers it.
        QCOMPARE(showMessage(Information, nullptr, "T", text, Ok | Cancel, Ok), int(dismissed ? Cancel : Ok));
        QCOMPARE(recorder.opened.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(recorder.opened.first(), QUrl(link));
    }

    // The overlay is passed over when there is no shell, when a ride is on screen, and when
    // another application-modal window is open, which blocks input to the shell and so to a card
    // inside it.
    void windowWhenOverlayCannotBeUsed_data()
    {
        QTest::addColumn<int>("situation");
        QTest::newRow("no shell") << 0;
        QTest::newRow("ride on screen") << 1;
        QTest::newRow("modal window open") << 2;
    }

    void windowWhenOverlayCannotBeUsed()
    {
        QFETCH(int, situation);
        std::unique_ptr<ShellFixture> shell;
        if (situation > 0)
            shell = std::make_unique<ShellFixture>();
        if (situation == 1)
            shell->view->setProperty("rideActive", true);
        QWindow blocker;
        if (situation == 2) {
            blocker.setModality(Qt::ApplicationModal);
            blocker.show();
        }
        QSize fixedSize;
        QString title;
        QTimer poll;
        poll.setInterval(10);
        // A timer looks for the box because showMessage blocks until it is closed. With the
        // blocker open, the modal window may still be the blocker; the cast gives null for it, and
        // polling goes on until the box's own view is on screen.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* view = qobject_cast<QQuickView*>(QGuiApplication::modalWindow());
            if (!view || !view->isExposed())
                return;
            poll.stop();
            // Keeps the size only if the window cannot be resized. Otherwise the default QSize has
            // the width -1, and the comparison with 460 fails.
            fixedSize = view->minimumSize() == view->maximumSize() ? view->size() : QSize();
            title = view->title();
            QTest::keyClick(view, Qt::Key_Escape);
        });
        poll.start();
        QCOMPARE(showMessage(Critical, nullptr, "Window box", "Message", Ok | Cancel, Ok), int(Cancel));
        QCOMPARE(fixedSize.width(), 460);
        QVERIFY(fixedSize.height() > 100);
        QCOMPARE(title, QStringLiteral("Window box"));
        if (shell)
            QCOMPARE(shell->overlay->childItems().size(), 0);
    }

    // A box in a window of its own is as tall as its text, wrapped to its
    // width, and within the screen: a long path is shown whole and the
    // buttons below it stay in sight, also when the text is taller than the
    // screen (the text scrolls then).
    void windowBoxShowsItsWholeTextAndButtons_data()
    {
        QTest::addColumn<int>("paragraphs");
        QTest::newRow("a long path") << 1;
        QTest::newRow("taller than the screen") << 80;
    }

    void windowBoxShowsItsWholeTextAndButtons()
    {
        QFETCH(int, paragraphs);
        QWindow blocker;
        blocker.setModality(Qt::ApplicationModal);
        blocker.show();
        // Contains no spaces, so wrapping at spaces alone could not fit it into the width of the
        // box.
        const QString path = "/home/anna/Documents/Velomira/Rides/" + QString(40, 'a') + "/" + QString(60, 'b')
                             + "/Velomira-Demo_Valley_Road-2027_01_05_10_11_12.fit";
        QStringList parts;
        // The path is escaped because it is placed inside HTML. The bold tag makes the text rich,
        // which the line break tags between the paragraphs rely on.
        for (int i = 0; i < paragraphs; ++i)
            parts << "The ride could not be written to <b>" + path.toHtmlEscaped() + "</b>: the disk is full.";
        const QString text = parts.join("<br><br>");
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // What the window shows once it is up; the box is closed whatever it shows.
        QRectF window, button, label;
        QSize largest;
        qreal labelImplicitHeight = 0;
        qreal rootImplicitHeight = 0;
        bool scrolls = false;
        bool found = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* view = qobject_cast<QQuickView*>(QGuiApplication::modalWindow());
            if (!view || !view->isExposed() || !view->rootObject())
                return;
            poll.stop();
            QQuickItem* root = view->rootObject();
            window = QRectF(0, 0, view->width(), view->height());
            largest = view->maximumSize();
            rootImplicitHeight = root->implicitHeight();
            // The buttons a Repeater makes are items of the footer, not its QObject children.
            QQuickItem* ok = nullptr;
            // Walks the visual tree until it meets the text item showing OK. The rectangle
            // measured below is therefore that of the label, not of the whole button.
            QList<QQuickItem*> items{root};
            while (!items.isEmpty() && !ok) {
                QQuickItem* item = items.takeLast();
                items << item->childItems();
                if (item->inherits("QQuickText") && item->property("text").toString() == "OK")
                    ok = item;
            }
            auto* body = root->findChild<QQuickItem*>("dialogBody");
            QQuickItem* message = nullptr;
            for (QQuickItem* item : root->findChildren<QQuickItem*>()) {
                if (item->inherits("QQuickText") && item->property("text").toString().contains("could not be written"))
                    message = item;
            }
            // The findings go into locals and are checked after the box has closed: a failing
            // check in here would leave the lambda before Escape is sent, and showMessage would go
            // on waiting.
            found = ok && ok->isVisible() && body && message;
            if (found) {
                button = ok->mapRectToScene(QRectF(0, 0, ok->width(), ok->height()));
                label = message->mapRectToScene(QRectF(0, 0, message->width(), message->height()));
                labelImplicitHeight = message->implicitHeight();
                scrolls = body->property("contentHeight").toReal() > body->property("availableHeight").toReal() + 0.5;
            }
            QTest::keyClick(view, Qt::Key_Escape);
        });
        poll.start();
        showMessage(Warning, nullptr, "Error saving activity", text, Ok, Ok);
        QVERIFY(found);
        const auto describe = [](const QRectF& r) {
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        QVERIFY2(window.height() <= screen.height() && window.width() <= screen.width(), qPrintable(describe(window)));
        // A window manager keeps the window within its largest size: one the text outgrew would cut it.
        QVERIFY2(largest.height() >= std::min<qreal>(rootImplicitHeight, screen.height()) - 0.5,
                 qPrintable(
                     QStringLiteral("at most %1 high for a text of %2").arg(largest.height()).arg(rootImplicitHeight)));
        QVERIFY(largest.width() >= window.width());
        QVERIFY2(window.contains(button), qPrintable(describe(button) + " in " + describe(window)));
        QVERIFY(label.width() > 300);
        // A label less tall than its implicit height would have lines cut off; the half pixel
        // allows for rounding.
        QVERIFY(label.height() >= labelImplicitHeight - 0.5);
        // Only a text taller than the screen scrolls; one that fits is shown whole above the button.
        QCOMPARE(scrolls, paragraphs > 1);
        if (!scrolls)
            QVERIFY2(label.bottom() <= button.top(), qPrintable(describe(label) + " over " + describe(button)));
    }

    void closeTopModalDismisses()
    {
        ShellFixture shell;
        // Closes the box through the host, without a key. The result is No, the value that stands
        // for dismissing a Yes | No box.
        whenMounted([](QQuickItem*) { QVERIFY(ShellOverlayHost::instance().closeTopModal()); });
        QCOMPARE(showMessage(Question, nullptr, "T", "Quit?", Yes | No, Yes), int(No));
    }
};

QTEST_MAIN(TstMessageBox)
#include "tst_messagebox.moc"
