#include "chain/Equaliser.h"

namespace zav::orvane
{
EqCoeffSet prepareEqCoefficients (EqCoeffSmoother&, const EqParams&, double) noexcept { return {}; }

double processEqSample (double x, EqChannelState&, const EqParams&, const EqCoeffSet&, double) noexcept { return x; }
} // namespace zav::orvane
