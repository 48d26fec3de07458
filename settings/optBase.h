#pragma once

class vkIniRegister;

// One set of settings that loads itself from, and saves itself to, the ini
// register it is given. The group never chooses a location: the options
// engine passes the right register.
class optBase {
public:
    optBase() = default;
    optBase(const optBase&) = default;
    optBase& operator=(const optBase&) = default;
    virtual ~optBase();

    virtual void save(vkIniRegister* aRegister) = 0;
    virtual void load(vkIniRegister* aRegister) = 0;
};
