#pragma once

class OrvaneProcessor;

namespace orvane::hooks
{
// A host sees the plug-in only through its format's interfaces, so host-level tests of the built
// bundle read its meters through an exported function instead (orvaneTestReadLoudness). Compiled
// in only where ORVANE_TEST_HOOKS is set (the debug tree the tests run on); elsewhere these do
// nothing and nothing is exported.
void processorCreated (OrvaneProcessor& processor) noexcept;
void processorDestroyed (OrvaneProcessor& processor) noexcept;
} // namespace orvane::hooks
