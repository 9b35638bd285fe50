#pragma once
// Wires the game once it is assembled, the one place that knows every subsystem: fills the
// popup registry, hands the core's hooks the subsystem pieces that answer them and connects the
// network manager's news that no one scene answers. Calling it again changes nothing.
class GameWiring {
public:
    static void Connect();
};
