#pragma once

#include "absRights.h"
#include "frmBREProperty.h"
#include "guiExceptionProcessor.h"
#include "guiTEPropertyEngineHolder.h"
#include "tvcConventions.h"
#include "tvcNSEntryInfo.h"
#include "vkBDAPTreeSource.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>

class absDate;
class absNameSpace;
class absSpaceRestriction;
class absTime;
class frmPropertiesEmptyImpl;
class krnTEPropertyEngine;
class QCheckBox;

namespace BFS {
class tvcDirSpaceInfo;
}

// The property dialog of a network file, directory or volume. It works on the
// entry its business engine holds (the first entry of a "*"-joined list) and
// shows, as the entry and the user's rights allow, the volume statistics, the
// volume information, the file or the folder page and the trustees. Every
// refresh first puts every page back, then lets the page fillers and the
// property-page options take away what does not apply; each rights test asks
// the server anew. When no page is left, a small placeholder window names the
// entry instead.
class frmBREPropertyImpl : public frmBREProperty, public guiTEPropertyEngineHolder, public guiExceptionProcessor {
    Q_OBJECT
public:
    TVC_EXCEPTION;

    explicit frmBREPropertyImpl(guiTEPropertyEngine* anEngine);
    ~frmBREPropertyImpl() override;

    // --- Operations of the hosts ---
    // Only the trustee-rights tool switches it on; nothing switches it off.
    void setRightsOnlyMode(bool aRightsOnly) { m_RightsOnly = aRightsOnly; }
    bool isRightsOnlyMode() const { return m_RightsOnly; }
    // Empties the directory tree and points it at the tree of the engine's connection.
    void resetTreeView();
    // Re-reads everything about the current entry and rebuilds the pages.
    // A failed rights test or option read propagates, and so does the server's
    // refusal to show the entry's information or trustees (missing rights):
    // what the user may not see at all is the host's to answer. Each page
    // filler reports its other failures itself and lets the others run.
    void refreshPropertyForm();
    // Showing with no page left shows the placeholder instead and keeps the dialog hidden.
    void setVisible(bool visible) override;

    // --- Change flags and the Apply button ---
    void setTrusteesChanged(bool aChanged);
    void setFileAttributesChanged(bool aChanged);
    void setFolderAttributesChanged(bool aChanged);
    bool isTrusteesChanged() const { return m_TrusteesChanged; }
    bool isFileAttributesChanged() const { return m_FileAttributesChanged; }
    bool isFolderAttributesChanged() const { return m_FolderAttributesChanged; }
    void updateApplyButton();
    bool isDirectory() const { return m_IsDirectory; }

    // --- Pages: removing leaves the page widget alive; inserting puts it first and makes it current ---
    bool noPageLeft() const;
    void removeFolderPage();
    void removeFilePage();
    void removeRightsPage();
    void removeVolumeInformationPage();
    void removeVolumeStatisticsPage();
    void insertFolderPage();
    void insertFilePage();
    void insertRightsPage();
    void insertVolumeInformationPage();
    void insertVolumeStatisticsPage();
    QWidget* getFolderPage() const;
    QWidget* getFilePage() const;
    QWidget* getRightsPage() const;
    QWidget* getVolumeInformationPage() const;
    QWidget* getVolumeStatisticsPage() const;

    // --- Rights page ---
    void reinitTrustees();
    void reinitEffectiveRights();
    void setEffectiveRights(const absRights& aRights);

    // --- File and folder pages ---
    void reinitEntryInfo();
    void setEntryInfo(const BFS::tvcNSEntryInfo& anInfo);
    void setFileAttributes(std::uint32_t aMask);
    void setFolderAttributes(std::uint32_t aMask);
    // The page's boxes put over the entry's own mask: bits that no box of the
    // page stands for keep the value the server gave, so Apply never clears them.
    std::uint32_t getFileAttributes() const;
    std::uint32_t getFolderAttributes() const;
    // Reads the directory's space restriction again; nothing propagates.
    void reinitSpaceRestriction();
    void setSpaceRestriction(const absSpaceRestriction* aRestriction);

    // --- Volume pages (read for the root of a volume only) ---
    void reinitVolumeStats();
    void setVolumeStats(const BFS::tvcDirSpaceInfo* anInfo);
    void reinitVolumeInformation();
    void setUserSpaceRestriction(const absSpaceRestriction* aRestriction);
    void reinitNamespaces();
    void setNamespaces(const std::list<absNameSpace>& aNamespaces);

    // --- Formatters ---
    // Date and time in the user's locale.
    static QString formatDateTime(const absDate* aDate, const absTime* aTime);
    // Rounded to a whole number, a blank before every group of three digits but the first.
    static QString formatNumber(double aValue);
    // "88.8 KB (90 977 bytes)".
    static QString formatBytes(std::uint64_t aBytes);
    // "2.9 GB (3 073 260 KB)".
    static QString formatKiloBytes(double aKiloBytes);
    // A whole-number share in percent, truncated and kept within 0 to 100, as the
    // charts show it; 0 when the whole is not positive.
    static int percentOf(double aPart, double aWhole);

    // The placeholder shown when no page is left (owned by the dialog).
    frmPropertiesEmptyImpl* placeholder() const;

    // Never connected: the lock in use is the one of the attribute slots.
    virtual void Check_Box_ReadOnly_File_stateChanged(int aState);
    virtual void Check_Box_ReadOnly_Folder_stateChanged(int aState);

public slots:
    void onPushButton_Add_Clicked() override;
    void onPushButton_Apply_Clicked() override;
    void onPushButton_OK_Clicked() override;
    void onPushButton_Remove_Clicked() override;
    void onPushButton_RightsFilters_Clicked() override;
    void onPushButton_SpaceRestrictions_Clicked() override;
    void onTrusteeListView_selectionChanged() override;
    void onTrusteesChanged() override;
    void onBDAPTreeView_selectionChanged() override;
    void onFileAttributesChanged() override;
    void onFolderAttributesChanged() override;

private:
    krnTEPropertyEngine* engine() const;
    // As Guarded, but the server's refusal for missing rights is passed on.
    void guardedEntryRead(const std::function<void()>& aWork);
    void ResetGUIForm();
    void prepareTreeView();
    // Stores what changed; false when a store failed (the failure has been shown).
    bool storeChanges();
    void showPlaceholder();
    void enableAttributeBoxes(bool anEnabled);
    QList<QCheckBox*> fileBoxes() const;
    QList<QCheckBox*> folderBoxes() const;
    void removePage(int aPage);
    void insertPage(int aPage);
    QWidget* page(int aPage) const;
    // Read-only locks Rename Inhibit and Delete Inhibit on; unchecking it frees them again.
    static void applyReadOnlyLock(QCheckBox* aReadOnly, QCheckBox* aRenameInhibit, QCheckBox* aDeleteInhibit);

    enum Page { VolumeStatisticsPage, VolumeInformationPage, FilePage, FolderPage, RightsPage, PageCount };

    BFS::tvcNSEntryInfo m_EntryInfo;
    absRights m_EffectiveRights;
    QWidget* m_Pages[PageCount] = {};
    vkBDAPTreeSource m_TreeSource;
    bool m_TrusteesChanged = false;
    bool m_FileAttributesChanged = false;
    bool m_FolderAttributesChanged = false;
    bool m_IsDirectory = true;
    bool m_PageShown[PageCount] = {true, true, true, true, true};
    bool m_RightsOnly = false;
    // The last Apply could not store everything.
    bool m_LastStoreFailed = false;
    mutable std::unique_ptr<frmPropertiesEmptyImpl> m_Placeholder;
};
