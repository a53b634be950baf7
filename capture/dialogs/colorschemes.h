#pragma once
#include "capture/dialogs/colorcorrection.h"

#include <functional>

namespace vimago {

// The scheme list of the window.
class SchemeListView {
public:
    virtual ~SchemeListView() = default;
    virtual QString selectedScheme() const = 0;
    // Sorted names; nothing selected afterwards.
    virtual void setSchemes(const QStringList& names) = 0;
    virtual void selectScheme(const QString& name) = 0;
};

// The scheme buttons of the colour correction: list, apply, store and delete, with their
// messages.
class ColorSchemeCommands {
public:
    // The naming question: caption, prompt, the proposed text in and the answer out.
    using Asker = std::function<bool(const QString&, const QString&, QString&)>;

    ColorSchemeCommands(ColorSchemes& schemes, ColorCorrection& correction, SchemeListView& list,
                        Asker asker)
        : m_schemes(schemes), m_correction(correction), m_list(list), m_asker(std::move(asker))
    {
    }

    void LoadSchemaList();
    void ApplySchema();
    void AddSchema();
    void DeleteSchema();

private:
    void fileError(const QString& error) const;

    ColorSchemes& m_schemes;
    ColorCorrection& m_correction;
    SchemeListView& m_list;
    Asker m_asker;
};

}  // namespace vimago
