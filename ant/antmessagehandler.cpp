/*
 * Holds what the device handlers share: asking for a data page, repeating that request on failure,
 * and collecting product information. Requests leave through sendAcknowledgedMessage, and their
 * outcome returns through the two acknowledgement slots. m_requestCount ties these together, as it
 * both blocks a second first request and limits the repeats.
 */
#include "ant/antmessagehandler.h"

#include "util/logging.h"

namespace velomira::ant {

namespace {
constexpr quint8 REQUEST_DATA_PAGE = 0x46;
// Counts the first request too: the count starts at 1 and two failures raise it to 3, so at most
// three requests are sent.
constexpr int MAXIMUM_REQUESTS = 3;
} // namespace

AntMessageHandler::AntMessageHandler(const ChannelId& channelId, QObject* parent)
    : QObject(parent), m_channelId(channelId)
{}

QByteArray AntMessageHandler::createRequestMessage(unsigned char page) const
{
    // Bytes 1 to 4 are not set below and keep the filler 0xFF.
    QByteArray request(8, char(0xFF));
    request[0] = char(REQUEST_DATA_PAGE);
    request[5] = char(0x03); // send the page three times, as broadcasts
    request[6] = char(page);
    request[7] = char(0x01); // request data page
    return request;
}

void AntMessageHandler::handleBroadcastMessage(AntBroadcastMessage, ReceiveTime) {}

void AntMessageHandler::onAcknowledgedMessageTransmitted(ExtendedAcknowledgedMessage msg)
{
    // Other acknowledged messages, such as trainer commands, are no concern of the base class.
    if (msg.dataPage() != REQUEST_DATA_PAGE)
        return;
    qCDebug(lcAnt) << "Data page request received by sensor for channel" << m_channelId.toString();
}

void AntMessageHandler::onAcknowledgedMessageFailed(ExtendedAcknowledgedMessage msg)
{
    if (msg.dataPage() != REQUEST_DATA_PAGE)
        return;
    qCDebug(lcAnt) << "Data page request not received by sensor for channel" << m_channelId.toString();
    if (m_requestCount < MAXIMUM_REQUESTS) {
        ++m_requestCount;
        emit sendAcknowledgedMessage(m_channelId, createRequestMessage(0x51));
    }
}

void AntMessageHandler::requestProductInformation(unsigned char page)
{
    // The count never returns to 0, so a handler makes its first request once in its lifetime,
    // however often this is called.
    if (m_requestCount != 0)
        return;
    m_requestCount = 1;
    emit sendAcknowledgedMessage(m_channelId, createRequestMessage(page));
}

bool AntMessageHandler::handleCommonPages(const AntBroadcastMessage& message)
{
    switch (message.dataPage()) {
    case 0x51:
        // Reported as dealt with, although nothing is read from this page.
        return true;
    case 0x50:
        handleManufacturersDataPage(message);
        return true;
    default:
        return false;
    }
}

void AntMessageHandler::handleManufacturersDataPage(const AntBroadcastMessage& message)
{
    const ManufacturersInformationPage page(message);
    setProductInformation(ProductInformation(page.manufacturerId(), page.modelNumber()));
}

void AntMessageHandler::setProductInformation(const ProductInformation& candidate)
{
    // The first valid information wins. Devices repeat these pages, and without this test every
    // repeat would emit the signal again.
    if (m_productInformation.isValid() || !candidate.isValid())
        return;
    qCDebug(lcAnt).noquote() << "Received Product information for channel" << m_channelId.toString() << ":"
                             << candidate.toString();
    m_productInformation = candidate;
    emit productInformationReceived(m_channelId, m_productInformation);
}

void AntMessageHandler::handleProfileProductPages(const AntBroadcastMessage& message)
{
    // The top bit is not part of the page number here: 0x82 is treated as page 2, like 0x02.
    switch (message.dataPage() & 0x7F) {
    case 2:
        setProductInformation(ProductInformation(message.contentByte(1), m_productInformation.modelId()));
        break;
    case 3:
        setProductInformation(ProductInformation(m_productInformation.vendorId(), message.contentByte(3)));
        break;
    default:
        break;
    }
}

} // namespace velomira::ant
