#include "quantitytexts.h"

#include <algorithm>
#include <cmath>

namespace velomira::ridudegui {

namespace {

// QML hands numbers over as doubles; whatever is not a finite number counts as none.
qint64 wholeSecondsOf(double seconds)
{
    return std::isfinite(seconds) ? qint64(std::llround(std::clamp(seconds, 0.0, 1e12))) : 0;
}

} // namespace

QString QuantityTexts::duration(double seconds) const
{
    return velomira::generalgui::QuantityPrinter::formatDuration(wholeSecondsOf(seconds));
}

QString QuantityTexts::clock(double seconds) const
{
    return velomira::generalgui::QuantityPrinter::formatClock(wholeSecondsOf(seconds));
}

} // namespace velomira::ridudegui
