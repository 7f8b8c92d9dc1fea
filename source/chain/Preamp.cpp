#include "chain/Preamp.h"

namespace zav::orvane
{
PreampCoeffs makePreampCoeffs (const PreampParams&, double) noexcept { return {}; }

double preampProcess (double x, PreampChannelState&, const PreampParams&, double, double) noexcept { return x; }

double preampProcess (double x, PreampChannelState&, const PreampParams&, double, const PreampCoeffs&) noexcept { return x; }
} // namespace zav::orvane
