#pragma once

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QString>

#include <string>

// A menu entry that belongs to one directory tree: choosing it emits the tree's
// name, so one slot can serve the entries of every tree.
class tvcUtilsMenuAction : public QAction {
    Q_OBJECT
public:
    // Connects onUtilsMenuActivated to the receiver's member.
    template <class Receiver>
    tvcUtilsMenuAction(const QString& text, const QIcon& icon, const QKeySequence& accel, Receiver* receiver,
                       void (Receiver::*member)(std::string), QObject* parent, const QString& name,
                       const std::string& treeName)
        : tvcUtilsMenuAction(text, icon, accel, parent, name, treeName) {
        if (receiver != nullptr && member != nullptr)
            connect(this, &tvcUtilsMenuAction::onUtilsMenuActivated, receiver, member);
    }
    ~tvcUtilsMenuAction() override;

    std::string getTreeName() const { return m_TreeName; }
    void setTreeName(const std::string& treeName) { m_TreeName = treeName; }

signals:
    void onUtilsMenuActivated(std::string treeName);

public slots:
    void StubMenuChosen();

private:
    // Builds the action and routes its activation to StubMenuChosen.
    tvcUtilsMenuAction(const QString& text, const QIcon& icon, const QKeySequence& accel, QObject* parent,
                       const QString& name, const std::string& treeName);

    std::string m_TreeName;
};
