#pragma once

#include <string>
#include <vector>

// The text of one ini file, kept line by line so that a rewrite changes only
// the items that were set: comments, blank lines, lines that are not
// "key=value" and the spelling of untouched entries survive as they were.
// Keys before the first "[section]" header belong to the section named "".
class tvcIniText {
public:
    struct Line {
        bool isEntry = false;
        std::string key;   // entries only
        std::string value; // entries only
        std::string raw;   // the line exactly as read (a CR before the LF included); an entry loses it when its
                           // value is set, but keeps its CR
    };
    struct Section {
        std::string name;
        std::string header; // the header line as read ("" for the unnamed section)
        std::vector<Line> lines;
    };

    static tvcIniText parse(const std::string& text);
    std::string serialize() const;

    const std::vector<Section>& sections() const { return m_sections; }

    // The value of a key, or nullptr when the section or key is missing.
    const std::string* find(const std::string& section, const std::string& key) const;
    void set(const std::string& section, const std::string& key, const std::string& value);
    // True when the section was there.
    bool removeSection(const std::string& section);

private:
    Section* findSection(const std::string& name);
    std::vector<Section> m_sections;
};
