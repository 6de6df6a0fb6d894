#pragma once

#include <QFlags>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QWidget;

namespace velomira::ui {

enum Icon { NoIcon = 0, Information = 1, Warning = 2, Critical = 3, Question = 4 };

enum Button {
    NoButton = 0,
    Ok = 0x400,
    Save = 0x800,
    Yes = 0x4000,
    No = 0x10000,
    Abort = 0x40000,
    Retry = 0x80000,
    Ignore = 0x100000,
    Close = 0x200000,
    Cancel = 0x400000,
    Discard = 0x800000,
};
Q_DECLARE_FLAGS(Buttons, Button)

struct MessageButton
{
    QString text;
    int value = 0;
};

// Synchronous message boxes drawn by the application's own dialog: in the
// shell's overlay when it can be used, else in a small window of their own.
// Texts are shown as rich text when either looks like HTML; a caller that puts
// outside words (names, server messages) into a rich text escapes them first
// (QString::toHtmlEscaped). Returns the chosen button; a dismissed box returns
// the escape value.
int showMessage(Icon icon, QWidget* parent, const QString& title, const QString& text, Buttons buttons,
                Button defaultButton = NoButton, const QString& informativeText = QString());
int showMessageCustom(Icon icon, QWidget* parent, const QString& title, const QString& text,
                      const QList<MessageButton>& buttons, int defaultValue, int escapeValue,
                      const QString& informativeText = QString());

int information(QWidget* parent, const QString& title, const QString& text, Buttons buttons = Ok,
                Button defaultButton = NoButton);
int warning(QWidget* parent, const QString& title, const QString& text, Buttons buttons = Ok,
            Button defaultButton = NoButton);
int critical(QWidget* parent, const QString& title, const QString& text, Buttons buttons = Ok,
             Button defaultButton = NoButton);
int question(QWidget* parent, const QString& title, const QString& text, Buttons buttons = Buttons(Yes | No),
             Button defaultButton = NoButton);

// What a box would show; handed to the auto-answer hook.
struct MessageBoxRequest
{
    Icon icon = NoIcon;
    QString title;
    QString text;
    QString informativeText;
    bool richText = false;
    QVariantList buttons; // maps with "text", "value" and "isDefault"
    int escapeValue = 0;
};

// What the message dialog shows of a request ("msgbox"), and the answer it
// takes back.
class MessageBoxModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A message box's host makes its model")
    Q_PROPERTY(int iconType READ iconType CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString informativeText READ informativeText CONSTANT)
    Q_PROPERTY(bool richText READ richText CONSTANT)
    Q_PROPERTY(QVariantList buttons READ buttons CONSTANT)

public:
    explicit MessageBoxModel(const MessageBoxRequest& request)
        : m_request(request)
    {
    }

    int iconType() const { return m_request.icon; }
    QString title() const { return m_request.title; }
    QString text() const { return m_request.text; }
    QString informativeText() const { return m_request.informativeText; }
    bool richText() const { return m_request.richText; }
    QVariantList buttons() const { return m_request.buttons; }
    int result() const { return m_result; }

    Q_INVOKABLE void clicked(int value)
    {
        m_result = value;
        emit closeRequested();
    }

signals:
    void closeRequested();

private:
    MessageBoxRequest m_request;
    int m_result = -1;
};

// While set, boxes are not shown: the hook answers them (a negative answer
// counts as dismissed). Tests and unattended runs use it; an empty function
// switches it off.
using MessageBoxAutoAnswer = std::function<int(const MessageBoxRequest&)>;
void setMessageBoxAutoAnswer(MessageBoxAutoAnswer answer);

// The model the message dialog shows for a request ("msgbox"), owned by
// `parent`: for a picture of a box that nobody answers.
QObject* messageBoxModel(const MessageBoxRequest& request, QObject* parent);

} // namespace velomira::ui

Q_DECLARE_OPERATORS_FOR_FLAGS(velomira::ui::Buttons)
