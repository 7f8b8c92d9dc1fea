#pragma once

#include "panel/SessionReport.h"

class OrvaneProcessor;

// Reads the processor, its meters, the clock and the host detection into the report's snapshot.
SessionReportInputs collectSessionReportInputs (OrvaneProcessor& processor);
