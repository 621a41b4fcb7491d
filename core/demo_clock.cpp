/*
 * Defines the three globals the header declares, each starting from its struct's default member
 * values.
 */
#include "core/demo_clock.h"

DemoClock demo_clock;
ClockCounters clock_counters;
ClockFollow clock_follow;
