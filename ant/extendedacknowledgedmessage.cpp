/*
 * Takes the page number from the content's first byte, or 0 when empty.
 */
#include "ant/extendedacknowledgedmessage.h"

namespace velomira::ant {

quint8 ExtendedAcknowledgedMessage::dataPage() const
{
    return m_content.isEmpty() ? 0 : static_cast<quint8>(m_content.at(0));
}

} // namespace velomira::ant
