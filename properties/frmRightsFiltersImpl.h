#pragma once

#include "absRights.h"
#include "frmEffectiveRightsImpl.h"
#include "frmRightsFilters.h"
#include "guiExceptionProcessor.h"
#include "guiTEPropertyEngineHolder.h"
#include "tvcConventions.h"

#include <QMenu>

#include <memory>

class QPoint;
class QTreeWidgetItem;
class krnTEPropertyEngine;
class vkSemaphoreCheckBox;

// Shows and edits the inherited rights filter of the engine's current entry
// and the trustees that bear on it, either those of the entry and every
// directory above it or those of the entry and everything below it. Every
// show reads both from the network again; Apply stores what was edited.
// Without the Access Control right the filter can be looked at only.
class frmRightsFiltersImpl : public frmRightsFilters, public guiTEPropertyEngineHolder, public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    explicit frmRightsFiltersImpl(guiTEPropertyEngine* anEngine);
    ~frmRightsFiltersImpl() override;

    // Showing shows the dialog, then reloads it; hiding discards only what is visible.
    void setVisible(bool visible) override;

    void reloadRights();
    void reloadTrustees();
    void loadFilterRights();
    void setFilterRights(const absRights& aRights);
    absRights getFilterRights();
    void setBelowMode(bool aBelow);
    bool isBelowMode() const { return m_BelowMode; }
    void setChanged(bool aChanged);
    bool isChanged() const { return m_Changed; }
    void updateApplyButton();
    void updateViewButtonText();
    void enableEditing();
    void disableEditing();

    // The dialog that shows a trustee row's current effective rights.
    frmEffectiveRightsImpl* effectiveRightsForm() { return &m_EffectiveRightsForm; }
    QMenu* contextMenu() { return m_ContextMenu.get(); }

public slots:
    void onPushButton_Apply_Clicked() override;
    void onPushButton_ClearAll_Clicked() override;
    void onPushButton_OK_Clicked() override;
    void onPushButton_Remove_Clicked() override;
    void onPushButton_SetAll_Clicked() override;
    void onPushButton_View_Clicked() override;
    void onTrusteeView_selectionChanged() override;
    void onTrusteesChanged() override;
    void checkAllButtonsState() override;

    void listViewMenuRequested(QTreeWidgetItem* anItem, const QPoint& aPosition, int aColumn);
    void showRightsForm();
    void showMsgBox();

private:
    krnTEPropertyEngine* engine() const;
    QList<vkSemaphoreCheckBox*> filterBoxes() const;
    // Stores what was edited; false when a store failed (the failure has been shown).
    bool storeChanges();
    void markFilterEdited();

    std::unique_ptr<QMenu> m_ContextMenu;
    frmEffectiveRightsImpl m_EffectiveRightsForm;
    absRights m_FilterRights;
    bool m_BelowMode = false;
    bool m_Changed = false;
    // What was edited since the last reload; Apply stores only that, so a
    // view that could not be read completely is never written back.
    bool m_FilterEdited = false;
    bool m_TrusteesEdited = false;
    // The trustee list shows what the last reload read for the current entry.
    bool m_TrusteesLoaded = false;
    // The boxes show the filter the last reload read for the current entry.
    bool m_FilterLoaded = false;
};
