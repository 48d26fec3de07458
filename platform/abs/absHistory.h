#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A most-recent-first list of earlier inputs (scripts, names) for a combo box.
class absHistory {
public:
    // addItem keeps at most this many texts; the oldest fall off the end.
    static constexpr std::size_t MaxItems = 20;

    absHistory();

    const std::vector<std::string>& getHistory() const { return m_items; }
    // Replaces the list as given: no bound, no reordering, repetitions kept.
    void setHistory(const std::vector<std::string>& items) { m_items = items; }
    // Puts the text in front, as the newest entry.
    void addItem(const std::string& text);
    // Removes every entry equal to the text (exact comparison).
    void remItem(const std::string& text);

    bool operator==(const absHistory& other) const { return m_items == other.m_items; }

private:
    std::vector<std::string> m_items;
};
