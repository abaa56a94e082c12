/*
 * The one instance that the header's extern declaration names.
 */
#include "game/RuleCounters.h"

RuleCounters ruleCounters;
