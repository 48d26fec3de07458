#pragma once

// Whether service location (the network's announcement service) is set up on the workstation.
class SLPCheck {
public:
    // False also when the workstation has no network at all.
    static bool isSLPEnabled();
};
