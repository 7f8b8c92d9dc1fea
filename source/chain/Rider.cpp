#include "chain/Rider.h"

namespace zav::orvane
{
double processRiderState (const RiderParams&, double, double, double, double, double, double, RiderState& state) noexcept
{
    return state.gainDb;
}
} // namespace zav::orvane
