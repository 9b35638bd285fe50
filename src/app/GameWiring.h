#pragma once
// Wires the game once it is assembled, the one place that knows every subsystem: fills the
// popup registry and hands the core's hooks the subsystem pieces that answer them. Calling it
// again changes nothing.
class GameWiring {
public:
    static void Connect();
};
