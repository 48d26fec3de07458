#pragma once

#include <string>

// One message of the purge/salvage worker to its dialog: a type code and a text.
class queuePurgeSalvageItem {
public:
    queuePurgeSalvageItem(int type, std::string text);
    virtual ~queuePurgeSalvageItem();
    queuePurgeSalvageItem(const queuePurgeSalvageItem&) = default;
    queuePurgeSalvageItem& operator=(const queuePurgeSalvageItem&) = default;

    int getType() const { return m_type; }
    std::string getText() const { return m_text; }
    void setType(int type) { m_type = type; }
    void setText(const std::string& text) { m_text = text; }

private:
    int m_type;
    std::string m_text;
};
