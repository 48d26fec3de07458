/*
 * Keeps a history vector with the newest entry first, capped when items are added.
 */
#include "absHistory.h"

#include <algorithm>

absHistory::absHistory() = default;

void absHistory::addItem(const std::string& text) {
    // Earlier equal texts are not removed, so a repeated input appears twice.
    m_items.insert(m_items.begin(), text);
    // The 21st added text pushes the oldest one off.
    if (m_items.size() > MaxItems)
        m_items.resize(MaxItems);
}

void absHistory::remItem(const std::string& text) {
    m_items.erase(std::remove(m_items.begin(), m_items.end(), text), m_items.end());
}
