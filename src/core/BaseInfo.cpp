/*
 * Gives the virtual destructor of BaseInfo its one out-of-line definition.
 */
#include "core/BaseInfo.h"

BaseInfo::~BaseInfo() = default;
