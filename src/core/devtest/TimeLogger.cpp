/*
 * The constructor stores the message and the current real time; Line subtracts that start from a
 * fresh reading, and Log writes the result.
 */
#include "core/devtest/TimeLogger.h"

#include <utility>

#include "engine/Debug.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"

TimeLogger::TimeLogger(std::string msg) : message(std::move(msg)), startTime(engine::Time::realtimeSinceStartup()) {}

std::string TimeLogger::Line() const {
    return engine::Format("[TIME] {0} : {1}", message, engine::Time::realtimeSinceStartup() - startTime);
}

void TimeLogger::Log() const { engine::Debug::Log(Line()); }
