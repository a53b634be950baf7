#pragma once
#include "designer/templatelist.h"
#include "common/edition.h"

#include <QString>

namespace pugi {
class xml_document;
}

namespace vimago {

class TPhotoCanvas;

// What the template list operations need of the designer window: its document, its list
// and the few window actions they run. The window's screen-free state implements it; tests
// give a host of their own.
class TemplateListHost {
public:
    virtual ~TemplateListHost() = default;

    virtual Edition edition() const = 0;
    virtual QString programFolder() const = 0;  // with its trailing separator
    virtual QString printoutsFile() const = 0;  // full path
    virtual pugi::xml_document& printoutsDocument() = 0;
    virtual TemplateList& templates() = 0;
    virtual TPhotoCanvas& canvas() = 0;

    // The selected list entry; -1 when none is.
    virtual int selectedEntry() const = 0;
    // Adds the name of the entry the list has just gained (its last one) to the list control.
    virtual void entryAppended(int index) = 0;
    // Takes entry `index` out of the list control (TemplateList has already dropped it).
    virtual void entryRemoved(int index) = 0;
    // Selects list entry `index` and shows it: the panel is filled and stored and the
    // preview refreshed, as when the operator picks the entry.
    virtual void selectEntry(int index) = 0;

    virtual bool refreshPending() const = 0;
    virtual void refresh() = 0;        // rebuilds the preview page
    virtual void markChanged() = 0;    // Unsaved := true, changes mark shown
    virtual void markSaved() = 0;      // Unsaved := false, status shows "v. 1.0"

    // The template file to import (dialog in the program folder, file must exist); empty
    // when the operator cancels.
    virtual QString chooseTemplateFile() = 0;
    // Prints the preview's page through the print dialog; false when cancelled or failed
    // (`error` says why when it failed).
    virtual bool printPreviewPage(QString* error) = 0;
    // Shows the busy cursor while an operation blocks the window.
    virtual void setBusy(bool busy) = 0;
};

}  // namespace vimago
