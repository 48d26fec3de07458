#pragma once

#include <QIcon>
#include <QStandardItem>
#include <QString>

// One entry of the map-name list: a drive letter or a mapping's name, with
// whether a mapping takes it and, when one does, the mapped directory.
class MapListBoxItem : public QStandardItem {
public:
    MapListBoxItem(const QIcon& icon, const QString& text, bool inUse);
    ~MapListBoxItem() override;

    bool isInUse() const { return m_bInUse; }
    void setInUse(bool inUse) { m_bInUse = inUse; }
    const QString& getMapName() const { return m_MapName; }
    void setMapName(const QString& name) { m_MapName = name; }
    const QString& getMappedPath() const { return m_MappedPath; }
    void setMappedPath(const QString& path) { m_MappedPath = path; }

private:
    bool m_bInUse;
    QString m_MapName;
    QString m_MappedPath;
};
