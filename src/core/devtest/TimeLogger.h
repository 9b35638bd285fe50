#pragma once
// A stopwatch for developers: started when made, each Log reports the real seconds since
// as "[TIME] <message> : <seconds>".
#include <string>

class TimeLogger {
public:
    std::string message;
    float startTime = 0.f; // real seconds since the application started, at construction

    explicit TimeLogger(std::string msg);
    void Log() const;
    // What Log writes, at this moment.
    std::string Line() const;
};
