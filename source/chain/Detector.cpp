#include "chain/Detector.h"

namespace zav::orvane
{
DetectorCoeffs makeDetectorCoeffs (const DetectorParams&, double) noexcept { return {}; }

DetectorReading processDetectorSample (DetectorState&, const DetectorParams&, double, std::int32_t, double, double,
                                       const float*, const float*, std::int64_t, std::int64_t) noexcept
{
    return {};
}

DetectorReading processDetectorSample (DetectorState&, const DetectorParams&, const DetectorCoeffs&, std::int32_t,
                                       double, double, const float*, const float*, std::int64_t, std::int64_t) noexcept
{
    return {};
}

SpectralDetectorResult updateSpectralIntelligenceDetector (DetectorState&, double, double, double, double, double,
                                                           double, double, double) noexcept
{
    return {};
}

double lookaheadDb (const float*, const float*, std::int64_t, std::int64_t, bool, bool, bool, double, double) noexcept
{
    return -90.0;
}
} // namespace zav::orvane
