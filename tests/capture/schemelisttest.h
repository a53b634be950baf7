#pragma once
// The scheme list of the colour correction without a window: the names it was given and the
// one selected, for the scheme tests and the colour schemes fuzz target.
#include "capture/dialogs/colorschemes.h"

#include <QString>
#include <QStringList>

namespace vimago::test {

class SchemeList : public SchemeListView {
public:
    QStringList names;
    QString selected;
    QString selectedScheme() const override { return selected; }
    void setSchemes(const QStringList& n) override
    {
        names = n;
        selected.clear();
    }
    // As the list box: only a listed name can be selected.
    void selectScheme(const QString& name) override { selected = names.contains(name) ? name : QString(); }
};

}  // namespace vimago::test
