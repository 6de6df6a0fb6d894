#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velomira::ridudegui {

// The terms dialog's state: the terms text, the agree box and the outcome.
// It stores nothing; its runner reads `accepted` once the dialog has closed.
class TermsAndConditionsDialogBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The start-up makes its back-end")
    Q_PROPERTY(QString termsHtml READ termsHtml CONSTANT)
    Q_PROPERTY(bool agreed READ agreed WRITE setAgreed NOTIFY agreedChanged)
    Q_PROPERTY(bool accepted READ accepted NOTIFY acceptedChanged)

public:
    static constexpr const char* kTermsResource = ":/qt/qml/velomira/ridudegui/terms-and-conditions.html";

    explicit TermsAndConditionsDialogBackend(QObject* parent = nullptr);

    QString termsHtml();
    bool agreed() const { return m_agreed; }
    void setAgreed(bool agreed);
    bool accepted() const { return m_accepted; }

    // Where the terms are read from; tests point it elsewhere.
    void setTermsResource(const QString& path) { m_resource = path; }

    Q_INVOKABLE void accept();
    Q_INVOKABLE void requestReject();
    void confirmDisagreeResult(bool confirmed);

signals:
    void agreedChanged();
    void acceptedChanged();
    void confirmDisagreeRequested();
    void shouldClose();

private:
    QString m_resource = QString::fromLatin1(kTermsResource);
    QString m_terms;
    bool m_loaded = false;
    bool m_agreed = false;
    bool m_accepted = false;
};

} // namespace velomira::ridudegui
