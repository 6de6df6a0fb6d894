#include "ridudegui/setup/termsandconditionsdialogbackend.h"

#include <QFile>
#include <QTextStream>

namespace velomira::ridudegui {

TermsAndConditionsDialogBackend::TermsAndConditionsDialogBackend(QObject* parent)
    : QObject(parent)
{
}

QString TermsAndConditionsDialogBackend::termsHtml()
{
    if (m_loaded)
        return m_terms;
    m_loaded = true;
    QFile file(m_resource);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream stream(&file);
        stream.setEncoding(QStringConverter::Utf8);
        m_terms = stream.readAll();
        if (m_terms.startsWith(QChar(0xFEFF)))
            m_terms.remove(0, 1);
    } else {
        m_terms = QStringLiteral("<html><body><p>Terms could not be loaded.</p></body></html>");
    }
    return m_terms;
}

void TermsAndConditionsDialogBackend::setAgreed(bool agreed)
{
    if (agreed == m_agreed)
        return;
    m_agreed = agreed;
    emit agreedChanged();
}

void TermsAndConditionsDialogBackend::accept()
{
    if (!m_agreed)
        return;
    m_accepted = true;
    emit acceptedChanged();
    emit shouldClose();
}

void TermsAndConditionsDialogBackend::requestReject()
{
    emit confirmDisagreeRequested();
}

void TermsAndConditionsDialogBackend::confirmDisagreeResult(bool confirmed)
{
    if (!confirmed)
        return;
    m_accepted = false;
    emit shouldClose();
}

} // namespace velomira::ridudegui
