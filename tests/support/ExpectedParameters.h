#pragma once

#include <cstddef>

namespace orvane::test
{
enum class ParameterKind
{
    Switch,
    Choice,
    Continuous
};

struct ExpectedParameter
{
    const char* id;
    const char* name;
    ParameterKind kind;
    double minimum, maximum, defaultValue;
    const char* label;
};

/** The host-facing parameter list, in the order hosts show it. IDs are stored in every project and
    every automation lane, so this table is the contract the tests hold the plug-in to. */
extern const ExpectedParameter expectedParameters[83];
constexpr std::size_t expectedParameterCount = 83;
} // namespace orvane::test
