#pragma once

#include "vkIniRegister.h"

// The per-user trace settings: a clean trace folder at every tray start and a
// "trace.ini" with quiet defaults when the user has none.
class traceSettings : public vkIniRegister {
public:
    // Located in $HOME/.tarvex/tvc, or in /tmp when that location is refused.
    traceSettings();
    ~traceSettings() override;

    // Removes the per-user trace folder and seeds "trace.ini" when it is missing.
    void resetTrace();
};
