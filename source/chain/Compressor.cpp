#include "chain/Compressor.h"

namespace zav::orvane
{
CompCoeffs makeCompCoeffs (const CompParams&, double) noexcept { return {}; }

DynamicsCoeffs makeDynamicsCoeffs (const DynamicsChainParams&, double, double) noexcept { return {}; }

DynamicsSampleResult processDynamicsChainSample (DynamicsChainState&, const DynamicsChainParams&, double, std::int32_t,
                                                 double inL, double inR, const float*, const float*, std::int64_t,
                                                 std::int64_t, double) noexcept
{
    return { inL, inR, 0.0, 0.0, 0.0, 0.0 };
}

DynamicsSampleResult processDynamicsChainSample (DynamicsChainState&, const DynamicsChainParams&, const DynamicsCoeffs&,
                                                 std::int32_t, double inL, double inR, const float*, const float*,
                                                 std::int64_t, std::int64_t) noexcept
{
    return { inL, inR, 0.0, 0.0, 0.0, 0.0 };
}

double processCleanCompressorState (const CompParams&, double, double, double, CompDynamicsState&) noexcept { return 0.0; }
double processVariMotionCompressorState (const CompParams&, double, double, double, CompDynamicsState&) noexcept { return 0.0; }
double processCleanCompressorState (const CompParams&, double, double, const CompCoeffs&, CompDynamicsState&) noexcept { return 0.0; }
double processVariMotionCompressorState (const CompParams&, double, double, const CompCoeffs&, CompDynamicsState&) noexcept { return 0.0; }
} // namespace zav::orvane
