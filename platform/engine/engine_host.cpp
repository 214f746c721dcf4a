/*
 * Defines the virtual destructor of the abstract EngineHost interface out of line.
 */
#include "engine_host.h"

EngineHost::~EngineHost() = default;
